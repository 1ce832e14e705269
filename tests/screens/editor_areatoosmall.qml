import QtQuick 2.15

// A date area refused on a screen too low for it: the message says what the date needs and
// what the screen offers.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    function fill() {
        ledManager.screenWidth = 64
        ledManager.screenHeight = 8
        ledManager.addRect(3)
    }
    Timer { id: step; interval: 700; running: true; onTriggered: { scenario.fill(); shot.start() } }
    Timer { id: shot; interval: 900; onTriggered: screens.shoot(scenario.win) }
}
