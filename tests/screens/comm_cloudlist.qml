import QtQuick 2.15

// The controller list in cloud mode after the fake cloud's device list: one device off line,
// one filed under the second screen group, one whose cloud service must be renewed.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    function begin() {
        ledManager.languageIndex = 2
        harness.startFakeCloud('{"accounts": [{"code": "u1", "password": "pw", "id": 4660}],'
            + ' "devices": [{"number": 101, "text1": "Hall", "text2": "101", "text3": "1-16-64-32", "online": 1},'
            + ' {"number": 202, "text1": "Gate", "text2": "202", "text3": "1-16-128-32", "online": 0, "renewal": true},'
            + ' {"number": 303, "text1": "Yard", "text2": "303", "text3": "2-32-64-64", "online": 1}]}')
        ledManager.communicationMode = 3
        while (ledManager.allScreenName.length < 2) ledManager.addScreen()
        ledManager.setCloudCardUsedScreenIndex("303", 1)
        ledManager.cloud_Login("u1", "pw")
        listed.start()
    }
    Timer { interval: 700; running: true; onTriggered: scenario.begin() }
    // the list is shot once the device list and the renewal answer are in
    Timer {
        id: listed
        interval: 200
        repeat: true
        onTriggered: {
            var c = scenario.win.clientChooser
            if (!c.opened || c.clients.count < 3 || !scenario.win.msgDlg.opened) return
            scenario.win.msgDlg.close()
            stop()
            shot.start()
        }
    }
    Timer { id: shot; interval: 900; onTriggered: screens.shoot(scenario.win) }
}
