import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The dial clock panel inside the editor page.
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
        name: "DialPanel"
        when: windowShown
        visible: true
        property var pageItem: null

        // screen: a square screen of that side instead of 128 x 32
        function panel(areaType, screen) {
            ledManager.mainViewEdition = 2
            ledManager.colorType = 1
            ledManager.screenWidth = screen === undefined ? 128 : screen
            ledManager.screenHeight = screen === undefined ? 32 : screen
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

        function test_colourCodes() {
            var p = panel(2)
            var codes = [["colour369", 9, "infoDial369Color"], ["colourOther", 10, "infoDialOtherColor"],
                         ["hourColour", 2, "infoHourColor"], ["minuteColour", 3, "infoMinuteColor"],
                         ["secondColour", 4, "infoSecondColor"], ["textColour", 0, "infoColor"],
                         ["dateColour", 11, "infoDialDateColor"], ["weekColour", 12, "infoDialWeekColor"]]
            for (var i = 0; i < codes.length; ++i) {
                tap(findChild(p, codes[i][0]))
                var args = pickers.signalArguments[i]
                compare([args[0], args[1]], [codes[i][1], ledManager[codes[i][2]]], codes[i][0])
            }
        }

        // Each date style's label, read with a day whose day and month differ, is the date
        // line the dial draws for that style.
        function test_dateLabelsReadAsDrawn() {
            var p = panel(2)
            var labels = findChild(p, "dateStyle").model
            compare(labels.length, 9)
            for (var i = 1; i < labels.length; ++i) {
                var read = labels[i].replace("YYYY", "2025").replace("YY", "25")
                                    .replace("MM", "03").replace("DD", "14")
                compare(read, harness.dialDateLine(i, "2025-03-14"), labels[i])
            }
        }

        function test_listsWrite() {
            // Large marks leave a week line room only on a large face.
            var p = panel(2, 512)
            pick(box(p, "style369"), 3)
            compare(ledManager.infoDial369Style, 3)
            pick(box(p, "sizeOther"), 49)
            compare(ledManager.infoDialOtherSize, 49)
            pick(box(p, "dateSize"), 4)
            compare(ledManager.infoDialDateFontSize, 12)
            pick(box(p, "weekStyle"), 2)
            compare(ledManager.infoDialWeekStyle, 2)
        }
    }
}
