import QtQuick 2.15

// The settings page with one of its controller popups open.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    property QtObject page: null
    Timer { interval: 700; running: true; onTriggered: { ledManager.languageIndex = 0; ledManager.communicationMode = 1; scenario.page = scenario.win.pushSetting(); step.start() } }
    Timer { id: step; interval: 500; onTriggered: { var page = scenario.page; page.testScan.open(); shot.start() } }
    Timer { id: shot; interval: 700; onTriggered: screens.shoot(scenario.win) }
}
