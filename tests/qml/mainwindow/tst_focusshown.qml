import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"
// harness: first-run

// The main window shows where the keys are from the first start: the terms scroll by the
// keys and Agree leaves the focus shown on the page, as every later start does; About's four
// links are stops that show their focus; the scan type's gear shows its focus by a frame.
SorvaneTestCase {
    id: test
    name: "FocusShown"
    when: windowShown

    property var win: null

    function makeWindow() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        var w = c.createObject(null)
        verify(w)
        w.width = 1024
        w.height = 768
        w.requestActivate()
        tryVerify(function () { return w.active })
        waitForRendering(w.contentItem)
        return w
    }
    function overlay(w) { return w.contentItem.parent }
    function child(w, name, from) {
        var c = null
        tryVerify(function () {
            c = findChild(from || overlay(w), name)
            return c !== null
        }, eventWaitMs, name)
        return c
    }
    function describe(item) { return item ? (item.objectName || String(item)) : "nothing" }
    // a control has the keys and shows it (not the window itself)
    function focusShown(w) {
        var f = w.activeFocusItem
        return f !== null && f !== w.contentItem && f !== overlay(w) && f.activeFocusOnTab
               && (f.visualFocus === undefined || f.visualFocus)
    }
    // The window the later tests use, started once (the first test has agreed to the terms)
    function agreedWindow() {
        if (!win)
            win = makeWindow()
        verify(!child(win, "welcomePopup").opened)
        return win
    }
    function cleanupTestCase() { if (win) win.destroy() }
    function cleanup() {
        if (win && win.stack.depth > 1)
            win.stack.pop(null)
        if (win)
            tryCompare(win.stack, "busy", false)
    }

    // (named to run first: the tests after it start with the terms agreed to)
    function test_a_first_start_by_keys() {
        var w = makeWindow()
        var pop = child(w, "welcomePopup")
        tryCompare(pop, "opened", true)
        var agree = child(w, "welcomeAgree", pop.contentItem)
        tryCompare(w, "activeFocusItem", agree)
        // the terms scroll from the buttons
        var view = child(w, "welcomeView", pop.contentItem)
        verify(view.contentHeight > view.height, "the terms are longer than their view")
        keyClick(Qt.Key_PageDown)
        verify(view.contentY > 0, "Page Down scrolls the terms")
        keyClick(Qt.Key_Home)
        compare(view.contentY, 0)
        keyClick(Qt.Key_Down)
        verify(view.contentY > 0, "Down scrolls")
        keyClick(Qt.Key_End)
        compare(view.contentY, view.contentHeight - view.height, "End reaches the last line")
        compare(w.activeFocusItem, agree, "the keys stay on Agree")
        keyClick(Qt.Key_Space)
        tryCompare(pop, "visible", false)
        tryVerify(function () { return focusShown(w) }, eventWaitMs,
                  "after Agree a control shows the focus: " + describe(w.activeFocusItem))
        w.destroy()
        wait(0)

        // a later start: no terms, the focus shown at once
        w = makeWindow()
        wait(100)
        verify(!child(w, "welcomePopup").opened)
        tryVerify(function () { return focusShown(w) }, eventWaitMs,
                  "at a later start a control shows the focus: " + describe(w.activeFocusItem))
        w.destroy()
        wait(0)
    }

    // About's links are stops that show their focus; the terms opened from there scroll by the
    // keys and close by their button.
    function test_about_links_by_keys() {
        var w = agreedWindow()
        w.systemMenuClicked(12)
        tryCompare(w.stack, "depth", 2)
        tryCompare(w.stack, "busy", false)
        var page = w.stack.currentItem
        var links = ["downloadLink", "helpLink", "termsLink", "privacyLink"]
        var reached = []
        child(w, "downloadLink", page).nextItemInFocusChain(false).forceActiveFocus(Qt.TabFocusReason)
        for (var n = 0; n < 40 && reached.length < links.length; ++n) {
            keyClick(Qt.Key_Tab)
            var f = w.activeFocusItem
            if (links.indexOf(f.objectName) >= 0 && reached.indexOf(f.objectName) < 0) {
                reached.push(f.objectName)
                verify(findChild(f, "linkFocusRing").visible, f.objectName + " shows its focus")
            }
        }
        compare(reached.sort(), links.slice().sort(), "Tab reaches every link")
        // a low window: the terms run past their view
        w.height = 420
        waitForRendering(w.contentItem)
        child(w, "termsLink", page).forceActiveFocus(Qt.TabFocusReason)
        compare(w.activeFocusItem, child(w, "termsLink", page))
        keyClick(Qt.Key_Return)
        var legal = child(w, "legalPopup")
        tryCompare(legal, "opened", true)
        var view = child(w, "legalView", legal.contentItem)
        tryVerify(function () { return view.contentHeight > view.height })
        keyClick(Qt.Key_PageDown)
        verify(view.contentY > 0, "Page Down scrolls the terms")
        // its Close button has the keys; Escape closes it as Close does
        compare(w.activeFocusItem, child(w, "legalClose", legal.contentItem))
        keyClick(Qt.Key_Escape)
        tryCompare(legal, "visible", false)
        tryCompare(w, "activeFocusItem", child(w, "termsLink", page))
        keyClick(Qt.Key_Return)
        tryCompare(legal, "opened", true)
        keyClick(Qt.Key_Return)
        tryCompare(legal, "visible", false)
        tryCompare(w, "activeFocusItem", child(w, "termsLink", page))
        w.height = 768
    }

    // The gear beside the scan type shows the keys' focus by a frame around it, not only
    // by its small glyph.
    function test_scan_type_gear_frames_its_focus() {
        var w = agreedWindow()
        w.systemMenuClicked(0)
        tryCompare(w.stack, "depth", 2)
        tryCompare(w.stack, "busy", false)
        var gear = child(w, "testModeIcon", w.stack.currentItem)
        gear.parent.visible = true
        gear.enabled = true
        waitForRendering(w.contentItem)
        gear.focus = false
        var plain = harness.grab(gear)
        gear.forceActiveFocus(Qt.TabFocusReason)
        verify(gear.visualFocus)
        waitForRendering(w.contentItem)
        var focused = harness.grab(gear)
        // the edges change: a frame, not the glyph in the middle
        var edge = 0, all = 0
        for (var x = 0; x < plain.width; ++x)
            for (var y of [1, plain.height - 2]) {
                ++all
                if (!Qt.colorEqual(plain.pixel(x, y), focused.pixel(x, y)))
                    ++edge
            }
        verify(edge > all / 2, "the edges change at " + edge + " of " + all + " pixels")
    }
}
