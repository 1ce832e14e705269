import QtQuick 2.15

// The main window from its resource: the advanced menu.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    Timer { id: step; interval: 700; running: true; onTriggered: { scenario.win.systemMenuClicked(9); shot.start() } }
    Timer { id: shot; interval: 700; onTriggered: screens.shoot(scenario.win) }
}
