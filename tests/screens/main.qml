import QtQuick 2.15

// The main window as the program opens it: the start-up document shows the splash and
// loads the main window in the background; the window is shot once it has loaded.
Item {
    id: scenario
    property QtObject start: screens.open("qrc:/winMain.qml")

    Connections {
        target: scenario.start ? scenario.start.loader : null
        function onLoaded() { screens.shoot(scenario.start.loader.item) }
    }
}
