import QtQuick 2.15
import QtQuick.Controls 2.15

// The screen parameter page of a single-colour screen (its advanced rows always show).
ApplicationWindow {
    id: win
    width: 1024
    height: 900
    visible: true
    title: "setting_single"

    Component.onCompleted: {
        ledManager.colorType = 0
        ledManager.screenCard = Math.max(0, ledManager.allCard.indexOf("Orvask S53"))
        ledManager.screenWidth = 256
        ledManager.screenHeight = 64
        stack.push("qrc:/Setting.qml")
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }
    StackView { id: stack; anchors.fill: parent }
}
