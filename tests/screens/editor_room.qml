import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The editor page in edition 2 on a 256 x 32 screen: a caption over the left half, a sheet
// added at the right, then a Modbus area, which takes the free place between them.
ApplicationWindow {
    id: win
    width: 1024
    height: 768
    visible: true
    color: Theme.window
    title: "editor_room"

    Component.onCompleted: {
        ledManager.mainViewEdition = 2
        ledManager.screenWidth = 256
        ledManager.screenHeight = 32
        ledManager.programLacePara = ""
        ledManager.clearRect()
        ledManager.rectWidth = 128
        ledManager.addRect(9)
        ledManager.addRect(11, 3)
        page.createObject(win.contentItem)
        ledManager.setShowProgramIndex(ledManager.programIndex)
        ledManager.setShowRectIndex(2)
        shot.start()
    }
    Component { id: page; ProEdition { anchors.fill: parent } }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }
}
