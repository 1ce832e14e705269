import QtQuick 2.15
import QtQuick.Controls 2.15

// The extended-input page of a four-pin card with stored assignments: a pin, a pin with
// two programs, a combination and the power-on program.
ApplicationWindow {
    id: win
    width: 1280
    height: 700
    visible: true
    title: "extendedio"

    Component.onCompleted: {
        ledManager.colorType = 0
        ledManager.screenCard = Math.max(0, ledManager.allCard.indexOf("Orvask S53"))
        while (ledManager.programCount < 3)
            ledManager.addProgram()
        ledManager.setScreenExtIO("-1", "")
        ledManager.setScreenExtIO("0", "6-0")
        ledManager.setScreenExtIO("2", "1-0_2")
        ledManager.setScreenExtIO("+1100", "5-1")
        ledManager.setScreenProgramExtFunction("1-0")
        stack.push("qrc:/ExtendedIOSetting.qml")
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }
    StackView { id: stack; anchors.fill: parent }
}
