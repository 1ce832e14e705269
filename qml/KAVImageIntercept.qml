import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/Pickers.js" as Pickers

// The crop view: a picture fitted between two bars, a crop frame to move and size on it;
// "OK" hands back the frame in the picture's own pixels.
Item {
    id: root
    anchors.fill: parent

    property string imgPath: ""
    property int cLeft: -1
    property int cTop: -1
    property int cWidth: -1
    property int cHeight: -1
    property bool bLoadSuccess: false
    property int hLeft: 0
    property int vLeft: 0
    property int hDraw: 0
    property int vDraw: 0

    signal ok(string para)

    readonly property int imageWidth: picture.implicitWidth
    readonly property int imageHeight: picture.implicitHeight

    function layout() {
        return hDraw > 0 && vDraw > 0 ? { hLeft: hLeft, vLeft: vLeft, hDraw: hDraw, vDraw: vDraw } : null
    }
    function setFrame(r) {
        frame.x = r.x
        frame.y = r.y
        frame.width = r.width
        frame.height = r.height
    }
    function frameRect() {
        return { x: frame.x, y: frame.y, width: frame.width, height: frame.height }
    }

    function reset() {
        var l = layout()
        if (!l)
            return
        setFrame(Pickers.cropToView({ left: cLeft, top: cTop, width: cWidth, height: cHeight },
                                    imageWidth, imageHeight, l))
        placed = true
    }

    // The frame was placed for the current drawing; a new drawing keeps the crop in picture pixels.
    property bool placed: false
    function updateLayout() {
        var old = layout()
        var crop = placed && old ? Pickers.viewToCrop(frameRect(), imageWidth, imageHeight, old) : null
        var l = Pickers.drawnLayout(width, height, picture.paintedWidth, picture.paintedHeight)
        if (!l || !bLoadSuccess)
            return
        hLeft = l.hLeft
        vLeft = l.vLeft
        hDraw = l.hDraw
        vDraw = l.vDraw
        if (crop)
            setFrame(Pickers.cropToView(crop, imageWidth, imageHeight, layout()))
        else
            reset()
    }
    onWidthChanged: updateLayout()
    onHeightChanged: updateLayout()

    function finish(text) {
        imgPath = ""
        cLeft = -1
        cTop = -1
        cWidth = -1
        cHeight = -1
        ok(text)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.cropBackground
    }

    Image {
        id: picture
        objectName: "cropImage"
        x: 0
        y: Theme.cropBarHeight
        width: root.width
        height: Math.max(0, root.height - 2 * Theme.cropBarHeight)
        fillMode: Image.PreserveAspectFit
        cache: false
        source: Pickers.imageUrl(root.imgPath)
        onStatusChanged: {
            root.bLoadSuccess = status === Image.Ready
            root.placed = false
            root.updateLayout()
        }
        onPaintedWidthChanged: root.updateLayout()
        onPaintedHeightChanged: root.updateLayout()
    }

    // shading of the drawn picture outside the frame
    Item {
        visible: root.bLoadSuccess
        anchors.fill: parent
        Rectangle {
            color: "black"; opacity: Theme.cropShade
            x: root.hLeft; y: root.vLeft; width: root.hDraw; height: Math.max(0, frame.y - root.vLeft)
        }
        Rectangle {
            color: "black"; opacity: Theme.cropShade
            x: root.hLeft; y: frame.y + frame.height; width: root.hDraw
            height: Math.max(0, root.vLeft + root.vDraw - frame.y - frame.height)
        }
        Rectangle {
            color: "black"; opacity: Theme.cropShade
            x: root.hLeft; y: frame.y; width: Math.max(0, frame.x - root.hLeft); height: frame.height
        }
        Rectangle {
            color: "black"; opacity: Theme.cropShade
            x: frame.x + frame.width; y: frame.y; height: frame.height
            width: Math.max(0, root.hLeft + root.hDraw - frame.x - frame.width)
        }
    }

    Text {
        objectName: "cropSize"
        visible: root.bLoadSuccess
        x: frame.x
        y: frame.y - height - 2
        color: Theme.cropText
        font.pixelSize: Theme.fontSize
        text: {
            var c = Pickers.viewToCrop({ x: frame.x, y: frame.y, width: frame.width, height: frame.height },
                                       root.imageWidth, root.imageHeight,
                                       { hLeft: root.hLeft, vLeft: root.vLeft, hDraw: root.hDraw, vDraw: root.vDraw })
            return c ? c.width + "*" + c.height : ""
        }
    }

    Rectangle {
        id: frame
        objectName: "cropFrame"
        color: "transparent"
        border.color: Theme.cropFrame
        border.width: 1
        visible: root.bLoadSuccess
        // the keys' frame stands outside the crop frame, on the shaded picture around it
        Rectangle {
            objectName: "cropFocusRing"
            anchors.fill: parent
            anchors.margins: -(Theme.focusRingWidth + Theme.focusRingGap)
            visible: frame.activeFocus
            color: "transparent"
            border.width: Theme.focusRingWidth
            border.color: Theme.focusRing
        }
        // a stop of its own: the arrows move the frame, with Shift they move its lower right
        // corner (ten pixels a step with Ctrl), as the mouse drags the frame and its corners
        activeFocusOnTab: visible
        Keys.onPressed: {
            var step = (event.modifiers & Qt.ControlModifier) ? 10 : 1
            // (the way each arrow points, in every reading direction: the picture is not mirrored)
            var dx = event.key === Qt.Key_Left ? -step : event.key === Qt.Key_Right ? step : 0
            var dy = event.key === Qt.Key_Up ? -step : event.key === Qt.Key_Down ? step : 0
            if ((dx === 0 && dy === 0) || !root.layout())
                return
            event.accepted = true
            if (event.modifiers & Qt.ShiftModifier)
                root.setFrame(Pickers.dragCropCorner(root.frameRect(), 3, dx, dy, root.layout(), Theme.handleSize))
            else
                root.setFrame(Pickers.moveCrop(root.frameRect(), dx, dy, root.layout()))
        }

        MouseArea {
            objectName: "cropMove"
            anchors.fill: parent
            cursorShape: Qt.SizeAllCursor
            property real pressX: 0
            property real pressY: 0
            onPressed: { pressX = mouse.x; pressY = mouse.y }
            onPositionChanged: {
                if (pressed && root.layout())
                    root.setFrame(Pickers.moveCrop(root.frameRect(), mouse.x - pressX, mouse.y - pressY,
                                                   root.layout()))
            }
        }

        Repeater {
            model: 4
            KAVDragRect {
                objectName: "cropCorner" + index
                x: (index === 1 || index === 3 ? frame.width : 0) - width / 2
                y: (index >= 2 ? frame.height : 0) - height / 2
                posType: index === 0 || index === 3 ? Qt.SizeFDiagCursor : Qt.SizeBDiagCursor
                onPosChanged: {
                    if (root.layout())
                        root.setFrame(Pickers.dragCropCorner(root.frameRect(), index, xOffset, yOffset,
                                                             root.layout(), Theme.handleSize))
                }
            }
        }
    }

    Item {
        id: topBar
        width: root.width
        height: Theme.cropBarHeight

        Button {
            id: closeButton
            objectName: "cropClose"
            x: 5
            y: 5
            width: 100
            height: topBar.height - 10
            text: qsTr("Close")
            background: Rectangle {
                color: closeButton.pressed ? Theme.controlPressed : Theme.controlBackground
                border.color: closeButton.visualFocus ? Theme.focusRing : Theme.controlFrame
                border.width: closeButton.visualFocus ? Theme.focusRingWidth : 1
                radius: Theme.controlFrameRadius
            }
            contentItem: Text {
                text: closeButton.text
                color: Theme.controlText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Theme.fontSize
            }
            onClicked: root.finish("")
        }
        Button {
            id: okButton
            objectName: "cropOk"
            x: topBar.width - width - 5
            y: 5
            width: 100
            height: topBar.height - 10
            text: qsTr("OK")
            enabled: root.bLoadSuccess
            background: Rectangle {
                color: okButton.pressed ? Theme.controlPressed : Theme.controlBackground
                border.color: okButton.visualFocus ? Theme.focusRing : Theme.controlFrame
                border.width: okButton.visualFocus ? Theme.focusRingWidth : 1
                radius: Theme.controlFrameRadius
            }
            contentItem: Text {
                text: okButton.text
                color: okButton.enabled ? Theme.controlText : Theme.controlDisabledText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Theme.fontSize
            }
            onClicked: {
                // nothing drawn yet: there is no crop to hand back
                var text = Pickers.cropText(root.frameRect(), root.imageWidth, root.imageHeight, root.layout())
                if (text !== "")
                    root.finish(text)
            }
        }
    }

    Row {
        id: bottomBar
        y: root.height - Theme.cropBarHeight
        x: (root.width - width) / 2
        height: Theme.cropBarHeight
        spacing: 2 * Theme.spacing
        Repeater {
            model: [
                { name: "cropFullHeight", icon: "qrc:/icon/top_bottom.png" },
                { name: "cropFullWidth", icon: "qrc:/icon/left_right.png" },
                { name: "cropWhole", icon: "qrc:/icon/expand.png" }
            ]
            KAVToolButton {
                objectName: modelData.name
                width: 40
                height: 40
                y: (Theme.cropBarHeight - height) / 2
                source: modelData.icon
                enabled: root.bLoadSuccess
                onClicked: {
                    var r = root.frameRect()
                    if (index !== 1) { r.y = root.vLeft; r.height = root.vDraw }
                    if (index !== 0) { r.x = root.hLeft; r.width = root.hDraw }
                    root.setFrame(r)
                }
            }
        }
    }
}
