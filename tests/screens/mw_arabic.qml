import QtQuick 2.15

// The main window from its resource: the language popup with the window mirrored in Arabic.
Item {
    id: scenario
    property QtObject win: screens.open("qrc:/MainInterface.qml")
    Timer { id: step; interval: 700; running: true; onTriggered: { ledManager.languageIndex = 0; scenario.win.systemMenuClicked(10); shot.start() } }
    Timer { id: shot; interval: 700; onTriggered: screens.shoot(scenario.win) }
}
