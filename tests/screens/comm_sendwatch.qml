import QtQuick 2.15

// The follow-up of a send from the controller chooser on the local network: one controller
// done, one sending, one ticked but off line and left out with its reason. (The chooser's
// signal stands for its OK: these rows are not in the program's list, so a real send would
// end at once.)
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    function fill() {
        ledManager.communicationMode = 1
        ledManager.lanMode = 0
        scenario.win.clientChooser.sendStarted(
            [{ num: "A1B2C3", name: "Hall" }, { num: "C0FFEE", name: "Lobby" }],
            [{ num: "D00D", name: "Yard", why: qsTranslate("ClientChooser", "ControllerOffline") }])
    }
    function report() {
        ledManager.sendByNetStateChanged("A1B2C3", qsTranslate("LEDManager", "SendSuccess"), -1)
        ledManager.sendByNetStateChanged("C0FFEE", "18000/52000 34.62%", -1)
        ledManager.progressChanged("34.62%", 0, 0, false)
    }
    Timer { id: step; interval: 700; running: true; onTriggered: { scenario.fill(); more.start() } }
    Timer { id: more; interval: 300; onTriggered: { scenario.report(); shot.start() } }
    Timer { id: shot; interval: 600; onTriggered: screens.shoot(scenario.win) }
}
