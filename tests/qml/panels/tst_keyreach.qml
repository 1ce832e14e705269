import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The area panels from the keyboard alone: every colour swatch is a Tab stop that shows its
// focus and opens the colour picker on Space or Enter; the timer's date and time pickers open
// on the target the timer has, take the keys, change it by the arrows and Enter, and give the
// keys back; the caption's rows are chosen by the arrows for Edit and Delete; the tile grids
// (pictures, animation styles, textures) are one stop each, framed by the keys apart from the
// tile in use, taken by Space or Enter, in the mirrored order right to left.
Item {
    id: scene
    width: 1000
    height: 900

    Component {
        id: pageComp
        ProEdition { anchors.fill: parent }
    }
    SignalSpy { id: pickers; target: ledManager; signalName: "showColorPickerCalled" }
    SignalSpy { id: builtIn; target: ledManager; signalName: "openResourceImagesSelectorMsg" }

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
            // a count-down's target is ahead of now: three weeks from today
            var target = new Date()
            target.setDate(target.getDate() + 21)
            var later = new Date(target)
            later.setDate(later.getDate() + 8) // Right, then Down: a day and a week on
            ledManager.timerTargetDate = Qt.formatDate(target, "yyyy-MM-dd")
            var opener = findChild(p, "targetDate")
            opener.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            var popup = findChild(p, "datePopup")
            tryCompare(popup, "opened", true)
            var picker = findChild(p, "datePicker")
            compare([picker.showYear, picker.showMonth, picker.showDay],
                    [target.getFullYear(), target.getMonth() + 1, target.getDate()], "opens on the target")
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
            compare(ledManager.timerTargetDate, Qt.formatDate(later, "yyyy-MM-dd"))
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

        // --- the tile grids ----------------------------------------------------------------
        // The frame of the keys stands around the current tile, and only while the grid has
        // the keys.
        function framed(grid) {
            var frame = findChild(grid, "tileFocusFrame")
            verify(frame, "the grid's focus frame")
            if (!frame.visible || !grid.currentItem)
                return false
            var f = frame.mapToItem(grid.currentItem, 0, 0)
            return f.x < 0 && f.y < 0 && f.x + frame.width > grid.currentItem.width
                   && f.y + frame.height > grid.currentItem.height
        }
        // Tab reaches the grid from the stop before it, shows the frame on the tile in use, and
        // the next Tab leaves the grid: one stop.
        function tabIntoGrid(grid, startsAt) {
            var before = grid.nextItemInFocusChain(false)
            verify(before && before !== grid, "a stop before the grid")
            before.forceActiveFocus(Qt.TabFocusReason)
            verify(!findChild(grid, "tileFocusFrame").visible, "no frame while the grid has not the keys")
            keyClick(Qt.Key_Tab)
            compare(focused(), grid, "Tab reaches the grid, not " + name(focused()))
            compare(grid.currentIndex, startsAt, "the keys start on the tile in use")
            verify(framed(grid), "the tile under the keys is framed")
            keyClick(Qt.Key_Tab)
            verify(!within(focused(), grid), "the next Tab leaves the grid: " + name(focused()))
            keyClick(Qt.Key_Backtab)
            compare(focused(), grid, "Backtab comes back to the grid")
        }

        function test_picture_tiles_by_keys() {
            var p = panel(1)
            var sep = ledManager.systemSeparator()
            ledManager.setResSelected(2, "gif-2-0" + sep + "gif-6-0")
            var grid = findChild(p, "thumbnails")
            tryCompare(grid, "count", 4)
            tabIntoGrid(grid, 1)
            // the picture in use keeps its mark while the frame moves off it
            keyClick(Qt.Key_Left)
            compare(grid.currentIndex, 0)
            verify(framed(grid))
            compare(findChild(p, "picture1").border.width, 3, "the picture in use stays marked")
            compare(findChild(p, "picture0").border.width, 1, "the framed picture is not marked as in use")
            keyClick(Qt.Key_Space)
            compare(p.selected, 0, "Space takes the framed picture")
            compare(findChild(p, "picture0").border.width, 3)
            // the add tile asks for a file, the built-in tile opens the picker
            harness.answerFileChooser([])
            var asked = harness.fileChooserRequests()
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(grid.currentItem.objectName, "addPicture")
            keyClick(Qt.Key_Return)
            compare(harness.fileChooserRequests(), asked + 1, "Enter on + opens the file chooser")
            builtIn.clear()
            keyClick(Qt.Key_End)
            compare(grid.currentItem.objectName, "builtInPictures")
            keyClick(Qt.Key_Space)
            compare(builtIn.count, 1, "Space on the built-in tile opens the picture picker")
            compare(focused(), grid, "the keys stay on the grid")
            // an arrow with nowhere to go stays in the grid
            keyClick(Qt.Key_Right)
            compare(focused(), grid)
            compare(grid.currentIndex, 3)
        }

        function test_animation_styles_by_keys_data() {
            return [ { tag: "left to right", rtl: false }, { tag: "right to left", rtl: true } ]
        }
        function test_animation_styles_by_keys(d) {
            scene.LayoutMirroring.childrenInherit = true
            scene.LayoutMirroring.enabled = d.rtl
            var p = panel(7)
            ledManager.infoShowStyle = 2
            var grid = findChild(p, "animationGrid")
            tryCompare(grid, "count", 20)
            waitForRendering(grid)
            tabIntoGrid(grid, 2)
            var from = grid.currentItem.mapToItem(grid, 0, 0)
            // the arrow towards the end of the reading direction goes to the next style
            keyClick(d.rtl ? Qt.Key_Left : Qt.Key_Right)
            compare(grid.currentIndex, 3)
            var to = grid.currentItem.mapToItem(grid, 0, 0)
            verify(d.rtl ? to.x < from.x : to.x > from.x, "the next style is drawn further along: " + from.x + " → " + to.x)
            compare(findChild(p, "animation2").border.width, 3, "the style in use stays marked")
            keyClick(Qt.Key_Space)
            compare(ledManager.infoShowStyle, 3)
            keyClick(Qt.Key_Down)
            var columns = Math.floor(grid.view.width / grid.cellWidth)
            compare(grid.currentIndex, 3 + columns, "Down goes to the style under it")
            keyClick(Qt.Key_Return)
            compare(ledManager.infoShowStyle, 3 + columns)
            verify(framed(grid))
            scene.LayoutMirroring.enabled = false
        }

        function test_texture_tiles_by_keys() {
            panel(0)
            var grid = findChild(pageItem, "xczList")
            verify(grid && grid.count > 2, "the textures and the add tile")
            ledManager.rectXCZPara = "1"
            tabIntoGrid(grid, 0)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Space)
            compare(ledManager.rectXCZPara, "2", "Space takes the framed texture")
            harness.answerFileChooser([])
            var asked = harness.fileChooserRequests()
            keyClick(Qt.Key_End)
            compare(grid.currentItem.objectName, "xczAdd")
            keyClick(Qt.Key_Return)
            compare(harness.fileChooserRequests(), asked + 1, "Enter on + opens the file chooser")
            compare(ledManager.rectXCZPara, "2")
        }
    }
}
