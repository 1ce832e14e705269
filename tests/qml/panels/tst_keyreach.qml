import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The area panels from the keyboard alone: every colour swatch is a Tab stop that shows its
// focus and opens the colour picker on Space or Enter; the timer's date and time pickers open
// on the target the timer has, take the keys, change it by the arrows and Enter, and give the
// keys back; the caption's rows are chosen by the arrows for Edit and Delete.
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
        name: "PanelKeys"
        when: windowShown
        visible: true
        property var pageItem: null

        function panel(areaType, kind) {
            ledManager.mainViewEdition = 2
            ledManager.colorType = 1
            // room enough that no area is refused for its size
            ledManager.screenWidth = 512
            ledManager.screenHeight = 256
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            ledManager.clearRect()
            verify(kind === undefined ? ledManager.addRect(areaType) : ledManager.addRect(areaType, kind))
            ledManager.setRectRect(0, 0, 512, 256)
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
        function focused() { return scene.Window.activeFocusItem }
        function within(item, holder) {
            for (var p = item; p; p = p.parent)
                if (p === holder)
                    return true
            return false
        }
        function name(item) { return item ? (item.objectName || String(item)) : "nothing" }

        // --- colours ----------------------------------------------------------------------
        function test_swatch_by_keys_data() {
            return [
                { tag: "caption text", type: 0, swatch: "textColour", code: 0 },
                { tag: "caption outline", type: 0, swatch: "outlineColour", code: 8 },
                { tag: "dial hour", type: 2, swatch: "hourColour", code: 2 },
                { tag: "date", type: 3, swatch: "dateColour", code: 5 },
                { tag: "timer", type: 5, swatch: "textColour", code: 0 },
                { tag: "lunar", type: 8, swatch: "textColour", code: 0 },
                { tag: "sensor", type: 11, kind: 0, swatch: "textColour", code: 0 }
            ]
        }
        // Tab from the control before it reaches the swatch, its ring shows, Space and Enter
        // open the picker on its colour.
        function test_swatch_by_keys(d) {
            var p = panel(d.type, d.kind)
            if (d.swatch === "outlineColour")
                ledManager.colorCount = 1
            var swatch = findChild(p, d.swatch)
            verify(swatch, d.swatch)
            var before = swatch.nextItemInFocusChain(false)
            verify(before && before !== swatch, "a stop before the swatch")
            before.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(focused(), swatch, "Tab reaches the swatch, not " + name(focused()))
            var ring = findChild(swatch, "swatchFocusRing")
            verify(ring && ring.visible, "the focus shows around the swatch")
            keyClick(Qt.Key_Space)
            compare(pickers.count, 1, "Space opens the picker")
            compare(pickers.signalArguments[0][0], d.code)
            keyClick(Qt.Key_Return)
            compare(pickers.count, 2, "Enter opens the picker")
        }

        // --- the timer's target -------------------------------------------------------------
        // the popup holds the whole picker, and the window the whole popup
        function wholeInside(popup, picker) {
            verify(popup.width >= picker.width && popup.height >= picker.height,
                   "popup " + popup.width + " x " + popup.height + ", picker " + picker.width + " x " + picker.height)
            var at = picker.mapToItem(null, 0, 0)
            verify(at.x >= 0 && at.y >= 0 && at.x + picker.width <= scene.width && at.y + picker.height <= scene.height,
                   "the picker in the window at " + at.x + "," + at.y)
        }
        function test_timer_date_by_keys() {
            var p = panel(5)
            ledManager.timerTargetDate = "2026-12-16"
            var opener = findChild(p, "targetDate")
            opener.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            var popup = findChild(p, "datePopup")
            tryCompare(popup, "opened", true)
            var picker = findChild(p, "datePicker")
            compare([picker.showYear, picker.showMonth, picker.showDay], [2026, 12, 16], "opens on the target")
            wholeInside(popup, picker)
            tryVerify(function() { return within(focused(), picker) }, eventWaitMs, "the picker has the keys")
            for (var n = 0; n < 8; ++n) {
                keyClick(Qt.Key_Tab)
                verify(within(focused(), popup.contentItem), "Tab " + n + " stays in the picker: " + name(focused()))
            }
            findChild(p, "dateGrid").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryCompare(popup, "visible", false)
            compare(ledManager.timerTargetDate, "2026-12-24")
            tryCompare(scene.Window, "activeFocusItem", opener)
        }
        function test_timer_time_by_keys() {
            var p = panel(5)
            ledManager.timerTargetTime = "00:00:00"
            var opener = findChild(p, "targetTime")
            opener.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            var popup = findChild(p, "timePopup")
            tryCompare(popup, "opened", true)
            var picker = findChild(p, "timePicker")
            compare([picker.showHour, picker.showMinute, picker.showSecond], [0, 0, 0], "opens on the target")
            wholeInside(popup, picker)
            tryCompare(scene.Window, "activeFocusItem", findChild(p, "timeHour"))
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Tab)
            compare(focused(), findChild(p, "timeMinute"))
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryCompare(popup, "visible", false)
            compare(ledManager.timerTargetTime, "01:02:00")
            tryCompare(scene.Window, "activeFocusItem", opener)
            keyClick(Qt.Key_Return)
            tryCompare(popup, "opened", true)
            compare([picker.showHour, picker.showMinute], [1, 2], "opens again on the new target")
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
            compare(ledManager.timerTargetTime, "01:02:00")
        }
        // The time picker draws its own face over what is under it, and the date picker's month
        // name is whole.
        function test_pickers_drawn_whole() {
            var p = panel(5)
            var time = findChild(p, "timePicker")
            verify(time.color !== undefined && time.color.a === 1, "the time picker has a face: " + time.color)
            var date = findChild(p, "datePicker")
            var months = findChild(p, "dateMonthList")
            for (var m = 1; m <= 12; ++m) {
                date.showMonth = m
                var text = months.contentItem
                verify(text.contentWidth <= text.width + 0.5,
                       months.displayText + " needs " + text.contentWidth + " in " + text.width)
            }
        }

        // --- the caption's rows ---------------------------------------------------------------
        function test_caption_rows_by_keys() {
            var p = panel(0)
            // three texts, added as the Add button does
            for (var i = 0; i < 2; ++i) {
                findChild(p, "addText").forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Space)
                var popup = findChild(p, "textPopup")
                tryCompare(popup, "opened", true)
                keyClick(i === 0 ? Qt.Key_B : Qt.Key_C)
                keyClick(Qt.Key_Return, Qt.ControlModifier)
                tryCompare(popup, "visible", false)
            }
            var list = findChild(p, "textList")
            tryCompare(list, "count", 3)
            var first = list.model.get(0).content, last = list.model.get(2).content
            var frame = findChild(p, "textListFrame")
            frame.nextItemInFocusChain(false).forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(focused(), frame, "Tab reaches the rows, not " + name(focused()))
            compare(frame.border.color, Theme.focusRing, "the rows show the focus")
            keyClick(Qt.Key_Home)
            compare(p.selectedRow, 0)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(p.selectedRow, 2, "the arrows choose the row")
            keyClick(Qt.Key_Up)
            compare(p.selectedRow, 1)
            // Delete acts on the row the keys chose
            var middle = list.model.get(1).content
            findChild(p, "deleteText").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryCompare(list, "count", 2)
            compare([list.model.get(0).content, list.model.get(1).content], [first, last])
            verify(middle !== first && middle !== last)
        }
    }
}
