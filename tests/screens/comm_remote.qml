import QtQuick 2.15

// The remote control of a screen with two counters and a stopwatch, opened from the
// advanced menu, two counters ticked to add a step.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    function begin() {
        ledManager.languageIndex = 2
        ledManager.screenWidth = 256
        ledManager.screenHeight = 64
        for (var i = 0; i < 2; ++i) { ledManager.addProgram(); ledManager.addRect(11, 1) }
        ledManager.addProgram()
        ledManager.addRect(11, 2)
        scenario.win.advancedMenuClicked(13)
        var p = scenario.win.commands.remoteControl
        p.setTicked(1, 1, true)
        p.counterAction = 1
        shot.start()
    }
    Timer { interval: 700; running: true; onTriggered: scenario.begin() }
    Timer { id: shot; interval: 900; onTriggered: screens.shoot(scenario.win) }
}
