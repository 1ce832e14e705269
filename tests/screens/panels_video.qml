import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The editor page with one video area current on a full-colour 128 x 32 screen, its panel shown.
ApplicationWindow {
    id: win
    width: 1024
    height: 1000
    visible: true
    color: Theme.window
    title: "panels_video"

    Component.onCompleted: {
        ledManager.mainViewEdition = 2
        ledManager.colorType = 1
        ledManager.colorCount = 2
        ledManager.screenWidth = 128
        ledManager.screenHeight = 32
        ledManager.clearRect()
        ledManager.addRect(4)
        ledManager.setRectRect(0, 0, 96, 32)
        page.createObject(win.contentItem)
        ledManager.setShowProgramIndex(ledManager.programIndex)
        ledManager.setShowRectIndex(ledManager.rectCount - 1)
        shot.start()
    }
    Component { id: page; ProEdition { anchors.fill: parent } }
    // the area panel scrolls to its type panel
    Timer {
        id: shot
        interval: 800
        onTriggered: {
            var panel = findPanel(win.contentItem)
            if (panel) {
                var flick = panel.parent
                while (flick && flick.contentY === undefined)
                    flick = flick.parent
                if (flick)
                    flick.contentY = Math.max(0, Math.min(panel.mapToItem(flick.contentItem, 0, 0).y - 10,
                                                          flick.contentHeight - flick.height))
            }
            later.start()
        }
    }
    Timer { id: later; interval: 300; onTriggered: screens.shoot(win) }
    function findPanel(item) {
        if (item.objectName === "typePanel")
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var f = findPanel(item.children[i])
            if (f)
                return f
        }
        return null
    }
}
