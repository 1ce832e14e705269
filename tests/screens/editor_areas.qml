import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The editor page in edition 2 on a full-colour 128 x 32 screen: three caption areas, the
// second one current, its panel with the border, the text texture and the background.
ApplicationWindow {
    id: win
    width: 1024
    height: 768
    visible: true
    color: Theme.window
    title: "editor_areas"

    Component.onCompleted: {
        ledManager.mainViewEdition = 2
        ledManager.colorType = 1
        ledManager.screenWidth = 128
        ledManager.screenHeight = 32
        ledManager.programLacePara = "lace-lace/02002005.bmp-0-2"
        ledManager.clearRect()
        ledManager.addRect(0)
        ledManager.addRect(0)
        var rects = [[2, 2, 46, 28], [48, 2, 78, 14], [48, 16, 78, 14]]
        for (var i = 0; i < 3; ++i) {
            ledManager.setShowRectIndex(i)
            ledManager.setRectRect(rects[i][0], rects[i][1], rects[i][2], rects[i][3])
        }
        page.createObject(win.contentItem)
        ledManager.setShowProgramIndex(ledManager.programIndex)
        ledManager.setShowRectIndex(1)
        ledManager.rectLacePara = "lace-lace/01001004.bmp-1-2"
        ledManager.rectXCZPara = "2"
        shot.start()
    }
    Component { id: page; ProEdition { anchors.fill: parent } }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }
}
