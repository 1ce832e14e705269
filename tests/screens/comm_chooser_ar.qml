import QtQuick 2.15

// The controller chooser of a send on the local network: rows on line and off line, with
// the password links and the statuses of a send.
Item {
    id: scenario
    property string language: "ar"
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    function fill() {
        if (language === "ar") ledManager.languageIndex = 0
        ledManager.communicationMode = 1
        ledManager.lanMode = 0
        ledManager.clientStateChanged("A1B2C3", "10.47.0.1", "Hall", "1-16-64-32", 1, "", "", "pw1", "pw1", true)
        ledManager.clientStateChanged("C0FFEE", "10.47.0.3", "Lobby", "1-16-128-64", 1, "", "", "", "", true)
        ledManager.clientStateChanged("1a2b7", "10.47.0.4", "Gate", "0-8-64-16", 1, "", "", "pw2", "", true)
        ledManager.clientStateChanged("D00D", "10.47.0.5", "Yard", "", 0, "", "", "pw3", "pw3", true)
        ledManager.clientReport("A1B2C3", "T-A1", "v2.05")
        ledManager.sendByNetStateChanged("A1B2C3", qsTranslate("LEDManager", "Sending..."), -1)
        scenario.win.sendClicked()
    }
    Timer { id: step; interval: 700; running: true; onTriggered: { scenario.fill(); shot.start() } }
    Timer { id: shot; interval: 900; onTriggered: screens.shoot(scenario.win) }
}
