import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../qml/support"

// Edits that land where the operator made them, at the real window: after a refused "Add
// area" the position fields still name the area they show and write nowhere else; Back from
// the settings page opened from the About page applies the chosen mode; Tab in the caption
// editor moves the focus and puts no tab into the caption (opened twice); a video chosen
// shows its own length at once.
//
// SORVANE_E2E_SHOTS=<folder> keeps a picture of the window at each step, and one of the
// window as it stood when a step failed.
SorvaneTestCase {
    id: test
    name: "EditRoads"

    property var start: null
    property var win: null
    readonly property string shots: harness.environment("SORVANE_E2E_SHOTS")
    property int shotCount: 0

    // --- pieces of the window ---------------------------------------------------------------
    // A point on an area's tab that chooses it: on its name, 20 pixels in from the reading side
    // (its other end holds the tab's delete button)
    function nameSide(tab) { return Qt.application.layoutDirection === Qt.RightToLeft ? tab.width - 20 : 20 }
    function overlay() { return win.contentItem.parent }
    function find(name, from) {
        var c = findChild(from || overlay(), name)
        if (!c) c = findChild(win.contentItem, name)
        return c
    }
    function child(name, from) {
        var c = null
        tryVerify(function () { c = find(name, from); return c !== null }, eventWaitMs, name)
        return c
    }
    // Scrolls the flickables around item with the wheel until it is in sight.
    function reveal(item) {
        var f = item.parent
        while (f && (f.contentY === undefined || f.contentItem === undefined || f.flicking === undefined))
            f = f.parent
        if (!f || !f.interactive)
            return
        for (var n = 0; n < 60; ++n) {
            var y = item.mapToItem(f, 0, 0).y
            if (y >= 0 && y + item.height <= f.height)
                break
            mouseWheel(f, f.width / 2, f.height / 2, 0, y < 0 ? 120 : -120)
            wait(30)
        }
        reveal(f)
    }
    function click(item, x, y) {
        verify(item, "an item to click")
        tryVerify(function () { return item.visible && item.enabled }, eventWaitMs, item.objectName + " usable")
        reveal(item)
        if (x === undefined) { x = item.width / 2; y = item.height / 2 }
        tryVerify(function () {
            var before = item.mapToItem(null, x, y)
            wait(40)
            var at = item.mapToItem(null, x, y)
            return at.x === before.x && at.y === before.y
                    && at.x >= 0 && at.y >= 0 && at.x < win.width && at.y < win.height
        }, 5000, item.objectName + " in sight")
        mouseClick(item, x, y)
        wait(0)
    }
    function clickNamed(name, from) { click(child(name, from)) }
    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }
    // A field: a click in it, all selected and replaced by typing (no Return).
    function typeInto(field, text) {
        click(field)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        keyClick(Qt.Key_Delete)
        typeText(text)
    }
    function menuRow(menu, type) {
        var n = menu.model.count !== undefined ? menu.model.count : menu.model.length
        for (var i = 0; i < n; ++i) {
            var e = menu.model.get ? menu.model.get(i) : menu.model[i]
            if (e.type === type && e.cap !== "")
                return child("menuRow" + i, menu.contentItem)
        }
        verify(false, "a row of type " + type + " in " + menu.objectName)
    }
    function systemMenu(type) {
        clickNamed("btnSettings")
        var menu = child("systemMenu")
        tryCompare(menu, "opened", true)
        click(menuRow(menu, type))
    }
    function dialogText() { return findChild(win.msgDlg.contentItem, "dlgMessage").text }
    function closeDialog() {
        answerAndWaitClosed(win.msgDlg, function () { clickNamed("dlgFirst", win.msgDlg.contentItem) })
    }
    function panel() {
        var p = null
        tryVerify(function () { p = child("typePanel").item; return p !== null }, eventWaitMs, "a panel")
        return p
    }
    function shot(name) {
        if (shots === "")
            return
        wait(150)
        var image = harness.grab(overlay())
        verify(image, "grab " + name)
        shotCount += 1
        verify(image.save(shots + "/" + ("0" + shotCount).slice(-2) + "_" + name + ".png"), name)
    }
    // The row of the list of area kinds clicked; the count of areas before. A division of
    // the program offered after the addition is declined, and then the overlap is said when
    // overlapSaid (and only then).
    function addKindRow(row, overlapSaid) {
        var count = ledManager.rectCount
        clickNamed("btnAddArea")
        var pop = child("rectClassPopup")
        tryCompare(pop, "opened", true)
        click(child("rectClass" + row, pop.contentItem))
        tryVerify(function () { return ledManager.rectCount === count + 1 || win.msgDlg.opened }, eventWaitMs,
                  "the area is added or refused")
        if (ledManager.rectCount === count)
            return count
        tryCompare(pop, "visible", false)
        var split = findChild(win.stack.currentItem, "splitPopup")
        if (split && split.visible) {
            tryCompare(split, "opened", true)
            verify(!win.msgDlg.visible, "no message hides under the offer")
            shot("split_offer_" + row)
            click(child("splitCancel", split.contentItem))
            tryCompare(split, "visible", false)
        }
        if (overlapSaid) {
            tryCompare(win.msgDlg, "opened", true)
            // the program, and the areas by their names: the new one among them
            var said = dialogText()
            verify(said.indexOf(qsTranslate("LEDManager", "RectIntersetcts").replace("[Num]", ledManager.programIndex)) >= 0, said)
            verify(said.indexOf(ledManager.areaName(ledManager.rectIndex)) >= 0, said)
            shot("overlap_said_" + row)
            closeDialog()
        } else {
            verify(!win.msgDlg.visible, win.msgDlg.visible ? dialogText() : "")
        }
        return count
    }
    function leaveKinds() {
        var pop = child("rectClassPopup")
        if (pop.visible) keyClick(Qt.Key_Escape)
        tryCompare(pop, "visible", false)
    }
    // The tab of the area in slot i chosen by a click.
    function chooseTab(i) {
        var b = child("areaButton" + i)
        click(b, nameSide(b), b.height / 2)
    }
    function slotOfType(type) {
        for (var i = 0; i < ledManager.maxRectCount; ++i) {
            var b = find("areaButton" + i)
            if (b && b.visible && ledManager.hasRect(i)) {
                chooseTab(i)
                if (ledManager.rectType === type) return i
            }
        }
        return -1
    }

    function initTestCase() {
        var c = Qt.createComponent("qrc:/winMain.qml")
        compare(c.status, Component.Ready, c.errorString())
        start = c.createObject(null)
        verify(start)
        tryVerify(function () { return start.loader.status === Loader.Ready }, eventWaitMs, "the main window loads")
        win = start.loader.item
        tryCompare(start.splash, "visible", false)
        tryCompare(win, "visible", true)
        win.requestActivate()
        tryVerify(function () { return win.active }, eventWaitMs, "the window takes the keyboard")
        waitForRendering(win.contentItem)
        compare(ledManager.screenWidth, 320)
        compare(ledManager.screenHeight, 32)
    }
    function init() {
        if (win && win.msgDlg.opened)
            closeDialog()
    }
    function cleanup() {
        if (qtest_results.failed && win)
            shot("failed")
    }
    function cleanupTestCase() {
        if (start) start.destroy()
    }

    // 320 x 16: the caption 140 wide, a dial chosen, a date refused (it needs more height).
    // The fields go on showing the dial, the tab bar names it, and leaving the W field
    // writes nothing into the caption.
    function test_01_refused_area_writes_nowhere() {
        ledManager.screenHeight = 16
        var captionSlot = slotOfType(0)
        verify(captionSlot >= 0, "the caption of the new project")
        typeInto(child("field_w"), "140")
        keyClick(Qt.Key_Return)
        tryCompare(ledManager, "rectWidth", 140)
        addKindRow(3, false) // dial
        tryCompare(child("rectClassPopup"), "visible", false)
        var thermoSlot = -1
        for (var i = 0; i < ledManager.maxRectCount; ++i)
            if (i !== captionSlot && ledManager.hasRect(i)) thermoSlot = i
        verify(thermoSlot >= 0)
        chooseTab(captionSlot)
        chooseTab(thermoSlot)
        compare(ledManager.rectType, 2)
        var thermoWidth = ledManager.rectWidth
        var thermoLeft = ledManager.rectPosLeft
        verify(thermoWidth !== 140)
        compare(child("field_w").text, String(thermoWidth))
        // the operator is in the W field when adding the counter
        click(child("field_w"))
        addKindRow(4, false) // date: refused, the list stays behind the message
        tryCompare(win.msgDlg, "opened", true)
        shot("counter_refused")
        closeDialog()
        leaveKinds()
        // the focus leaves the field: what it shows is the thermo-hygrometer's own value
        click(child("field_x"))
        keyClick(Qt.Key_Tab)
        compare(ledManager.rectType, 2)
        compare(ledManager.rectWidth, thermoWidth)
        compare(ledManager.rectPosLeft, thermoLeft)
        compare(child("field_w").text, String(thermoWidth))
        chooseTab(captionSlot)
        compare(ledManager.rectWidth, 140)
        compare(child("field_w").text, "140")
        shot("caption_kept")
        ledManager.screenHeight = 32
    }

    // About, then the settings page from the gear; another mode chosen; Back applies it.
    function test_02_mode_from_about() {
        var before = ledManager.communicationMode
        systemMenu(12)
        tryVerify(function () { var p = win.stack.currentItem; return p && p.objectName === "aboutPage" })
        tryCompare(win.stack, "busy", false)
        systemMenu(0)
        var page = null
        tryVerify(function () { page = win.stack.currentItem; return page && page.objectName === "settingPage" })
        tryCompare(win.stack, "busy", false)
        compare(win.stack.depth, 3)
        var combo = child("commModeCombo", page)
        var wanted = before === 0 ? 1 : 0
        click(combo)
        tryCompare(combo.popup, "opened", true)
        var entry = null
        tryVerify(function () { entry = combo.popup.contentItem.itemAtIndex(wanted); return entry !== null })
        waitForRendering(entry, 300)
        mouseClick(entry)
        tryCompare(combo.popup, "visible", false)
        compare(page.curCommMode, wanted)
        shot("mode_chosen")
        clickNamed("backButton", page)
        tryVerify(function () { var p = win.stack.currentItem; return p && p.objectName === "aboutPage" })
        compare(ledManager.communicationMode, wanted)
        compare(harness.setting("CommunicationMode"), wanted)
        shot("back_on_about")
        clickNamed("btnBack")
        tryCompare(win.stack, "depth", 1)
        compare(ledManager.communicationMode, wanted)
    }

    // The caption editor, twice: Tab and Shift+Tab move the focus, the text holds no tab, and
    // Save reached by Tab saves what was typed.
    function test_03_caption_editor_tab() {
        var slot = slotOfType(0)
        verify(slot >= 0)
        for (var round = 0; round < 2; ++round) {
            var p = panel()
            var pop = child("textPopup", p)
            click(child("editText", p))
            tryCompare(pop, "opened", true)
            var area = child("editArea", pop.contentItem)
            // (the focus of a popup opened again is another matter: a click puts it in the text)
            if (round > 0)
                click(area)
            tryVerify(function () { return area.activeFocus }, eventWaitMs, "round " + round + ": the text has the focus")
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Delete)
            var text = round === 0 ? "Hello keyboard" : "Second time"
            typeText(text)
            keyClick(Qt.Key_Tab)
            compare(area.text, text)
            verify(!area.activeFocus, "Tab left the text")
            compare(win.activeFocusItem.objectName, "copyText")
            keyClick(Qt.Key_Backtab)
            compare(area.text, text)
            tryCompare(area, "activeFocus", true)
            for (var n = 0; n < 4; ++n) keyClick(Qt.Key_Tab)
            compare(win.activeFocusItem.objectName, "saveText")
            shot("caption_save_focused_" + round)
            keyClick(Qt.Key_Space)
            tryCompare(pop, "visible", false)
            compare(ledManager.infoContent, text)
        }
    }

    // A 30 s clip at 25 frames a second reads "00:00:30" at once, and the one-second least
    // length is 25 frames.
    function test_04_video_length() {
        harness.useFakeVideo(750, 25)
        verify(slotOfType(0) >= 0)
        typeInto(child("field_w"), "140")
        keyClick(Qt.Key_Return)
        tryCompare(ledManager, "rectWidth", 140)
        addKindRow(14, false)
        tryCompare(child("rectClassPopup"), "visible", false)
        tryCompare(ledManager, "rectType", 4)
        tryVerify(function () { return String(child("typePanel").source).indexOf("VideoProperty") >= 0 })
        var p = panel()
        tryVerify(function () { return findChild(p, "selectVideo") !== null }, eventWaitMs, "the video panel")
        harness.answerFileChooser([harness.makePicture("clip.png", 8, 8, "red")])
        click(findChild(p, "selectVideo"))
        harness.answerFileChooser([])
        tryCompare(ledManager, "videoDuration", 750)
        var label = findChild(p, "rangeLabel")
        tryVerify(function () { return label.text.indexOf("00:00:30") >= 0 }, eventWaitMs, label.text)
        verify(label.text.indexOf("00:00:50") < 0, label.text)
        compare(p.minLength, 25)
        shot("video_length")
        harness.useBuiltInVideoReader()
    }

    // An area put over the others: the division offered is declined, and the operator reads
    // at once the overlap a send would refuse.
    function test_05_overlap_said_at_once() {
        verify(slotOfType(0) >= 0)
        var others = ledManager.rectCount > 1
        typeInto(child("field_w"), "320")
        keyClick(Qt.Key_Return)
        tryCompare(ledManager, "rectWidth", 320)
        // the caption, as wide as the screen, covers the areas beside it: said at once
        if (others) {
            tryCompare(win.msgDlg, "opened", true)
            var said = dialogText()
            verify(said.indexOf(qsTranslate("LEDManager", "RectIntersetcts").replace("[Num]", ledManager.programIndex)) >= 0, said)
            verify(said.indexOf(ledManager.areaName(ledManager.rectIndex)) >= 0, said)
            shot("overlap_typed_width")
            closeDialog()
        }
        addKindRow(3, true) // a dial finds no free place
    }
}
