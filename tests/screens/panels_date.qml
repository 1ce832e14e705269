import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The editor page with one date area current on a full-colour 512 x 128 screen, its panel shown
// (on a fresh 128 x 32 or 256 x 64 screen the date area with its default fields is refused as too big).
ApplicationWindow {
    id: win
    width: 1024
    height: 1000
    visible: true
    color: Theme.window
    title: "panels_date"

    Component.onCompleted: {
        ledManager.mainViewEdition = 2
        ledManager.colorType = 1
        ledManager.colorCount = 2
        ledManager.screenWidth = 512
        ledManager.screenHeight = 128
        ledManager.clearRect()
        ledManager.addRect(3)
        ledManager.setRectRect(0, 0, 384, 128)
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
