import QtQuick 2.15
import "qrc:/"
import "qrc:/Pickers.js" as Pickers

// Moves and resizes `control` inside a region; never below the minimum size, never outside.
MouseArea {
    id: root
    anchors.fill: parent

    property Item control: parent
    property int resizeType: 0
    property int minWidth: 32
    property int minHeight: 32
    property int regionLeft: -16
    property int regionTop: -16
    property int regionRight: 0
    property int regionBottom: 0
    property bool showHandle: false
    property bool interactive: true

    signal sizeChanged()

    enabled: interactive
    hoverEnabled: interactive
    cursorShape: interactive ? Qt.SizeAllCursor : Qt.ArrowCursor

    function region() {
        return { left: regionLeft, top: regionTop, right: regionRight, bottom: regionBottom }
    }
    function geometry() {
        return { x: control.x, y: control.y, width: control.width, height: control.height }
    }
    function apply(g) {
        control.x = g.x
        control.y = g.y
        control.width = g.width
        control.height = g.height
    }
    function resize(handle, dx, dy) {
        apply(Pickers.resizeBy(geometry(), handle, dx, dy, minWidth, minHeight, region()))
    }
    function move(dx, dy) {
        apply(Pickers.moveBy(geometry(), dx, dy, minWidth, minHeight, region()))
    }

    property real pressX: 0
    property real pressY: 0
    onPressed: { pressX = mouse.x; pressY = mouse.y }
    // the area moves with the item, so the offset from the press point is the step
    onPositionChanged: {
        if (pressed && control)
            move(mouse.x - pressX, mouse.y - pressY)
    }

    // The handles are made the first time they show: most areas of a page are never the
    // current one, and an area that was keeps them.
    Loader {
        anchors.fill: parent
        active: root.showHandle || item !== null
        sourceComponent: Item {
            KAVDragRect {
                objectName: "handleTopLeft"
                x: -width / 2
                y: -height / 2
                posType: Qt.SizeFDiagCursor
                visible: root.showHandle && root.interactive && root.resizeType === 0
                enabled: visible
                onPosChanged: root.resize("topLeft", xOffset, yOffset)
                onFinished: root.sizeChanged()
            }
            KAVDragRect {
                objectName: "handleBottomRight"
                x: root.width - width / 2
                y: root.height - height / 2
                posType: Qt.SizeFDiagCursor
                visible: root.showHandle && root.interactive && root.resizeType === 0
                enabled: visible
                onPosChanged: root.resize("bottomRight", xOffset, yOffset)
                onFinished: root.sizeChanged()
            }
            KAVDragRect {
                objectName: "handleTop"
                x: (root.width - width) / 2
                y: -height / 2
                posType: Qt.SizeVerCursor
                visible: root.showHandle && root.interactive && root.resizeType === 1
                enabled: visible
                onPosChanged: root.resize("top", 0, yOffset)
                onFinished: root.sizeChanged()
            }
            KAVDragRect {
                objectName: "handleBottom"
                x: (root.width - width) / 2
                y: root.height - height / 2
                posType: Qt.SizeVerCursor
                visible: root.showHandle && root.interactive && root.resizeType === 1
                enabled: visible
                onPosChanged: root.resize("bottom", 0, yOffset)
                onFinished: root.sizeChanged()
            }
        }
    }
}
