import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// In Arabic and Uyghur the parts of the window that open apart from its pages keep to the
// reading side too: the selection assistant's Back stands on the right, the language
// popup's title and names and the test scan's title and scan number read from the right,
// the settings' values start on the right, a switch that is on has its knob on the left, and
// the editor's tabs and area page stay in the window when it narrows (as it does at start,
// fitting the screen), and the drawer of programs comes in from the right, where its button is.
SorvaneTestCase {
    id: test
    name: "ReadingSide"

    property var win: null

    function initTestCase() {
        win = Qt.createComponent("qrc:/MainInterface.qml").createObject(null)
        verify(win)
        win.width = 1024
        win.height = 768
        ledManager.communicationMode = 0
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() {
        ledManager.languageIndex = 2
        win.destroy()
    }
    function cleanup() {
        if (win.stack.depth > 1)
            win.stack.pop(null)
        tryCompare(win.stack, "busy", false)
    }

    function overlay() { return win.contentItem.parent }
    function child(name, from) {
        var c = null
        tryVerify(function () {
            c = findChild(from || overlay(), name) || findChild(win.contentItem, name)
            return c !== null
        }, eventWaitMs, name)
        return c
    }
    function left(item) { return item.mapToItem(null, 0, 0).x }
    function right(item) { return item.mapToItem(null, item.width, 0).x }
    // A text keeps to the right of its box: aligned there, and drawn up to its right edge.
    function onTheRight(text, box, what) {
        compare(text.effectiveHorizontalAlignment, Text.AlignRight, what + " aligned")
        verify(Math.abs(right(text) - right(box)) <= 2, what + " ends at " + right(text) + ", its box at " + right(box))
    }

    function languages() { return [ { tag: "Arabic", language: 0 }, { tag: "Uyghur", language: 10 } ] }
    function inLanguage(d) {
        if (ledManager.languageIndex !== d.language)
            ledManager.languageIndex = d.language
        compare(Qt.application.layoutDirection, Qt.RightToLeft)
        waitForRendering(win.contentItem)
    }

    // The selection assistant: Back on the right of its header, the other buttons left of it.
    function test_assistant_header_data() { return languages() }
    function test_assistant_header(d) {
        inLanguage(d)
        win.systemMenuClicked(15)
        var back = child("closeButton")
        var update = child("updateButton")
        tryVerify(function () { return back.visible && back.width > 0 })
        waitForRendering(back)
        var ok = left(back) > left(update) && right(back) > win.width * 0.8
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !back.visible }, eventWaitMs, "Escape leaves the assistant")
        verify(ok, "Back at " + left(back) + ", Update at " + left(update))
    }

    // The drawer of programs comes in from the side of its button, the right one: it stands
    // at the window's right edge while it opens and once open, and Escape sends it back there.
    function test_drawer_from_its_button_data() { return languages() }
    function test_drawer_from_its_button(d) {
        inLanguage(d)
        var button = child("btnPrograms")
        verify(left(button) > win.width / 2, "the button on the right")
        mouseClick(button)
        var drawer = win.drawer
        var seen = []
        tryVerify(function () {
            if (drawer.visible && drawer.position > 0)
                seen.push(drawer.x + drawer.width)
            return drawer.opened
        })
        waitForRendering(drawer.contentItem)
        var edge = drawer.x + drawer.width
        keyClick(Qt.Key_Escape)
        tryCompare(drawer, "visible", false)
        compare(edge, win.width, "open at the right edge")
        verify(seen.every(function (e) { return e >= win.width }), "coming in from the right: " + seen.join(", "))
    }

    // The language popup: its title and every name from the right.
    function test_language_popup_data() { return languages() }
    function test_language_popup(d) {
        inLanguage(d)
        win.systemMenuClicked(10)
        var languages = child("languagePopup")
        tryCompare(languages, "opened", true)
        var problems = []
        var title = findChild(languages.contentItem, "languagePopupTitle")
        if (!title || title.effectiveHorizontalAlignment !== Text.AlignRight
                || right(title) < right(child("language0", languages.contentItem)) - 2)
            problems.push("title")
        for (var i = 0; i < 14; ++i) {
            var b = child("language" + i, languages.contentItem)
            if (b.contentItem.effectiveHorizontalAlignment !== Text.AlignRight || b.indicator.x < b.width / 2)
                problems.push("language " + i)
        }
        languages.close()
        tryCompare(languages, "visible", false)
        compare(problems.join(", "), "", "left-aligned")
    }

    // The cloud login: the fields, "Remember password" and the links keep to the right edge.
    function test_cloud_login_data() { return languages() }
    function test_cloud_login(d) {
        inLanguage(d)
        var login = win.popCloudLogin
        login.open()
        tryCompare(login, "opened", true)
        var user = child("cloudUser", login.contentItem)
        waitForRendering(login.contentItem)
        var problems = []
        for (var name of ["cloudRemember", "cloudRegisterLink", "cloudServerLink"]) {
            var item = child(name, login.contentItem)
            if (Math.abs(right(item) - right(user)) > 2)
                problems.push(name + " ends at " + right(item) + ", the field at " + right(user))
        }
        login.close()
        tryCompare(login, "visible", false)
        compare(problems.join(", "), "", "off the reading side")
    }

    // The test scan: its title and the scan number.
    function test_test_scan_data() { return languages() }
    function test_test_scan(d) {
        inLanguage(d)
        var scan = child("menuTestScanPopup")
        scan.open()
        tryCompare(scan, "opened", true)
        var number = child("testScanCurrent", scan.contentItem)
        var prev = child("testScanPrev", scan.contentItem)
        waitForRendering(number)
        var title = findChild(scan.contentItem, "menuTestScanPopupTitle")
        var problems = []
        if (!title || title.effectiveHorizontalAlignment !== Text.AlignRight)
            problems.push("title")
        if (number.effectiveHorizontalAlignment !== Text.AlignRight
                || Math.abs(right(number) - right(number.parent)) > 2)
            problems.push("scan number at " + right(number) + " of " + right(number.parent))
        scan.close()
        tryCompare(scan, "visible", false)
        compare(problems.join(", "), "", "left-aligned")
    }

    // The settings: the values of the lists from the right.
    function test_settings_values_data() { return languages() }
    function test_settings_values(d) {
        inLanguage(d)
        win.systemMenuClicked(0)
        tryCompare(win.stack, "busy", false)
        var page = win.stack.currentItem
        compare(page.objectName, "settingPage")
        page.advOpen = true
        var names = ["widthCombo", "heightCombo", "colorOrderCombo"]
        var left = []
        for (var k = 0; k < names.length; ++k) {
            var combo = child(names[k], page)
            tryVerify(function () { return combo.visible })
            if (combo.contentItem.effectiveHorizontalAlignment !== Text.AlignRight)
                left.push(names[k])
        }
        compare(left.join(", "), "", "values from the left")
    }

    // A switch that is on has its knob on the left, off on the right.
    function test_switch_knob_data() { return languages() }
    function test_switch_knob(d) {
        inLanguage(d)
        win.systemMenuClicked(0)
        tryCompare(win.stack, "busy", false)
        var sw = child("lockSwitch", win.stack.currentItem)
        var knob = child("switchKnob", sw)
        var was = sw.checked
        sw.checked = true
        var on = knob.x
        sw.checked = false
        var off = knob.x
        sw.checked = was
        verify(on < off, "on at " + on + ", off at " + off)
    }

    // A window made while the program reads from the right, narrowed before its first frame
    // (to fit the screen, as at start): the area page follows it, with all of the caption
    // panel's buttons inside the window and clear of the page's scroll bar, and the tabs
    // start at its right edge.
    function test_editor_made_narrower_data() { return languages() }
    function test_editor_made_narrower(d) {
        inLanguage(d)
        var made = Qt.createComponent("qrc:/MainInterface.qml").createObject(null, { width: 1024, height: 768 })
        verify(made)
        made.width = 1008
        waitForRendering(made.contentItem)
        var add = null, list = null, programTab = null
        tryVerify(function () {
            add = findChild(made.contentItem, "addText")
            list = findChild(made.contentItem, "textListFrame")
            programTab = findChild(made.contentItem, "programButton")
            return add && list && programTab && add.visible && list.visible
        }, eventWaitMs, "the caption panel")
        waitForRendering(made.contentItem)
        var problems = []
        if (left(add) < 0)
            problems.push("Add from " + left(add))
        if (right(list) > made.width)
            problems.push("the texts' list up to " + right(list))
        if (right(programTab) < made.width - 2)
            problems.push("the first tab ends at " + right(programTab))
        var bar = findChild(made.contentItem, "areaScrollBar")
        if (!bar || right(bar) > left(add))
            problems.push("the scroll bar over the buttons")
        made.destroy()
        compare(problems.join(", "), "", "outside the window of 1008")
    }
}
