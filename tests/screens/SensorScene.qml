import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The editor page with one sensor area of a kind current on a full-colour 256 x 64 screen,
// its panel shown; optionally one of the panel's dialogs open. Used by the panels_sensor_* scenarios.
ApplicationWindow {
    id: win
    property int kind: 0
    property string dialog: ""      // "", "modbus" or "levels"
    property string shotName: "panels_sensor"
    width: 1024
    height: 1000
    visible: true
    color: Theme.window
    title: shotName

    Component.onCompleted: {
        ledManager.mainViewEdition = 2
        ledManager.colorType = 1
        ledManager.colorCount = 2
        ledManager.screenWidth = 256
        ledManager.screenHeight = 64
        ledManager.clearRect()
        ledManager.addRect(11, kind)
        ledManager.setRectRect(0, 0, 256, 64)
        page.createObject(win.contentItem)
        ledManager.setShowProgramIndex(ledManager.programIndex)
        ledManager.setShowRectIndex(ledManager.rectCount - 1)
        shot.start()
    }
    Component { id: page; ProEdition { anchors.fill: parent } }
    Timer {
        id: shot
        interval: 800
        onTriggered: {
            var loader = find(win.contentItem, "typePanel")
            var panel = loader ? loader.item : null
            if (panel) {
                var flick = loader.parent
                while (flick && flick.contentY === undefined)
                    flick = flick.parent
                if (flick)
                    flick.contentY = Math.max(0, Math.min(loader.mapToItem(flick.contentItem, 0, 0).y - 10,
                                                          flick.contentHeight - flick.height))
                if (win.dialog === "modbus")
                    find(panel, "modbusDialog").openFor(win.kind === 4 ? 1 : -1)
                if (win.dialog === "levels") {
                    ledManager.setSensorSelfDefinedModel(3, -1)
                    find(panel, "levelDialog").openFor(-1)
                }
            }
            later.start()
        }
    }
    Timer { id: later; interval: 400; onTriggered: screens.shoot(win) }
    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        // data holds the popups too
        var kids = item.data !== undefined ? item.data : (item.children || [])
        for (var i = 0; i < kids.length; ++i) {
            var f = find(kids[i], name)
            if (f)
                return f
        }
        return null
    }
}
