import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/Editor.js" as Editor

// The preview canvas of the editor page: the shown program of the current screen, black,
// at a whole-number scale so that LED pixels stay square, with the program's border and
// one view per area. It follows the editing state's signals; clicks select.
Flickable {
    id: root
    property string laceName: "lace/01001004.bmp"
    property var curItem: null
    property int scaleVal: 1
    readonly property int maxScale: 16

    signal programClicked()
    signal rectClicked(int index)
    signal rectDeleted(int index)

    // which slots hold an area, their rectangles in screen pixels and their preview ids
    property var slots: emptySlots()
    property int currentSlot: -1
    property int screenW: Math.max(0, ledManager.screenWidth)
    property int screenH: Math.max(0, ledManager.screenHeight)
    property int laceThickness: 0
    property string laceSource: ""
    property int shownProgram: ledManager.programIndex
    // the areas are stops for the keys (where no tabs choose them)
    property bool areasTakeKeys: false

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: Math.max(width, screenW * scaleVal + 2 * Theme.spacing)
    contentHeight: Math.max(height, screenH * scaleVal + 2 * Theme.spacing)
    ScrollBar.horizontal: ScrollBar {}
    ScrollBar.vertical: ScrollBar {}

    function emptySlots() {
        var s = []
        for (var i = 0; i < ledManager.maxRectCount; ++i)
            s.push({ present: false, left: 0, top: 0, width: 0, height: 0, id: "", clock: false, minW: 1, minH: 1 })
        return s
    }
    // While the areas of a program are announced one after the other, what is learnt of them
    // gathers here and the canvas takes it in one step when the pass ends: the areas' views
    // are placed and bound once, not once for each area announced.
    property var gathered: null
    function gather(on) {
        if (on && gathered === null) {
            gathered = slots.slice()
        } else if (!on && gathered !== null) {
            var s = gathered
            gathered = null
            slots = s
        }
    }
    function slotAt(i) { return gathered !== null ? gathered[i] : slots[i] }
    function setSlot(i, fields) {
        if (i < 0 || i >= slots.length)
            return
        var s = gathered !== null ? gathered : slots.slice()
        var e = Object.assign({}, s[i])
        for (var k in fields)
            e[k] = fields[k]
        s[i] = e
        if (gathered === null)
            slots = s
    }

    // v 0: one LED pixel per view pixel; otherwise one step up or down.
    function zoom(v) {
        scaleVal = v === 0 ? 1 : Math.max(1, Math.min(maxScale, scaleVal + (v > 0 ? 1 : -1)))
    }
    function delRect(index) {
        if (index < 0 || index >= slots.length || !slotAt(index).present)
            return
        setSlot(index, { present: false, id: "" })
        if (currentSlot === index)
            resetFocus()
        rectDeleted(index)
    }
    function resetFocus() {
        currentSlot = -1
        curItem = null
    }
    // Makes area i current with its item and panel state and reports the click: the one
    // way the canvas and the area buttons select an area.
    function selectSlot(i) {
        if (currentSlot !== i)
            ledManager.setShowRectIndex(i)
        focusSlot(i)
        rectClicked(i)
    }
    function focusSlot(i) {
        currentSlot = i
        curItem = i >= 0 ? areas.itemAt(i) : null
    }

    function readLace() {
        var para = ledManager.programLacePara
        laceThickness = Math.max(0, ledManager.laceHeight(para))
        laceSource = laceThickness > 0 ? ledManager.firstResImagePath(para) : ""
    }
    // Area i is current while its refreshRect runs, so the geometry properties are its own.
    function readArea(i) {
        var type = ledManager.rectType
        setSlot(i, { present: true, left: ledManager.rectPosLeft, top: ledManager.rectPosTop,
                     width: ledManager.rectWidth, height: ledManager.rectHeight,
                     clock: [2, 3, 5, 8, 11].indexOf(type) >= 0,
                     minW: ledManager.rectMinWidth, minH: ledManager.rectMinHeight })
    }
    function readCurrentGeometry() {
        if (currentSlot >= 0 && slotAt(currentSlot).present)
            setSlot(currentSlot, { left: ledManager.rectPosLeft, top: ledManager.rectPosTop,
                                   width: ledManager.rectWidth, height: ledManager.rectHeight })
    }

    Component.onCompleted: {
        readLace()
        gather(ledManager.announcingAreas)
    }

    Connections {
        target: ledManager
        function onProgramIndexChanged() {
            root.shownProgram = ledManager.programIndex
            root.slots = root.emptySlots()
            if (root.gathered !== null)
                root.gathered = root.slots.slice()
            root.resetFocus()
            root.readLace()
        }
        function onProgramLaceParaChanged() { root.readLace() }
        function onAnnouncingAreasChanged() { root.gather(ledManager.announcingAreas) }
        // areas that went away without the canvas (a cleared program) leave it
        function onRectCountChanged() {
            for (var i = 0; i < root.slots.length; ++i) {
                if (root.slotAt(i).present && !ledManager.hasRect(i)) {
                    root.setSlot(i, { present: false, id: "" })
                    if (root.currentSlot === i)
                        root.resetFocus()
                }
            }
        }
        function onRectLaceParaChanged() {
            if (root.currentSlot >= 0 && root.slotAt(root.currentSlot).present)
                areas.itemAt(root.currentSlot).reload()
        }
        function onRectPosLeftChanged() { root.readCurrentGeometry() }
        function onRectPosTopChanged() { root.readCurrentGeometry() }
        function onRectWidthChanged() { root.readCurrentGeometry() }
        function onRectHeightChanged() { root.readCurrentGeometry() }
        function onRectIndexChanged(index) {
            if (index >= 0 && index < root.slots.length)
                root.focusSlot(index)
        }
        function onRefreshRect(index) {
            if (index < 0 || index >= root.slots.length)
                return
            root.currentSlot = index
            root.readArea(index)
        }
        function onRefreshImage(para) {
            var slot = Editor.areaOfId(para, ledManager.screenHandle(), root.shownProgram)
            if (slot < 0 || !root.slotAt(slot).present)
                return
            if (root.slotAt(slot).id !== para)
                root.setSlot(slot, { id: para })
            else if (areas.itemAt(slot).previewId === para) // not when it is still to take it
                areas.itemAt(slot).reload()
        }
        // a preview drawn away from the window's thread: the area asks again, if it still shows that item
        function onPreviewDrawn(para) {
            var slot = Editor.areaOfId(para, ledManager.screenHandle(), root.shownProgram)
            if (slot >= 0 && root.slotAt(slot).present && areas.itemAt(slot).previewId === para)
                areas.itemAt(slot).reload()
        }
        function onRectSplitChanged() {
            for (var i = 0; i < root.slots.length; ++i) {
                if (root.slotAt(i).present)
                    areas.itemAt(i).reload()
            }
        }
    }

    Rectangle {
        id: screen
        objectName: "canvasScreen"
        x: Math.max(Theme.spacing, (root.width - width) / 2)
        y: Math.max(Theme.spacing, (root.height - height) / 2)
        width: root.screenW * root.scaleVal
        height: root.screenH * root.scaleVal
        color: "black"

        MouseArea {
            objectName: "programBackground"
            anchors.fill: parent
            onClicked: root.programClicked()
        }

        // The border along the four edges, in screen pixels, scaled as a whole; the strip's
        // picture is turned for each edge. Not animated here.
        Item {
            id: lace
            objectName: "canvasBorder"
            width: root.screenW
            height: root.screenH
            scale: root.scaleVal
            transformOrigin: Item.TopLeft
            visible: root.laceThickness > 0 && root.laceSource !== ""
            readonly property int t: root.laceThickness

            Image {  // top
                width: root.screenW; height: lace.t
                source: lace.visible ? root.laceSource : ""
                fillMode: Image.Tile; smooth: false
            }
            Image {  // bottom, turned half round
                width: root.screenW; height: lace.t
                source: lace.visible ? root.laceSource : ""
                fillMode: Image.Tile; smooth: false
                transform: [Rotation { angle: 180 }, Translate { x: root.screenW; y: root.screenH }]
            }
            Image {  // left, turned a quarter
                width: root.screenH; height: lace.t
                source: lace.visible ? root.laceSource : ""
                fillMode: Image.Tile; smooth: false
                transform: [Rotation { angle: 90 }, Translate { x: lace.t }]
            }
            Image {  // right
                width: root.screenH; height: lace.t
                source: lace.visible ? root.laceSource : ""
                fillMode: Image.Tile; smooth: false
                transform: [Rotation { angle: -90 }, Translate { x: root.screenW - lace.t; y: root.screenH }]
            }
        }

        Repeater {
            id: areas
            model: ledManager.maxRectCount
            LEDRecter {
                objectName: "area" + index
                readonly property var slot: root.slots[index]
                index: model.index
                keyStop: root.areasTakeKeys
                visible: slot.present
                enabled: slot.present
                scaleVal: root.scaleVal
                previewId: slot.id
                current: root.currentSlot === index
                clockLike: slot.clock
                minWidth: slot.minW
                minHeight: slot.minH
                regionLeft: root.laceThickness * root.scaleVal
                regionTop: root.laceThickness * root.scaleVal
                regionRight: (root.screenW - root.laceThickness) * root.scaleVal
                regionBottom: (root.screenH - root.laceThickness) * root.scaleVal
                screenWidth: root.screenW * root.scaleVal
                screenHeight: root.screenH * root.scaleVal
                // set, not bound: the move frame writes x, y, width and height while dragging
                function place() {
                    x = slot.left * root.scaleVal
                    y = slot.top * root.scaleVal
                    width = slot.width * root.scaleVal
                    height = slot.height * root.scaleVal
                }
                onSlotChanged: place()
                onScaleValChanged: place()
                Component.onCompleted: place()
                onSelected: root.selectSlot(index)
                onGeometryEdited: {
                    ledManager.setRectRect(l, t, w, h)
                    root.readCurrentGeometry()
                    place()
                }
            }
        }
    }
}
