import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The timer panel inside the editor page.
Item {
    id: scene
    width: 1000
    height: 900

    Component {
        id: pageComp
        ProEdition { anchors.fill: parent }
    }
    SignalSpy { id: pickers; target: ledManager; signalName: "showColorPickerCalled" }
    SignalSpy { id: results; target: ledManager; signalName: "commandResult" }

    SorvaneTestCase {
        id: testCase
        name: "TimerPanel"
        when: windowShown
        visible: true
        property var pageItem: null

        // height: of the screen and the area, 32 unless given
        function panel(areaType, height) {
            var h = height === undefined ? 32 : height
            ledManager.mainViewEdition = 2
            ledManager.colorType = 1
            ledManager.screenWidth = 128
            ledManager.screenHeight = h
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            ledManager.clearRect()
            verify(ledManager.addRect(areaType))
            ledManager.setRectRect(0, 0, 64, h)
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

        function typeInto(field, text) {
            var input = findChild(field, "textInput")
            tap(input)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            keyClick(Qt.Key_Return)
        }

        function test_untickingAllUnitsKeepsTheDay() {
            var p = panel(5)
            for (var i = 3; i >= 0; --i) {
                var box = findChild(p, "unitShown" + i)
                if (box.checked)
                    tap(box)
            }
            compare(ledManager.timerShowUnit, "1000")
            verify(findChild(p, "unitShown0").checked)
            verify(!findChild(p, "unitShown3").checked)
            tap(findChild(p, "unitShown2"))
            compare(ledManager.timerShowUnit, "1010")
        }

        function test_unitNames_data() {
            return [ { tag: "plain", name: "hrs", kept: false },
                     { tag: "dash", name: "h-r", kept: true },
                     { tag: "comma", name: "h,r", kept: true } ]
        }
        function test_unitNames(d) {
            var p = panel(5)
            var before = ledManager.timerUnitCaption
            var field = findChild(p, "unitName1")
            typeInto(field, d.name)
            if (d.kept) {
                compare(ledManager.timerUnitCaption, before)
                compare(findChild(field, "textInput").text, before.split("-")[1])
            } else {
                var names = before.split("-")
                names[1] = d.name
                compare(ledManager.timerUnitCaption, names.join("-"))
                compare(ledManager.timerUnitCaption.split("-").length, 4)
            }
        }

        function test_countdownTargetInThePast() {
            var p = panel(5)
            pick(box(p, "timerType"), 1)
            compare(ledManager.timerType, 1)
            verify(!findChild(p, "firstUnitHold").visible)
            var kept = ledManager.timerTargetDate
            results.clear()
            tap(findChild(p, "targetDate"))
            var popup = findChild(p, "datePopup")
            tryCompare(popup, "opened", true)
            var picker = findChild(p, "datePicker")
            picker.showYear = 2001
            picker.showMonth = 1
            picker.showDay = 1
            tap(findChild(picker, "dateOk"))
            tryCompare(popup, "visible", false)
            compare(ledManager.timerTargetDate, kept)
            compare(results.count, 1)
            compare(results.signalArguments[0][1], "Target time cannot be less than now")
            verify(findChild(p, "targetDate").text.indexOf(kept) >= 0)
        }

        function test_countUpControls() {
            // The built-in family it starts with has taller lines than 32 pixels hold.
            var p = panel(5, 64)
            pick(box(p, "timerType"), 0)
            pick(box(p, "firstUnitHold"), 2)
            compare(ledManager.timerFirstUnitHold, 3)
            pick(box(p, "fontSize"), 4)
            compare(ledManager.infoFontSize, 12)
            typeInto(findChild(p, "title"), "Left")
            compare(ledManager.infoContent, "Left")
        }
    }
}
