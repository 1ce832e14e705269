import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The video panel inside the editor page, with the harness's fake video reader.
Item {
    id: scene
    width: 1000
    height: 900

    Component {
        id: pageComp
        ProEdition { anchors.fill: parent }
    }
    SignalSpy { id: pickers; target: ledManager; signalName: "showColorPickerCalled" }

    SorvaneTestCase {
        id: testCase
        name: "VideoPanel"
        when: windowShown
        visible: true
        property var pageItem: null

        function panel(areaType) {
            ledManager.mainViewEdition = 2
            ledManager.colorType = 1
            ledManager.screenWidth = 128
            ledManager.screenHeight = 32
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            ledManager.clearRect()
            verify(ledManager.addRect(areaType))
            ledManager.setRectRect(0, 0, 64, 32)
            if (pageItem)
                pageItem.destroy()
            var page = createTemporaryObject(pageComp, scene)
            pageItem = page
            ledManager.setShowProgramIndex(ledManager.programIndex)
            ledManager.setShowRectIndex(ledManager.rectCount - 1)
            var loader = findChild(page, "typePanel")
            tryVerify(function() { return loader.item !== null })
            compare(ledManager.rectType, areaType)
            waitForRendering(loader.item)
            pickers.clear()
            return loader.item
        }
        // scrolls every view around item until item is in sight, then clicks it
        function reveal(item) {
            var f = item.parent
            while (f && (f.contentY === undefined || f.contentItem === undefined || f.flicking === undefined))
                f = f.parent
            if (!f)
                return
            var y = item.mapToItem(f.contentItem, 0, 0).y
            if (y < f.contentY || y + item.height > f.contentY + f.height)
                f.contentY = Math.max(0, Math.min(y - 10, f.contentHeight - f.height))
            reveal(f)
        }
        function tap(item) {
            verify(item)
            reveal(item)
            waitForRendering(item)
            mouseClick(item)
        }
        function pick(box, index) {
            tap(box)
            tryCompare(box.popup, "opened", true)
            var entry = null
            tryVerify(function() {
                box.popup.contentItem.positionViewAtIndex(index, ListView.Center)
                entry = box.popup.contentItem.itemAtIndex(index)
                return entry !== null
            }, eventWaitMs, "entry " + index)
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            mouseClick(entry)
            tryCompare(box.popup, "visible", false)
        }
        function box(p, name) { return findChild(findChild(p, name), "propertyBox") }

        function cleanup() {
            scene.LayoutMirroring.enabled = false
            harness.useBuiltInVideoReader()
        }
        // the fake reader must be chosen before the area's item is made
        function openVideo(p) {
            harness.answerFileChooser([harness.makePicture("clip.png", 8, 8, "red")])
            tap(findChild(p, "selectVideo"))
            harness.answerFileChooser([])
            tryCompare(ledManager, "videoDuration", 240)
            compare(ledManager.videoFPS, 24)
        }
        // drags a handle of the range to frame `to`
        function drag(range, handle, to) {
            var h = handle === 0 ? range.first.handle : range.second.handle
            var x0 = h.x + h.width / 2, y0 = h.y + h.height / 2
            var track = range.availableWidth - h.width
            var along = range.mirrored ? 1 - to / range.to : to / range.to
            var x1 = range.leftPadding + h.width / 2 + track * along
            mousePress(range, x0, y0)
            for (var i = 1; i <= 10; ++i)
                mouseMove(range, x0 + (x1 - x0) * i / 10, y0)
            mouseRelease(range, x1, y0)
        }

        function test_noVideoNoDivision() {
            var p = panel(4)
            compare(ledManager.videoDuration, 0)
            var range = findChild(p, "range")
            verify(!range.enabled)
            var label = findChild(p, "rangeLabel").text
            verify(label.indexOf("00:00:00") >= 0)
            verify(label.indexOf("NaN") < 0 && label.indexOf("Infinity") < 0, label)
            compare(p.clock(100), "00:00:00")
        }

        function test_handlesStayOneSecondApart() {
            harness.useFakeVideo(240, 24)
            var p = panel(4)
            openVideo(p)
            var range = findChild(p, "range")
            verify(range.enabled)
            // the second handle towards 100 frames, then the first beyond it
            drag(range, 1, 100)
            var end = ledManager.captureStart + ledManager.captureLength
            verify(Math.abs(end - 100) <= 3, "end " + end)
            drag(range, 0, 230)
            compare(ledManager.captureLength, 24)
            compare(ledManager.captureStart, end - 24)
            // and the second handle cannot come closer either
            drag(range, 1, 0)
            compare(ledManager.captureLength, 24)
            compare(ledManager.captureStart, end - 24)
            verify(findChild(p, "rangeLabel").text.indexOf("00:00:01") >= 0)
        }

        // Dragging the bar between the handles moves the whole range within the video and
        // keeps its length, towards the end of the video whichever way the track runs.
        function test_barMovesTheRange_data() {
            return [ { tag: "left to right", mirrored: false }, { tag: "right to left", mirrored: true } ]
        }
        function test_barMovesTheRange(data) {
            scene.LayoutMirroring.enabled = data.mirrored
            scene.LayoutMirroring.childrenInherit = true
            harness.useFakeVideo(240, 24)
            var p = panel(4)
            openVideo(p)
            var range = findChild(p, "range")
            compare(range.mirrored, data.mirrored)
            var forward = data.mirrored ? -1 : 1
            drag(range, 1, 100)
            drag(range, 0, 40)
            var start = ledManager.captureStart
            var length = ledManager.captureLength
            verify(length > 24, "length " + length)
            var bar = findChild(p, "rangeBar")
            verify(bar.width > 0)
            var track = range.availableWidth - range.first.handle.width
            var x0 = bar.x + bar.width / 2, y0 = bar.y + bar.height / 2
            mousePress(range, x0, y0)
            for (var i = 1; i <= 10; ++i)
                mouseMove(range, x0 + forward * track * 50 / 240 * i / 10, y0)
            mouseRelease(range, x0 + forward * track * 50 / 240, y0)
            compare(ledManager.captureLength, length)
            verify(Math.abs(ledManager.captureStart - (start + 50)) <= 3, "start " + ledManager.captureStart)
            // far past the end: the range stops at the video's last frame
            x0 = bar.x + bar.width / 2
            mousePress(range, x0, y0)
            for (i = 1; i <= 10; ++i)
                mouseMove(range, x0 + forward * track * i / 10, y0)
            mouseRelease(range, x0 + forward * track, y0)
            compare(ledManager.captureLength, length)
            compare(ledManager.captureStart + ledManager.captureLength, 240)
        }

        function test_switchesAndSpeed() {
            var p = panel(4)
            pick(box(p, "speed"), 254)
            compare(ledManager.infoShowSpeed, 254)
            var m = ledManager.infoMirror
            tap(findChild(p, "mirror"))
            compare(ledManager.infoMirror, !m)
        }
    }
}
