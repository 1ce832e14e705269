import QtQuick 2.15

// The main window with one of the controller command popups open.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    Timer { interval: 700; running: true; onTriggered: { ledManager.languageIndex = 2; scenario.win.commands.wizard.start(); scenario.win.commands.wizard.goTo(1); shot.start() } }
    Timer { id: shot; interval: 700; onTriggered: screens.shoot(scenario.win) }
}
