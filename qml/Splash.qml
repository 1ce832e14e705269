import QtQuick 2.15
import QtQuick.Window 2.15

Window {
    id: splash
    color: "transparent"
    modality: Qt.ApplicationModal
    flags: Qt.SplashScreen
    width: picture.width
    height: picture.height

    function delay() {
        splash.visible = false
    }

    Image {
        id: picture
        source: "qrc:/splash.png"
    }

    Component.onCompleted: visible = true
}
