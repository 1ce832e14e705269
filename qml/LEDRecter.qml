import QtQuick 2.15
import "qrc:/"
import "qrc:/Editor.js" as Editor

// One area of the canvas, placed in view pixels (screen pixels times the canvas's scale):
// its preview, a frame while it is the current area, and the frame that moves and
// resizes it; what it reports is in screen pixels.
Item {
    id: root
    property int index: -1
    property string previewId: ""
    property bool current: false
    property bool clockLike: false
    property int minWidth: 1
    property int minHeight: 1
    property int scaleVal: 1
    // the part of the screen inside the program's border, in view pixels
    property int regionLeft: 0
    property int regionTop: 0
    property int regionRight: 0
    property int regionBottom: 0
    // the screen's size in view pixels: the preview is what the screen shows of the area
    property int screenWidth: 0
    property int screenHeight: 0

    signal selected(int index)
    signal geometryEdited(int index, int l, int t, int w, int h)

    // Where no area tabs choose the areas (the simple edition), each area is a stop of its own:
    // Space or Enter chooses it, the arrows move it and, with Shift, its lower right corner, one
    // LED pixel a step (ten with Ctrl), as the mouse drags the area and its handle.
    property bool keyStop: false
    activeFocusOnTab: keyStop && visible
    // (its frame above the areas beside it)
    z: activeFocus ? 1 : 0
    Keys.onPressed: {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            selected(index)
            return
        }
        var step = scaleVal * ((event.modifiers & Qt.ControlModifier) ? 10 : 1)
        var dx = event.key === Qt.Key_Left ? -step : event.key === Qt.Key_Right ? step : 0
        var dy = event.key === Qt.Key_Up ? -step : event.key === Qt.Key_Down ? step : 0
        if (dx === 0 && dy === 0)
            return
        event.accepted = true
        // the area edited is the current one
        if (!current)
            selected(index)
        if (event.modifiers & Qt.ShiftModifier)
            border.resize("bottomRight", dx, dy)
        else
            border.move(dx, dy)
        report()
    }

    // The nonce makes every source new, so the provider is asked again.
    function reload() {
        if (previewId !== "")
            picture.source = Editor.areaSource(previewId, Math.floor(Math.random() * 10001))
    }
    onPreviewIdChanged: reload()

    Image {
        id: picture
        objectName: "areaPicture"
        width: Math.max(0, Math.min(root.width, root.screenWidth - root.x))
        height: Math.max(0, Math.min(root.height, root.screenHeight - root.y))
        cache: false
        smooth: false
        asynchronous: false
        fillMode: Image.Stretch
    }

    Rectangle {
        objectName: "currentFrame"
        anchors.fill: parent
        visible: root.current
        color: "transparent"
        border.color: Theme.accent
        border.width: 1
    }

    Rectangle {
        objectName: "areaFocusRing"
        anchors.fill: parent
        anchors.margins: -(Theme.focusRingWidth + Theme.focusRingGap)
        visible: root.activeFocus
        color: "transparent"
        border.width: Theme.focusRingWidth
        border.color: Theme.focusRing
    }

    KAVResizeBorder {
        id: border
        objectName: "areaMover"
        control: root
        showHandle: root.current
        minWidth: (root.clockLike ? root.minWidth : 1) * root.scaleVal
        minHeight: (root.clockLike ? root.minHeight : 1) * root.scaleVal
        regionLeft: root.regionLeft
        regionTop: root.regionTop
        regionRight: root.regionRight
        regionBottom: root.regionBottom
        onSizeChanged: root.report()
    }
    Connections {
        target: border
        function onPressed(mouse) { root.selected(root.index) }
        function onReleased(mouse) { root.report() }
    }

    function report() {
        var s = Math.max(1, scaleVal)
        geometryEdited(index, Math.round(x / s), Math.round(y / s), Math.round(width / s), Math.round(height / s))
    }
}
