import QtQuick 2.15

// The main window from its resource: the message dialog asking question 18.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    Timer { id: step; interval: 700; running: true; onTriggered: { ledManager.showMsg(qsTranslate("MainInterface", "DeleteScreen"), 18, "0"); shot.start() } }
    Timer { id: shot; interval: 700; onTriggered: screens.shoot(scenario.win) }
}
