import QtQuick 2.15

// The main window with one of the controller command popups open.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    Timer { interval: 700; running: true; onTriggered: { ledManager.languageIndex = 0; scenario.win.commands.timerPower.openWith("1,08:30,17:00|0,14:00,18:00"); shot.start() } }
    Timer { id: shot; interval: 700; onTriggered: screens.shoot(scenario.win) }
}
