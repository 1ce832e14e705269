import QtQuick 2.15

// The settings page with one of its controller popups open.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    property QtObject page: null
    Timer { interval: 700; running: true; onTriggered: { ledManager.languageIndex = 2; ledManager.communicationMode = 1; scenario.page = scenario.win.pushSetting(); step.start() } }
    Timer { id: step; interval: 500; onTriggered: { var page = scenario.page; page.clientIPList.setter.openWith("A1B2C3", { type: 1, ip: "192.168.1.20", mask: "255.255.255.0", gateway: "192.168.1.1", dns: "8.8.8.8", server: "10.0.0.2", port: "9000" }); shot.start() } }
    Timer { id: shot; interval: 700; onTriggered: screens.shoot(scenario.win) }
}
