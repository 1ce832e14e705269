import QtQuick 2.15

// The automatic-sending popup opened again over what is stored, with the problem of a time
// typed wrongly shown in the form.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    Timer {
        interval: 700; running: true
        onTriggered: {
            ledManager.languageIndex = 2
            ledManager.setAutoSendPara("hall-01,secret,1|3|5,08:30")
            var popup = scenario.win.commands.autoSendPopup
            popup.openFresh()
            popup.time.text = "8.30"
            popup.accepted()
            shot.start()
        }
    }
    Timer { id: shot; interval: 700; onTriggered: screens.shoot(scenario.win) }
}
