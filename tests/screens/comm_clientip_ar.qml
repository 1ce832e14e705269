import QtQuick 2.15

// The settings page with one of its controller popups open.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    property QtObject page: null
    Timer { interval: 700; running: true; onTriggered: { ledManager.languageIndex = 0; ledManager.communicationMode = 1; scenario.page = scenario.win.pushSetting(); step.start() } }
    Timer { id: step; interval: 500; onTriggered: { var page = scenario.page; page.clientIPList.open(); ledManager.clientSearched("A1B2C3", "Hall", "00-1A-2B-3C-4D-5E", "192.168.1.20"); ledManager.clientSearched("C0FFEE", "Yard", "00-1A-2B-3C-4D-5F", "192.168.1.21"); ledManager.clientIPSettingGot("A1B2C3", "Hall", 1, "192.168.1.20", "255.255.255.0", "192.168.1.1", "8.8.8.8", "10.0.0.2", "9000", ""); shot.start() } }
    Timer { id: shot; interval: 700; onTriggered: screens.shoot(scenario.win) }
}
