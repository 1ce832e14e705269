import QtQuick 2.15

// Shows the splash while the main window loads in the background.
QtObject {
    id: root

    property var splash: Splash {}

    property var loader: Loader {
        asynchronous: true
        active: false
        source: "qrc:/MainInterface.qml"
        onLoaded: root.splash.delay()
    }

    Component.onCompleted: loader.active = true
}
