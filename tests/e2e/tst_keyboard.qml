import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../qml/support"
// harness: first-run

// A new user with the keyboard alone, on a small screen (the test runs on an 800 x 600
// virtual X server): the program's start-up document, no mouse at all. Agree to the terms;
// make a 192 x 64 full-colour screen on the settings page; add a caption area (the division
// offered is taken by the arrows); write its text; choose its effect; save the project under
// a name; open the controller list and leave it with Escape. Every step checks that the
// focus stands on a control the operator can see, inside the window.
//
// SORVANE_E2E_SHOTS=<folder> keeps a picture of the window at each step, and one of the
// window as it stood when a step failed.
SorvaneTestCase {
    id: test
    name: "KeyboardOnly"

    property var start: null
    property var win: null
    readonly property string shots: harness.environment("SORVANE_E2E_SHOTS")
    property int shotCount: 0

    function tr(context, key) { return qsTranslate(context, key) }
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
    function shot(name) {
        if (shots === "")
            return
        wait(150)
        var image = harness.grab(overlay())
        verify(image, "grab " + name)
        shotCount += 1
        verify(image.save(shots + "/" + ("0" + shotCount).slice(-2) + "_" + name + ".png"), name)
    }
    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    // --- the focus --------------------------------------------------------------------------
    function focused() { return win.activeFocusItem }
    function seen(item) {
        for (var p = item; p; p = p.parent)
            if (!p.visible || p.opacity === 0)
                return false
        var at = item.mapToItem(null, 0, 0)
        return item.width > 0 && item.height > 0 && at.x >= 0 && at.y >= 0
                && at.x + item.width <= win.width + 1 && at.y + item.height <= win.height + 1
    }
    function within(item, holder) {
        for (var p = item; p; p = p.parent)
            if (p === holder)
                return true
        return false
    }
    // The focus is on a control in sight (a holder of the focus that shows nothing does not count).
    function focusOnControl(what) {
        var f = focused()
        verify(f && f !== win.contentItem && f.activeFocusOnTab !== false, what + ": the focus is on " + f)
        // a control the keys reach is scrolled into sight, which a loaded machine may draw later
        tryVerify(function () { return seen(f) }, 3000, what + ": " + f + " (" + f.objectName + ") is in sight")
        return f
    }
    // Back from a page: once the page has gone, the window gives the keys back to the control
    // that opened it, in its next turn (the view first gives them to the page under it).
    function focusBack(what) {
        tryVerify(function () {
            var f = focused()
            return f && f !== win.contentItem && f.activeFocusOnTab !== false
        }, eventWaitMs, what + ": the keys come back to a control")
        return focusOnControl(what)
    }
    // Tab until a control that pick() accepts has the focus; every stop on the way is a
    // control in sight.
    function tabTo(pick, what, backwards) {
        for (var n = 0; n < 120; ++n) {
            var f = focused()
            if (f && pick(f))
                return f
            keyClick(backwards ? Qt.Key_Backtab : Qt.Key_Tab)
            focusOnControl(what + ", Tab " + n)
        }
        fail("Tab never reached " + what)
    }
    function named(name) { return function (f) { return f.objectName === name } }
    function inside(item) { return function (f) { return within(f, item) } }
    // A list of the keys: its popup opened by Space, the arrows to the entry, Enter.
    // (an entry named by its text is looked up once the list is open: a list that an earlier
    // choice rebuilds may still be rebuilding on a loaded machine)
    function chooseByKeys(combo, index) {
        keyClick(Qt.Key_Space)
        tryCompare(combo.popup, "opened", true)
        // an entry named by its text is looked for again at each key: the list may be built
        // anew meanwhile (the heights after a width)
        var text = typeof index === "string" ? index : ""
        if (text !== "")
            index = combo.find(text)
        verify(index >= 0, "entry in " + combo.objectName)
        for (var n = 0; n < 80 && combo.highlightedIndex !== index; ++n) {
            keyClick(combo.highlightedIndex < index ? Qt.Key_Down : Qt.Key_Up)
            if (text !== "")
                index = combo.find(text)
        }
        compare(combo.highlightedIndex, index)
        keyClick(Qt.Key_Return)
        tryCompare(combo.popup, "visible", false)
        if (text !== "")
            tryCompare(combo, "currentText", text)
    }
    // The last key asks a question: it is waited for and answered Yes with Enter (its
    // default button).
    function answerYes(what) {
        tryVerify(function () { return questions > 0 }, eventWaitMs, "the question " + what)
        tryCompare(win.msgDlg, "opened", true)
        verify(win.msgDlg.showNo, what)
        tryVerify(function () { return within(focused(), win.msgDlg.contentItem) }, eventWaitMs,
                  "the question has the focus")
        questions -= 1
        answerAndWaitClosed(win.msgDlg, function () { keyClick(Qt.Key_Return) })
    }
    // The last key asks no question (the window asks while it handles the key).
    function asksNothing(what) {
        wait(0)
        compare(questions, 0, "a question " + what)
    }
    function menuRowByKeys(menu, type) {
        tryCompare(menu, "opened", true)
        for (var n = 0; n < 40; ++n) {
            var r = menu.model.get(menu.currentIndex)
            if (r && r.type === type && r.cap !== "")
                break
            keyClick(Qt.Key_Down)
        }
        compare(menu.model.get(menu.currentIndex).type, type)
        keyClick(Qt.Key_Return)
        tryCompare(menu, "visible", false)
    }
    function panel() {
        var p = null
        tryVerify(function () { p = child("typePanel").item; return p !== null }, eventWaitMs, "a panel")
        return p
    }

    // --- the pass ---------------------------------------------------------------------------
    // --- questions: each step says whether it asks one ---------------------------------------
    // Every question the window opens is counted as it opens, and taken when it is answered: a
    // key that asks one waits for it (answerYes), a key that asks none finds none open
    // (asksNothing), and one left over at the end of a test function fails it.
    property int questions: 0
    Connections {
        target: test.win ? test.win.msgDlg : null
        ignoreUnknownSignals: true
        function onShowNoChanged() { if (test.win.msgDlg.showNo) test.questions += 1 }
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
        // a window manager gives the new window the keyboard
        win.requestActivate()
        tryVerify(function () { return win.active }, eventWaitMs, "the window takes the keyboard")
        waitForRendering(win.contentItem)
    }
    function cleanup() {
        if (qtest_results.failed && win)
            shot("failed")
        var left = questions
        questions = 0
        compare(left, 0, "a question no step expected")
    }
    function cleanupTestCase() {
        if (start) start.destroy()
    }

    // The window opens inside the screen, title-bar side included.
    function test_01_window_on_screen() {
        var screen = win.Screen
        verify(win.x >= screen.virtualX && win.y >= screen.virtualY, "at " + win.x + "," + win.y)
        verify(win.x + win.width <= screen.virtualX + screen.desktopAvailableWidth, win.x + " + " + win.width)
        verify(win.y + win.height <= screen.virtualY + screen.desktopAvailableHeight, win.y + " + " + win.height)
    }

    // The terms: the focus is on Agree, Tab goes round the two buttons, Enter agrees.
    function test_02_terms() {
        var welcome = child("welcomePopup")
        tryCompare(welcome, "opened", true)
        var agree = child("welcomeAgree", welcome.contentItem)
        tryCompare(win, "activeFocusItem", agree)
        shot("terms")
        keyClick(Qt.Key_Tab)
        compare(focused().objectName, "welcomeOutOfUse")
        keyClick(Qt.Key_Tab)
        compare(focused(), agree)
        keyClick(Qt.Key_Escape)
        verify(welcome.opened, "Escape does not leave the terms unanswered")
        keyClick(Qt.Key_Return)
        tryCompare(welcome, "visible", false)
        compare(harness.quitCount(), 0)
    }

    // After the terms the first Tab reaches the first control of the tool bar.
    function test_03_first_tab() {
        keyClick(Qt.Key_Tab)
        var f = focusOnControl("the first Tab")
        verify(within(f, child("toolBar")), "the first stop is in the tool bar: " + f.objectName)
        shot("first_tab")
    }

    // The screen: the settings page from the gear's menu, its lists by the keys, Escape back.
    function test_04_screen() {
        tabTo(named("btnSettings"), "the gear")
        keyClick(Qt.Key_Space)
        menuRowByKeys(child("systemMenu"), 0)
        var page = null
        tryVerify(function () { page = win.stack.currentItem; return page && page.objectName === "settingPage" })
        tryCompare(win.stack, "busy", false)
        var colour = child("colorCombo", page)
        tabTo(named("colorCombo"), "the colour list")
        chooseByKeys(colour, colour.find(tr("Setting", "AllColor")))
        asksNothing("after the colour")
        var width = child("widthCombo", page)
        tabTo(named("widthCombo"), "the width list")
        chooseByKeys(width, "192")
        asksNothing("after the width")
        tryCompare(ledManager, "screenWidth", 192)
        var height = child("heightCombo", page)
        tabTo(named("heightCombo"), "the height list")
        chooseByKeys(height, "64")
        asksNothing("after the height")
        shot("screen")
        keyClick(Qt.Key_Escape)
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
        compare([ledManager.screenWidth, ledManager.screenHeight, ledManager.colorType], [192, 64, 1])
        focusBack("back from the settings")
    }

    // A caption area from the tool bar's add button; a division offered is taken by the keys.
    function test_05_caption_area() {
        var count = ledManager.rectCount
        tabTo(named("btnAddArea"), "the add-area button")
        keyClick(Qt.Key_Space)
        var kinds = child("rectClassPopup")
        tryCompare(kinds, "opened", true)
        for (var n = 0; n < 20 && kinds.currentIndex !== 0; ++n)
            keyClick(Qt.Key_Up)
        compare(kinds.currentIndex, 0)
        shot("area_kinds")
        keyClick(Qt.Key_Return)
        tryCompare(ledManager, "rectCount", count + 1)
        tryCompare(kinds, "visible", false)
        var split = find("splitPopup", win.stack.currentItem)
        if (split && split.visible) {
            tryCompare(split, "opened", true)
            var grid = child("splitGrid", split.contentItem)
            tryVerify(function () { return grid.activeFocus }, eventWaitMs, "the thumbnails have the keys")
            compare(grid.currentIndex, 0)
            keyClick(Qt.Key_Right)
            shot("divide")
            keyClick(Qt.Key_Return)
            tryCompare(split, "visible", false)
        }
        focusOnControl("after the new area")
        // the new area's tab, chosen by the keys
        var last = -1
        for (var i = 0; i < ledManager.maxRectCount; ++i)
            if (ledManager.hasRect(i)) last = i
        tabTo(named("areaButton" + last), "the new area's tab")
        keyClick(Qt.Key_Space)
        tryCompare(win.stack.currentItem, "curIdx", last)
        tryCompare(ledManager, "rectType", 0)
        shot("caption_area")
    }

    // Its text: Add opens the editor with the focus in its box; Ctrl+Enter saves.
    function test_06_caption_text() {
        var p = panel()
        tabTo(named("addText"), "the caption's Add")
        keyClick(Qt.Key_Return)
        var pop = child("textPopup", p)
        tryCompare(pop, "opened", true)
        var box = child("editArea", pop.contentItem)
        tryCompare(win, "activeFocusItem", box)
        typeText("Keys only")
        shot("caption_text")
        keyClick(Qt.Key_Return, Qt.ControlModifier)
        tryCompare(pop, "visible", false)
        compare(ledManager.infoContent, "Keys only")
        focusOnControl("after the text")
    }

    // Its effect, from the effect list by the keys.
    function test_07_effect() {
        var row = child("effect", child("typePanel"))
        var box = findChild(row, "propertyBox") || row
        tabTo(function (f) { return f === box }, "the effect list")
        chooseByKeys(box, box.find(tr("PanelLists", "Curtain_Left")))
        compare(ledManager.infoShowStyle, 5)
        shot("effect")
    }

    // Saved under a name: the drawer from the tool bar, its Save, the name and Enter.
    function test_08_save() {
        tabTo(named("btnPrograms"), "the programs button")
        keyClick(Qt.Key_Return)
        var drawer = child("drawer")
        tryCompare(drawer, "position", 1)
        tabTo(named("footSave"), "the drawer's Save")
        keyClick(Qt.Key_Space)
        var pop = child("savePopup")
        tryCompare(pop, "opened", true)
        compare(focused().objectName, "saveName")
        typeText("keys")
        shot("save")
        keyClick(Qt.Key_Return)
        tryCompare(pop, "visible", false)
        var folder = ledManager.localSavedPath()
        var file = folder + (folder.charAt(folder.length - 1) === "/" ? "" : "/") + "keys.prjg"
        tryVerify(function () { return harness.readTextFile(file) !== "" }, eventWaitMs, "keys saved")
        verify(harness.readTextFile(file).indexOf("Keys only") >= 0)
        keyClick(Qt.Key_Escape)
        tryCompare(drawer, "position", 0)
        focusOnControl("after the drawer")
    }

    // The controller list from the tool bar's Find, left with Escape: the focus comes back.
    function test_09_controllers() {
        var find = tabTo(named("btnFind"), "Find")
        keyClick(Qt.Key_Return)
        var chooser = child("clientChooser")
        tryCompare(chooser, "opened", true)
        verify(within(focused(), chooser.contentItem), "the list has the focus: " + focused())
        var first = focused()
        keyClick(Qt.Key_Tab)
        verify(within(focused(), chooser.contentItem), "Tab stays in the list")
        shot("controllers")
        keyClick(Qt.Key_Escape)
        tryCompare(chooser, "visible", false)
        compare(focused(), find)
        verify(find.visualFocus, "Find shows the focus again")
        shot("controllers_left")
    }

    // About opened with the mouse is left with Escape, as the keys' way in is.
    function test_10_about_from_the_mouse() {
        var gear = child("btnSettings")
        var menu = child("systemMenu")
        // (a click on a busy machine can come before the window draws again: once more then)
        for (var n = 0; n < 3 && !menu.opened; ++n) {
            waitForRendering(gear)
            mouseClick(gear)
            for (var w = 0; w < 60 && !menu.opened; ++w)
                wait(50)
        }
        tryCompare(menu, "opened", true)
        var row = null
        for (var i = 0; i < menu.model.count; ++i)
            if (menu.model.get(i).type === 12 && menu.model.get(i).cap !== "")
                row = child("menuRow" + i, menu.contentItem)
        waitForRendering(row)
        mouseClick(row)
        tryCompare(win.stack, "depth", 2)
        compare(win.stack.currentItem.objectName, "aboutPage")
        tryCompare(win.stack, "busy", false)
        shot("about")
        keyClick(Qt.Key_Escape)
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
        focusBack("back from About")
    }

    // --- colours, dates, rows and links by the keys ----------------------------------------
    // A second text; the keys choose the first row in the list, Edit changes that row.
    function test_11_caption_row_by_keys() {
        var p = panel()
        var list = child("textList", p)
        var count = list.count
        tabTo(named("addText"), "the caption's Add")
        keyClick(Qt.Key_Return)
        var pop = child("textPopup", p)
        tryCompare(pop, "opened", true)
        typeText("Second")
        keyClick(Qt.Key_Return, Qt.ControlModifier)
        tryCompare(pop, "visible", false)
        tryCompare(list, "count", count + 1)
        var first = list.model.get(0).content
        tabTo(named("textListFrame"), "the caption's rows")
        keyClick(Qt.Key_End)
        keyClick(Qt.Key_Home)
        compare(p.selectedRow, 0, "Home chooses the first row")
        shot("caption_rows")
        tabTo(named("editText"), "the caption's Edit")
        keyClick(Qt.Key_Space)
        tryCompare(pop, "opened", true)
        var box = child("editArea", pop.contentItem)
        tryCompare(win, "activeFocusItem", box)
        compare(box.text, first, "Edit opens the row the keys chose")
        keyClick(Qt.Key_End, Qt.ControlModifier)
        typeText(" first")
        keyClick(Qt.Key_Return, Qt.ControlModifier)
        tryCompare(pop, "visible", false)
        compare(list.model.get(0).content, first + " first")
        compare(list.model.get(list.count - 1).content, "Second")
        focusOnControl("after the row's text")
    }

    // The text colour: its swatch is a stop, Space opens the picker on the colour in use, the
    // arrows and Space take another, Escape gives the keys back to the swatch.
    function test_12_colour_by_keys() {
        var p = panel()
        var swatch = tabTo(named("textColour"), "the text colour")
        verify(findChild(swatch, "swatchFocusRing").visible, "the swatch shows the focus")
        var before = String(ledManager.infoColor)
        keyClick(Qt.Key_Space)
        var picker = child("colorPicker")
        tryCompare(picker, "opened", true)
        tryVerify(function () { return within(focused(), picker.contentItem) }, eventWaitMs, "the picker has the keys")
        var from = focused().entry
        // the next colour on the reading side
        keyClick(Qt.application.layoutDirection === Qt.RightToLeft ? Qt.Key_Left : Qt.Key_Right)
        var to = focused().entry
        verify(to !== from && to.charAt(0) === "#", "the arrow moves to another colour: " + to)
        shot("colour_picker")
        keyClick(Qt.Key_Space)
        tryVerify(function () { return Qt.colorEqual(ledManager.infoColor, to) }, eventWaitMs, "the colour taken")
        verify(!Qt.colorEqual(before, to))
        keyClick(Qt.Key_Escape)
        tryCompare(picker, "visible", false)
        compare(focused(), swatch)
        focusOnControl("after the colour")
    }

    // A timer area; its target date by the keys: the picker opens on the date the timer has,
    // the arrows move the day, Enter takes it.
    function test_13_timer_date_by_keys() {
        var count = ledManager.rectCount
        tabTo(named("btnAddArea"), "the add-area button")
        keyClick(Qt.Key_Space)
        menuRowByKeys(child("rectClassPopup"), 5)
        tryCompare(ledManager, "rectCount", count + 1)
        var split = find("splitPopup", win.stack.currentItem)
        if (split && split.visible) {
            tryCompare(split, "opened", true)
            keyClick(Qt.Key_Return)
            tryCompare(split, "visible", false)
        }
        var last = -1
        for (var i = 0; i < ledManager.maxRectCount; ++i)
            if (ledManager.hasRect(i)) last = i
        tabTo(named("areaButton" + last), "the timer's tab")
        keyClick(Qt.Key_Space)
        tryCompare(ledManager, "rectType", 5)
        var p = panel()
        var before = ledManager.timerTargetDate
        var parts = before.split("-").map(Number)
        var opener = tabTo(named("targetDate"), "the target date")
        keyClick(Qt.Key_Space)
        var popup = child("datePopup", p)
        tryCompare(popup, "opened", true)
        var picker = child("datePicker", p)
        compare([picker.showYear, picker.showMonth, picker.showDay], parts, "the picker opens on the target")
        tryCompare(win, "activeFocusItem", child("dateGrid", picker))
        keyClick(Qt.Key_Down)
        shot("timer_date")
        keyClick(Qt.Key_Return)
        tryCompare(popup, "visible", false)
        var next = new Date(Date.UTC(parts[0], parts[1] - 1, parts[2] + 7))
        var want = next.getUTCFullYear() + "-" + ("0" + (next.getUTCMonth() + 1)).slice(-2) + "-"
                   + ("0" + next.getUTCDate()).slice(-2)
        compare(ledManager.timerTargetDate, want)
        compare(focused(), opener)
        focusOnControl("after the date")
    }

    // About by the keys: its terms link is a stop, Enter opens the terms, which Page Down
    // scrolls and their Close button leaves; Escape leaves About.
    function test_14_about_link_by_keys() {
        tabTo(named("btnSettings"), "the gear")
        keyClick(Qt.Key_Space)
        menuRowByKeys(child("systemMenu"), 12)
        tryCompare(win.stack, "depth", 2)
        tryCompare(win.stack, "busy", false)
        var link = tabTo(named("termsLink"), "the terms link")
        verify(findChild(link, "linkFocusRing").visible, "the link shows the focus")
        keyClick(Qt.Key_Return)
        var legal = child("legalPopup")
        tryCompare(legal, "opened", true)
        var view = child("legalView", legal.contentItem)
        shot("about_terms")
        if (view.contentHeight > view.height) {
            keyClick(Qt.Key_PageDown)
            verify(view.contentY > 0, "Page Down scrolls the terms")
        }
        // the agreement's Close button has the keys
        compare(focused().objectName, "legalClose")
        keyClick(Qt.Key_Return)
        tryCompare(legal, "visible", false)
        compare(focused(), link)
        keyClick(Qt.Key_Escape)
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
        focusBack("back from About")
    }
}
