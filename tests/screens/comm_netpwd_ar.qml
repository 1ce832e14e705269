import QtQuick 2.15

// The network password popups of the controller list: setting a new one (or, with
// "input", the one we keep), in English or Arabic.
Item {
    id: scenario
    property string which: "set"
    property string language: "ar"
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    Timer {
        id: step; interval: 700; running: true
        onTriggered: {
            if (scenario.language === "ar") ledManager.languageIndex = 0
            ledManager.communicationMode = 1
            var chooser = scenario.win.clientChooser
            chooser.openFor(0)
            var p = scenario.which === "set" ? chooser.changePwdPopup
                    : scenario.which === "add" ? chooser.addPopup : chooser.networkPwdPopup
            if (scenario.which === "set") p.openFor("C0FFEE")
            else if (scenario.which === "add") p.openFresh([])
            else p.openFor("")
            shot.start()
        }
    }
    Timer { id: shot; interval: 900; onTriggered: screens.shoot(scenario.win) }
}
