import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The date and time panel inside the editor page.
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
        name: "DatePanel"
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

        function fields() {
            return [ledManager.infoShowDate, ledManager.infoShowWeek, ledManager.infoShowTime,
                    ledManager.infoFormatDate, ledManager.infoFormatWeek, ledManager.infoFormatTime]
        }

        function test_allOffRestoresDefaults() {
            var p = panel(3)
            pick(box(p, "dateFormat"), 3)
            compare(ledManager.infoFormatDate, 3)
            var names = ["showDate", "showWeek", "showTime"]
            var on = 0
            for (var i = 0; i < 3; ++i)
                on += findChild(p, names[i]).checked ? 1 : 0
            verify(on > 0)
            for (i = 0; i < 3; ++i) {
                var sw = findChild(p, names[i])
                if (sw.checked)
                    tap(sw)
            }
            // the default fields of a date item: "yy.MM.dd", the first week form, "HH:mm"
            var now = fields()
            compare(now.slice(3), [7, 0, 3])
            verify(now[0] || now[1] || now[2])
            compare(findChild(p, "showDate").checked, now[0])
            compare(findChild(p, "showTime").checked, now[2])
        }

        function test_controlsWrite() {
            var p = panel(3)
            pick(box(p, "fontSize"), 4)
            compare(ledManager.infoFontSize, 12)
            compare(box(p, "fontSize").count, 592)
            pick(box(p, "timeFormat"), 2)
            compare(ledManager.infoFormatTime, 2)
            var codes = [["staticColour", 13], ["dateColour", 5], ["weekColour", 6], ["timeColour", 7]]
            for (var i = 0; i < codes.length; ++i) {
                tap(findChild(p, codes[i][0]))
                compare(pickers.signalArguments[i][0], codes[i][1])
            }
        }
    }
}
