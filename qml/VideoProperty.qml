import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/PanelLists.js" as Lists

// The video panel. The range is kept at least one second (videoFPS frames) long and written
// when a handle or the bar between them is let go. Without an open video (duration 0) the range is disabled and the
// times read 00:00:00; no time ever divides by a rate below 1.
Column {
    id: root
    width: parent ? parent.width : 600
    spacing: Theme.smallSpacing

    readonly property int duration: ledManager.videoDuration
    readonly property int fps: Math.max(1, ledManager.videoFPS)
    readonly property int minLength: Math.min(fps, duration)

    function pad(n) { return n < 10 ? "0" + n : String(n) }
    function clock(frames) {
        if (root.duration <= 0 || ledManager.videoFPS < 1)
            return "00:00:00"
        var s = Math.floor(frames / root.fps)
        return pad(Math.floor(s / 3600)) + ":" + pad(Math.floor(s / 60) % 60) + ":" + pad(s % 60)
    }
    function write() {
        var a = Math.round(range.first.value)
        var b = Math.round(range.second.value)
        ledManager.captureStart = a
        ledManager.captureLength = b - a
    }
    function reread() {
        range.setValues(ledManager.captureStart, ledManager.captureStart + ledManager.captureLength)
    }

    Connections {
        target: ledManager
        function onCaptureStartChanged() { root.reread() }
        function onCaptureLengthChanged() { root.reread() }
        function onVideoDurationChanged() { root.reread() }
    }

    Flow {
        width: root.width
        spacing: Theme.spacing
        ButtonItem { objectName: "selectVideo"; width: 140; text: qsTr("SelectVideo"); onUserClicked: ledManager.openFileDialog(2) }
        ButtonItem { objectName: "crop"; text: qsTr("Crop"); onUserClicked: ledManager.openCuttingView() }
        KAVSwitch {
            objectName: "mirror"
            text: qsTr("Mirror")
            checked: ledManager.infoMirror
            onToggled: ledManager.infoMirror = checked
        }
        ButtonItem {
            objectName: "rotate"
            width: 120
            text: qsTr("Rotate:") + (90 * ledManager.infoRotate) + "°"
            onUserClicked: ledManager.infoRotate = ledManager.infoRotate + 1
        }
    }
    Column {
        width: root.width
        RangeSlider {
            id: range
            objectName: "range"
            x: LayoutMirroring.enabled ? root.width - width : 0
            width: Math.min(root.width, 600)
            from: 0
            to: Math.max(1, root.duration)
            stepSize: 1
            snapMode: RangeSlider.SnapAlways
            enabled: root.duration > 0
            Component.onCompleted: root.reread()
            first.onMoved: {
                if (first.value > second.value - root.minLength)
                    first.value = Math.max(0, second.value - root.minLength)
            }
            second.onMoved: {
                if (second.value < first.value + root.minLength)
                    second.value = Math.min(root.duration, first.value + root.minLength)
            }
            first.onPressedChanged: if (!first.pressed) root.write()
            second.onPressedChanged: if (!second.pressed) root.write()

            // The bar between the handles moves the whole range; its length stays. Right to
            // left the first handle stands to the right of the second, and the track runs
            // the other way.
            MouseArea {
                objectName: "rangeBar"
                enabled: range.enabled
                readonly property real track: range.availableWidth - range.first.handle.width
                x: range.leftPadding + range.first.handle.width
                   + Math.min(range.first.visualPosition, range.second.visualPosition) * track
                width: Math.max(0, Math.abs(range.second.visualPosition - range.first.visualPosition) * track
                                - range.first.handle.width)
                y: range.topPadding
                height: range.availableHeight
                property real pressX: 0
                property real pressFirst: 0
                property real span: 0
                onPressed: {
                    pressX = mapToItem(range, mouse.x, 0).x
                    pressFirst = range.first.value
                    span = range.second.value - range.first.value
                }
                onPositionChanged: {
                    var dx = mapToItem(range, mouse.x, 0).x - pressX
                    var frames = (range.mirrored ? -dx : dx) / Math.max(1, track) * (range.to - range.from)
                    var first = Math.round(Math.min(Math.max(0, pressFirst + frames), root.duration - span))
                    range.setValues(first, first + span)
                }
                onReleased: root.write()
            }
        }
        Text {
            objectName: "rangeLabel"
            x: LayoutMirroring.enabled ? root.width - width : 0
            text: qsTr("captureStart") + " " + root.clock(range.first.value) + "    "
                  + qsTr("captureLength") + " " + root.clock(range.second.value - range.first.value)
            font.pixelSize: Theme.inputFontSize
            color: Theme.controlText
        }
    }
    Flow {
        width: root.width
        spacing: Theme.spacing
        Row {
            spacing: Theme.smallSpacing
            Text { height: Theme.inputHeight; verticalAlignment: Text.AlignVCenter; text: qsTr("Gamma"); font.pixelSize: Theme.inputFontSize; color: Theme.controlText }
            Slider {
                objectName: "gamma"
                width: 200
                from: 0.4; to: 5.5; stepSize: 0.1
                value: ledManager.infoGamma
                onMoved: ledManager.infoGamma = Math.round(value * 10) / 10
            }
        }
        PropertyItem {
            objectName: "speed"
            width: 220
            text: qsTr("Speed")
            model: Lists.range(0, 254)
            currentIndex: ledManager.infoShowSpeed
            onSelected: ledManager.infoShowSpeed = selectedIndex
        }
        KAVSwitch {
            objectName: "dither"
            text: qsTr("imgDither")
            checked: ledManager.infoImageDither
            onToggled: ledManager.infoImageDither = checked
        }
        KAVSwitch {
            objectName: "grey"
            text: qsTr("changeToGray")
            enabled: ledManager.colorType === 1
            checked: ledManager.infoToGray
            onToggled: ledManager.infoToGray = checked
        }
    }
}
