import QtQuick 2.15

// The direct-mode password popup over the used-password record with its dealer switch.
Item {
    id: scenario
    property string language: "en"
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    Timer {
        id: step; interval: 700; running: true
        onTriggered: {
            if (scenario.language === "ar") ledManager.languageIndex = 0
            ledManager.communicationMode = 0
            ledManager.setPassword("pw1234")
            ledManager.setPassword("hall2026")
            scenario.win.systemMenuClicked(7)
            scenario.win.directPasswordPopup.openFresh()
            shot.start()
        }
    }
    Timer { id: shot; interval: 900; onTriggered: screens.shoot(scenario.win) }
}
