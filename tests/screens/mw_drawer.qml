import QtQuick 2.15

// The main window from its resource: the open drawer with the screen combo, the program rows and the foot.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    Timer { id: step; interval: 700; running: true; onTriggered: { scenario.win.openDrawer(); shot.start() } }
    Timer { id: shot; interval: 700; onTriggered: screens.shoot(scenario.win) }
}
