import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"
import "qrc:/MainWindow.js" as Win

// The main window from the keyboard and for the eye: every stop of the first page is reached
// by Tab and shows its focus at 3 : 1 or more against what was there; the popups take the
// keys when they open, keep Tab inside, answer Enter and Escape and give the focus back;
// texts in the inputs read at 4.5 : 1; disabled lists look disabled; on an 800 x 600 window
// every popup fits (the language list scrolls).
SorvaneTestCase {
    id: test
    name: "Keyboard"

    property var win: null

    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        win.width = 1024
        win.height = 768
        ledManager.communicationMode = 0
        ledManager.mainViewEdition = 2
        if (ledManager.rectCount === 0)
            ledManager.addRect(0, -1)
        win.requestActivate()
        tryVerify(function () { return win.active })
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() { win.destroy() }
    function cleanup() {
        for (var n = 0; n < 5 && win.msgDlg.opened; ++n)
            win.msgDlg.close()
        // (popped with its transition: an immediate pop leaves the first page where the push
        // had moved it)
        if (win.stack.depth > 1)
            win.stack.pop(null)
        tryCompare(win.stack, "busy", false)
        win.width = 1024
        win.height = 768
    }

    function overlay() { return win.contentItem.parent }
    function child(name, from) {
        var c = null
        tryVerify(function () {
            c = findChild(from || overlay(), name) || findChild(win.contentItem, name)
                || (from ? null : findChild(page(), name))
            return c !== null
        }, eventWaitMs, name)
        return c
    }
    function page() { return win.stack.currentItem }
    function within(item, holder) {
        for (var p = item; p; p = p.parent)
            if (p === holder)
                return true
        return false
    }
    function shown(item) {
        for (var p = item; p; p = p.parent)
            if (!p.visible)
                return false
        return true
    }

    function describe(item) { return (item.objectName || String(item)) + (item.parent ? " in " + (item.parent.objectName || item.parent) : "") }

    // --- stops ------------------------------------------------------------------------------
    // The first page, caption area chosen: Tab goes round every control, tools and tabs
    // included, and every stop shows its focus at 3 : 1 or more.
    function test_every_stop_reached_and_shown() {
        ledManager.setShowRectIndex(0)
        page().selectArea(0)
        tryCompare(child("pages", page()), "currentIndex", 1)
        waitForRendering(win.contentItem)
        var first = child("btnPrograms")
        first.forceActiveFocus(Qt.TabFocusReason)
        var stops = [first]
        for (var n = 0; n < 200; ++n) {
            keyClick(Qt.Key_Tab)
            var f = win.activeFocusItem
            verify(f, "Tab " + n + " reached a control")
            if (f === first)
                break
            verify(stops.indexOf(f) < 0, "Tab " + n + " came back to " + describe(f) + " before the first stop")
            stops.push(f)
        }
        compare(win.activeFocusItem, first, "Tab goes round the page")
        var names = stops.map(function (s) { return s.objectName })
        var needed = ["btnPrograms", "btnAddArea", "btnFind", "btnReadBack", "btnSettings", "tool_zoomActual",
                      "tool_zoomIn", "tool_zoomOut", "tool_split", "tool_expandAll", "tool_expandRight",
                      "programButton", "areaButton0"]
        var missing = needed.filter(function (name) { return names.indexOf(name) < 0 })
        var fields = ["field_x", "field_y", "field_w", "field_h"]
        for (var k = 0; k < fields.length; ++k)
            if (!stops.some(function (s) { return within(s, child(fields[k])) }))
                missing.push(fields[k])

        var weak = []
        for (var j = 0; j < stops.length; ++j) {
            var s = stops[j]
            verify(shown(s) && s.width > 0, describe(s) + " is in sight")
            // (a field's frame: its own test, the cursor alone would pass here)
            var r = focusContrast(s)
            if (r < 3)
                weak.push(describe(s) + " " + r.toFixed(2))
        }
        compare(weak.join("; "), "", "stops whose focus shows under 3 : 1")
        compare(missing.join(", "), "", "controls Tab never reaches")
    }

    // A control the keys reach is in sight where the layout puts it, when the layout moves
    // it in the frame the keys reached it in (a row of controls that wraps anew).
    function test_focus_shown_where_the_layout_puts_it() {
        var holder = createTemporaryQmlObject(
                    "import QtQuick 2.15; import QtQuick.Controls 2.15\n"
                    + "Flickable { anchors.fill: parent; clip: true; contentHeight: column.height\n"
                    + "  property alias spacer: spacer; property alias target: target\n"
                    + "  Column { id: column; width: parent.width\n"
                    + "    Rectangle { id: spacer; width: 10; height: 20 }\n"
                    + "    Button { id: target; objectName: 'movedTarget'; text: 'T' } } }", page())
        waitForRendering(holder)
        // the column places the button anew only when it lays out, after the keys came
        holder.spacer.height = 3 * holder.height
        holder.target.forceActiveFocus(Qt.TabFocusReason)
        tryCompare(holder.target, "y", holder.spacer.height, eventWaitMs, "the column lays the button out")
        tryVerify(function () {
            var at = holder.target.mapToItem(holder, 0, 0)
            return at.y >= 0 && at.y + holder.target.height <= holder.height + 1
        }, 3000, "the button is in sight")
    }

    // The Program tab opens the program page from the keyboard.
    function test_program_tab_by_keys() {
        page().selectArea(0)
        tryCompare(child("pages", page()), "currentIndex", 1)
        child("programButton").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        tryCompare(child("pages", page()), "currentIndex", 0)
        child("areaButton0").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryCompare(child("pages", page()), "currentIndex", 1)
    }

    // The fields after the rotation show the focus on their frame (the cursor alone is not seen).
    function test_geometry_fields_frame_their_focus() {
        page().selectArea(0)
        tryCompare(child("pages", page()), "currentIndex", 1)
        var names = ["field_x", "field_y", "field_w", "field_h"]
        for (var i = 0; i < names.length; ++i) {
            var field = child(names[i])
            var input = child("textInput", field)
            input.focus = false
            harness.grab(field)
            var plain = harness.grab(field)
            input.forceActiveFocus(Qt.TabFocusReason)
            var focused = harness.grab(field)
            // the frame: the pixels a step inside the field's edge, away from the cursor
            var best = 1
            for (var x = 2; x < plain.width - 2; ++x)
                best = Math.max(best, ratio(plain.pixel(x, 1), focused.pixel(x, 1)))
            verify(best >= 3, names[i] + ": the frame changes at " + best.toFixed(2) + " : 1")
        }
    }

    // The colours the focus is drawn in, against the faces they are drawn on.
    function test_theme_focus_and_text_contrast_data() {
        return [
            { tag: "focus on a field", a: Theme.focusRing, b: Theme.field, min: 3 },
            { tag: "focus on a panel", a: Theme.focusRing, b: Theme.panel, min: 3 },
            { tag: "focus on the window", a: Theme.focusRing, b: Theme.window, min: 3 },
            { tag: "focus on a chosen tab", a: Theme.focusRing, b: Theme.selectedFace, min: 3 },
            { tag: "focus on the tool bar", a: Theme.toolBarFocusRing, b: Theme.toolBar, min: 3 },
            { tag: "text in a field", a: Theme.controlText, b: Theme.controlBackground, min: 4.5 },
            { tag: "selected text", a: Theme.selectedText, b: Theme.focusRing, min: 4.5 },
            { tag: "list row under the keys", a: Theme.selectedText, b: Theme.listHighlight, min: 4.5 }
        ]
    }
    function test_theme_focus_and_text_contrast(d) {
        verify(ratio(d.a, d.b) >= d.min, d.tag + ": " + ratio(d.a, d.b).toFixed(2))
    }

    // --- popups -----------------------------------------------------------------------------
    // Opens a popup the way its control does, with that control holding the focus.
    function openPopup(tag) {
        var opener, popup
        switch (tag) {
        case "language":
            opener = child("btnSettings")
            opener.forceActiveFocus(Qt.TabFocusReason)
            win.systemMenuClicked(10)
            popup = child("languagePopup")
            break
        case "test scan":
            opener = child("btnSettings")
            opener.forceActiveFocus(Qt.TabFocusReason)
            popup = child("menuTestScanPopup")
            popup.open()
            break
        case "controller chooser":
            opener = child("btnFind")
            opener.forceActiveFocus(Qt.TabFocusReason)
            win.showControllerChooser(-1)
            popup = child("clientChooser")
            break
        case "divide the screen":
            opener = child("tool_split")
            opener.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            popup = child("splitPopup")
            break
        case "caption text":
            page().selectArea(0)
            opener = child("editText", child("typePanel"))
            opener.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            popup = child("textPopup", child("typePanel"))
            break
        case "save":
            opener = child("btnPrograms")
            opener.forceActiveFocus(Qt.TabFocusReason)
            popup = child("savePopup")
            popup.openFresh()
            break
        }
        tryCompare(popup, "opened", true)
        return { opener: opener, popup: popup }
    }
    function test_popups_keep_the_keys_data() {
        return [
            { tag: "language", first: "language2" },
            { tag: "test scan", first: "testScanPrev" },
            { tag: "controller chooser", first: "" },
            { tag: "divide the screen", first: "" },
            { tag: "caption text", first: "editArea" },
            { tag: "save", first: "saveName" }
        ]
    }
    // Every popup takes the keys when it opens (its first control, or the one it names),
    // keeps Tab and Backtab among its own controls, closes on Escape and gives the focus back
    // to the control that opened it.
    function test_popups_keep_the_keys(d) {
        ledManager.languageIndex = 2
        var o = openPopup(d.tag)
        var popup = o.popup
        var f = win.activeFocusItem
        tryVerify(function () { f = win.activeFocusItem; return f && within(f, popup.contentItem) },
                  eventWaitMs, "the popup has the keys: " + f)
        if (d.first !== "")
            compare(f.objectName, d.first)
        verify(f.activeFocusOnTab || f.objectName === "editArea" || within(f, child("splitGrid", popup.contentItem)),
               "a control has the keys: " + describe(f))
        for (var n = 0; n < 12; ++n) {
            keyClick(n % 3 === 2 ? Qt.Key_Backtab : Qt.Key_Tab)
            verify(within(win.activeFocusItem, popup.contentItem),
                   "Tab " + n + " stays in the popup: " + describe(win.activeFocusItem))
        }
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
        tryCompare(win, "activeFocusItem", o.opener)
    }

    // A popup opened while the drawer still slides out keeps the keys when the drawer ends
    // closing; the drawer gives them back to its button only from itself or from nowhere.
    function test_drawer_gives_back_only_its_own_keys() {
        var button = child("btnPrograms")
        var drawer = child("drawer")
        for (var round = 0; round < 2; ++round) {
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryCompare(drawer, "position", 1)
            child("footSave", drawer.contentItem).forceActiveFocus(Qt.TabFocusReason)
            drawer.close()
            if (round === 1) {
                // closed from inside: the button has them again
                tryCompare(drawer, "visible", false)
                tryCompare(win, "activeFocusItem", button)
                break
            }
            var find = child("btnFind")
            find.forceActiveFocus(Qt.TabFocusReason)
            win.showControllerChooser(-1)
            var chooser = child("clientChooser")
            tryCompare(chooser, "opened", true)
            tryCompare(drawer, "visible", false)
            var kept = within(win.activeFocusItem, chooser.contentItem)
            var holder = describe(win.activeFocusItem)
            if (!kept)
                chooser.close()
            verify(kept, "the controller list keeps the keys: " + holder)
            keyClick(Qt.Key_Escape)
            tryCompare(chooser, "visible", false)
            tryCompare(win, "activeFocusItem", find)
        }
    }

    // Enter confirms: the language moved by the arrows is taken, the name typed is saved.
    function test_enter_confirms() {
        ledManager.languageIndex = 2
        var o = openPopup("language")
        tryCompare(win.activeFocusItem, "objectName", "language2")
        keyClick(Qt.Key_Down)
        compare(o.popup.chosen, 3)
        keyClick(Qt.Key_Return)
        tryCompare(o.popup, "visible", false)
        compare(ledManager.languageIndex, 3)
        ledManager.languageIndex = 2

        o = openPopup("save")
        tryCompare(win.activeFocusItem, "objectName", "saveName")
        keyClick(Qt.Key_K)
        keyClick(Qt.Key_B)
        keyClick(Qt.Key_Return)
        tryCompare(o.popup, "visible", false)
        var folder = ledManager.localSavedPath()
        verify(harness.readTextFile(folder + (folder.charAt(folder.length - 1) === "/" ? "" : "/") + "kb.prjg") !== "")
    }

    // The caption's Edit: the focus in the box, its text written light on the fields' dark face
    // and readable at 4.5 : 1; Ctrl+Enter saves what was typed after it.
    function test_caption_text_by_keys() {
        var o = openPopup("caption text")
        var box = child("editArea", o.popup.contentItem)
        tryCompare(win, "activeFocusItem", box)
        verify(ratio(box.color, box.background.color) >= 4.5,
               "text " + box.color + " on " + box.background.color + ": " + ratio(box.color, box.background.color).toFixed(2))
        var before = box.text
        keyClick(Qt.Key_X)
        keyClick(Qt.Key_Return, Qt.ControlModifier)
        tryCompare(o.popup, "visible", false)
        compare(ledManager.infoContent, before + "x")
        compare(win.activeFocusItem, o.opener)
    }

    // About opened with the mouse is left with Escape, as when opened by the keys.
    function test_about_from_the_mouse_left_with_escape() {
        mouseClick(child("btnSettings"))
        var menu = child("systemMenu")
        tryCompare(menu, "opened", true)
        var row = -1
        for (var i = 0; i < menu.model.count; ++i)
            if (menu.model.get(i).type === 12 && menu.model.get(i).cap !== "") row = i
        var item = child("menuRow" + row, menu.contentItem)
        wait(50)
        mouseClick(item)
        tryCompare(win.stack, "depth", 2)
        compare(page().objectName, "aboutPage")
        tryCompare(win.stack, "busy", false)
        keyClick(Qt.Key_Escape)
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
    }

    // Disabled lists look disabled: their value is drawn in the disabled colour, as the
    // disabled buttons' labels are.
    function test_disabled_lists_look_disabled() {
        win.systemMenuClicked(0)
        tryCompare(win.stack, "depth", 2)
        tryCompare(win.stack, "busy", false)
        var names = ["colorCombo", "cardCombo", "widthCombo", "heightCombo"]
        for (var i = 0; i < names.length; ++i) {
            var box = child(names[i], page())
            box.enabled = true
            // (a copy: a colour read from a property follows it)
            var enabledColour = String(box.contentItem.color)
            box.enabled = false
            verify(Qt.colorEqual(box.contentItem.color, Theme.controlDisabledText),
                   names[i] + " disabled shows " + box.contentItem.color)
            verify(!Qt.colorEqual(enabledColour, box.contentItem.color), names[i])
            box.enabled = true
            verify(Qt.colorEqual(box.contentItem.color, enabledColour), names[i] + " enabled again")
        }
    }

    // At 800 x 600 every popup of the window fits in it (the language list scrolls, with the
    // wheel too); OK and Cancel stay in sight.
    function test_small_window_popups_fit_data() {
        return [
            { tag: "language" }, { tag: "test scan" }, { tag: "controller chooser" }, { tag: "save" }
        ]
    }
    function test_small_window_popups_fit(d) {
        win.width = 800
        win.height = 600
        waitForRendering(win.contentItem)
        var o = openPopup(d.tag)
        var p = o.popup
        waitForRendering(p.contentItem)
        verify(p.x >= 0 && p.y >= 0 && p.x + p.width <= win.width && p.y + p.height <= win.height,
               d.tag + " at " + p.x + "," + p.y + " " + p.width + " x " + p.height)
        var ok = findChild(p.contentItem, p.objectName + "Ok")
        if (ok) {
            var at = ok.mapToItem(null, 0, 0)
            verify(at.y + ok.height <= win.height, "OK in sight")
        }
        if (d.tag === "language") {
            var scroller = child("languagePopupScroller", p.contentItem)
            verify(scroller.interactive, "the list scrolls")
            var y = scroller.contentY
            mouseWheel(scroller, scroller.width / 2, scroller.height / 2, 0, -240)
            tryVerify(function () { return scroller.contentY > y }, eventWaitMs, "the wheel scrolls the list")
            // the last language reached by the keys comes into sight
            child("language0", p.contentItem).forceActiveFocus(Qt.TabFocusReason)
            for (var n = 0; n < 13; ++n)
                keyClick(Qt.Key_Down)
            var last = child("language13", p.contentItem)
            compare(win.activeFocusItem, last)
            var top = last.mapToItem(scroller, 0, 0).y
            verify(top >= 0 && top + last.height <= scroller.height + 1, "the last language in sight at " + top)
        }
        keyClick(Qt.Key_Escape)
        tryCompare(p, "visible", false)
        ledManager.languageIndex = 2
    }

    // The window opens within the available screen, at its own size where that fits.
    function test_window_placement_data() {
        return [
            { tag: "large screen", aw: 1920, ah: 1040, w: 1024, h: 768, move: false },
            { tag: "800 x 600", aw: 800, ah: 600, w: 784, h: 552, move: true },
            { tag: "1024 x 768", aw: 1024, ah: 738, w: 1008, h: 690, move: true }
        ]
    }
    function test_window_placement(d) {
        var p = Win.windowPlacement(1024, 768, 0, 30, d.aw, d.ah)
        compare([p.width, p.height, p.move], [d.w, d.h, d.move])
        if (p.move) {
            verify(p.x >= 0 && p.x + p.width <= d.aw, "x " + p.x)
            // the title bar above the content stays on the screen
            verify(p.y - 40 >= 30 && p.y + p.height + 8 <= 30 + d.ah, "y " + p.y)
        }
    }
}
