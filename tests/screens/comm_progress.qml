import QtQuick 2.15

// The progress popup during a send.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    Timer { id: step; interval: 700; running: true; onTriggered: { ledManager.progressChanged("60%", 3, 5, false); shot.start() } }
    Timer { id: shot; interval: 700; onTriggered: screens.shoot(scenario.win) }
}
