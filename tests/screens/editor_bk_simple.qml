import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The background panel of a program showing "simple-0,3,7-red,lime,blue-2-1", next to the border panel of the
// area with its list of border pictures open.
ApplicationWindow {
    id: win
    width: 760
    height: 720
    visible: true
    color: Theme.controlBackground
    title: "editor_bk_simple"

    Component.onCompleted: {
        ledManager.mainViewEdition = 2
        ledManager.colorType = 1
        ledManager.screenWidth = 128
        ledManager.screenHeight = 64
        ledManager.clearRect()
        ledManager.setRectRect(0, 0, 128, 64)
        ledManager.rectLacePara = "lace-lace/03003006.bmp-2-3"
        ledManager.programBKPara = "simple-0,3,7-red,lime,blue-2-1"
        panels.createObject(win.contentItem)
        shot.start()
    }
    Component {
        id: panels
        Row {
            x: 12; y: 12
            spacing: 24
            BackgroundProperty { width: 340; bkType: 1 }
            LaceProperty {
                id: lace
                width: 340; parentHeight: 600; showFlag: 0; text: "Border:"
                Component.onCompleted: if ("simple" === "gif") lace.openList()
            }
        }
    }
    Timer { id: shot; interval: 900; onTriggered: screens.shoot(win) }
}
