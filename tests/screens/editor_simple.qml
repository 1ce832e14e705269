import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The editor page in edition 1 on a full-colour screen: no tool bar and no area buttons;
// the area panel with the program's border switched on, the background and the rotation.
ApplicationWindow {
    id: win
    width: 1024
    height: 768
    visible: true
    color: Theme.window
    title: "editor_simple"

    Component.onCompleted: {
        ledManager.mainViewEdition = 1
        ledManager.colorType = 1
        ledManager.screenWidth = 96
        ledManager.screenHeight = 32
        ledManager.programLacePara = "lace-lace/02002003.bmp-1-2"
        page.createObject(win.contentItem)
        ledManager.setShowProgramIndex(ledManager.programIndex)
        shot.start()
    }
    Component { id: page; ProEdition { anchors.fill: parent } }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }
}
