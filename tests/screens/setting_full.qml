import QtQuick 2.15
import QtQuick.Controls 2.15

// The screen parameter page of a full-colour screen, advanced rows opened by the code.
ApplicationWindow {
    id: win
    width: 1024
    height: 1000
    visible: true
    title: "setting_full"

    Component.onCompleted: {
        ledManager.colorType = 1
        ledManager.screenCard = Math.max(0, ledManager.allCard.indexOf("Orvask A100"))
        ledManager.screenWidth = 512
        ledManager.screenHeight = 128
        var page = stack.push("qrc:/Setting.qml")
        // as after the service code was accepted
        page.advOpen = true
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }
    StackView { id: stack; anchors.fill: parent }
}
