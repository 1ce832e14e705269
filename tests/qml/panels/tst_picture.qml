import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The picture panel inside the editor page, its pictures added through the file chooser.
Item {
    id: scene
    width: 1000
    height: 900

    Component {
        id: pageComp
        ProEdition { anchors.fill: parent }
    }
    SignalSpy { id: pickers; target: ledManager; signalName: "showColorPickerCalled" }
    SignalSpy { id: messages; target: ledManager; signalName: "showMsgCalled" }

    SorvaneTestCase {
        id: testCase
        name: "PicturePanel"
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

        function addPictures(p, n) {
            var paths = []
            for (var i = 0; i < n; ++i)
                paths.push(harness.makePicture("p" + i + ".png", 16 + i, 8, Qt.rgba(i / 10, 0.5, 0, 1)))
            harness.answerFileChooser(paths)
            var before = harness.fileChooserRequests()
            tap(findChild(p, "addPicture"))
            compare(harness.fileChooserRequests(), before + 1)
            harness.answerFileChooser([])
        }
        function pictureCount(p) {
            var n = 0
            while (findChild(p, "picture" + n))
                ++n
            return n
        }

        function test_eleventhPictureRefused() {
            var p = panel(1)
            var start = ledManager.rectInfoCount()
            addPictures(p, 10 - start)
            compare(ledManager.rectInfoCount(), 10)
            tryCompare(p, "selected", 9)
            messages.clear()
            var before = harness.fileChooserRequests()
            tap(findChild(p, "addPicture"))
            compare(harness.fileChooserRequests(), before)
            compare(messages.count, 1)
            compare(messages.signalArguments[0][0], "Cannot add image")
            compare(ledManager.rectInfoCount(), 10)
        }

        // A GIF shows its frame count, repeat count and GIF speed instead of the still
        // picture's controls, and cannot be turned.
        function test_gifControls() {
            var p = panel(1)
            var gif = harness.makeGif("moving.gif", 16, 8, 6)
            verify(gif !== "")
            harness.answerFileChooser([gif])
            tap(findChild(p, "addPicture"))
            harness.answerFileChooser([])
            tryVerify(function() { return !ledManager.infoIsPicture }, eventWaitMs, "the GIF is the current item")
            tryCompare(ledManager, "infoImageFrameCount", 6)
            verify(findChild(p, "frameCount").text.indexOf(":6") > 0)
            var hidden = ["effect", "speed", "pause", "stretch"]
            for (var i = 0; i < hidden.length; ++i)
                verify(!findChild(p, hidden[i]).visible, hidden[i])
            verify(!findChild(p, "rotate").enabled)
            // the list reads 1 .. 10 showings; the item keeps the repetitions after the
            // first, which the play data adds one to
            var repeat = box(p, "repeat")
            compare(repeat.currentText, "1")
            compare(ledManager.infoRepeatCount, 0)
            pick(repeat, 4)
            compare(ledManager.infoRepeatCount, 4)
            compare(repeat.currentText, "5")
            pick(repeat, 0)
            compare(ledManager.infoRepeatCount, 0)
            compare(repeat.currentText, "1")
            pick(repeat, 9)
            compare(ledManager.infoRepeatCount, 9)
            var field = findChild(p, "gifSpeed")
            verify(field.visible)
            tap(field)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            verify(ledManager.infoGifSpeed !== 13)
            keyClick("1")
            keyClick("3")
            compare(ledManager.infoGifSpeed, 13)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick("x")
            compare(ledManager.infoGifSpeed, 13) // a non-number is ignored
        }

        function test_rowSelectsAndControlsWrite() {
            var p = panel(1)
            addPictures(p, 2)
            var n = ledManager.rectInfoCount()
            waitForRendering(p)
            tryVerify(function() { return findChild(p, "picture" + (n - 1)) !== null })
            compare(p.selected, n - 1)
            tap(findChild(p, "picture0"))
            compare(p.selected, 0)
            verify(ledManager.infoIsPicture)
            var r = ledManager.infoRotate
            tap(findChild(p, "rotate"))
            compare(ledManager.infoRotate, (r + 1) % 4)
            pick(box(p, "stretch"), 2)
            compare(ledManager.infoStretchMode, 2)
            pick(box(p, "speed"), 30)
            compare(ledManager.infoShowSpeed, 30)
            compare(box(p, "speed").count, 31)
            pick(box(p, "pause"), 9)
            compare(ledManager.infoStop, 9)
            tap(findChild(p, "crop"))
            tap(findChild(p, "builtInPictures"))
        }
    }
}
