import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// A settings page is made ahead while the window is idle: the menu shows the page made
// ahead (nothing is made at the click), with the screen as it is then, each visit has a page
// of its own, and a page waiting to be shown leaves the screen's settings and the test scan
// alone.
SorvaneTestCase {
    id: test
    name: "SettingAhead"
    when: windowShown

    property var win: null

    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        win.width = 1024
        win.height = 768
        verify(win)
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() { win.destroy() }
    function init() {
        ledManager.screenSettingLock = false
        ledManager.communicationMode = 0
        while (win.stack.depth > 1) win.stack.pop(null, StackView.Immediate)
        wait(0)
        // each case begins with a page made ahead, as the window has after its start
        if (!win.spareSetting && !win.settingIncubator)
            win.makeSpareSetting()
    }
    function child(name, from) {
        var c = findChild(from || win.contentItem, name)
        if (!c) c = findChild(win.contentItem.parent, name)
        verify(c, name)
        return c
    }
    // the page made ahead, once it is ready
    function waitingPage() {
        tryVerify(function () { return win.spareSetting !== null && win.spareSetting !== undefined }, 10000,
                  "a settings page is made ahead")
        return win.spareSetting
    }
    function openSettings() {
        var menu = child("systemMenu", win.contentItem.parent)
        if (!menu.opened) { menu.open(); tryCompare(menu, "opened", true) }
        var row = null
        for (var i = 0; i < menu.model.count && !row; ++i)
            if (menu.model.get(i).type === 0 && menu.model.get(i).cap !== "")
                row = findChild(menu.contentItem, "menuRow" + i)
        verify(row, "the Setting row")
        wait(50)
        mouseClick(row)
        tryCompare(win.stack, "depth", 2)
        tryCompare(win.stack, "busy", false)
        return win.stack.currentItem
    }
    function back() {
        mouseClick(child("backButton", win.stack.currentItem))
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
    }

    function test_the_menu_shows_the_page_made_ahead_with_the_screen_as_it_is() {
        var ahead = waitingPage()
        var made = win.settingPagesMade
        compare(ahead.inUse, false)
        // the screen changes while the page waits
        ledManager.screenWidth = 256
        ledManager.screenHeight = 64
        ledManager.screenHeight = 96
        var page = openSettings()
        compare(page, ahead, "the page made ahead is shown")
        compare(win.settingPagesMade, made, "no page is made at the click")
        compare(page.objectName, "settingPage")
        compare(page.opacity, 1)
        compare(page.width, win.stack.width)
        compare(page.height, win.stack.height)
        compare(child("heightCombo", page).currentText, "96")
        compare(child("widthCombo", page).currentText, "256")
        // the page follows the screen while it is shown
        ledManager.screenHeight = 128
        compare(child("heightCombo", page).currentText, "128")
        back()
        // the next visit has a page of its own, made at the click
        var again = openSettings()
        verify(again !== ahead)
        compare(win.settingPagesMade, made)
        compare(child("heightCombo", again).currentText, "128")
        back()
        verify(win.spareSetting === null)
    }

    // A visit begins as on a new page: what the last visit chose and did not keep is gone,
    // and Back applies the communication mode shown.
    function test_each_visit_begins_anew_and_back_applies() {
        var page = openSettings()
        page.curCommMode = 1
        page.advOpen = true
        back()
        compare(ledManager.communicationMode, 1)
        ledManager.communicationMode = 0
        page = openSettings()
        compare(page.curCommMode, 0)
        compare(page.advOpen, false)
        compare(page.findStarted, false)
        back()
        compare(ledManager.communicationMode, 0)
    }

    // A page waiting to be shown keeps its hands off: a change of scan does not make it write
    // the screen's size, and the controller's request for the test view opens the window's own.
    function test_a_waiting_page_leaves_the_screen_and_the_test_scan_alone() {
        var ahead = waitingPage()
        // a width off the list's rows: a page in use would move it to a row
        ledManager.screenWidth = 250
        var widths = 0
        var counter = function () { widths += 1 }
        ledManager.screenWidthChanged.connect(counter)
        ledManager.screenScanPerWidthChanged()
        ledManager.screenScanPerHeightChanged()
        ledManager.screenWidthChanged.disconnect(counter)
        compare(widths, 0)
        compare(ledManager.screenWidth, 250)
        ledManager.screenWidth = 256
        ledManager.canShowTestView()
        var own = child("menuTestScanPopup", win.contentItem.parent)
        tryCompare(own, "opened", true)
        compare(child("testScanPopup", ahead).opened, false)
        own.close()
        tryCompare(own, "opened", false)
    }

    // Each of the program's signals the page answers finds the waiting page unmoved, and
    // the same signal moves the page once it is shown.
    function test_a_waiting_page_answers_no_signal_data() {
        return [
            { tag: "configuration update progress", popup: "progressPopup",
              fire: function () { ledManager.updateProcess(50) }, after: function () { ledManager.updateProcess(100) } },
            { tag: "test view allowed", popup: "testScanPopup",
              fire: function () { ledManager.canShowTestView() }, after: function () {} },
        ]
    }
    function test_a_waiting_page_answers_no_signal(row) {
        var ahead = waitingPage()
        var own = child("menuTestScanPopup", win.contentItem.parent)
        row.fire()
        wait(0)
        compare(child(row.popup, ahead).opened, false, "the waiting page opens nothing")
        if (own.opened) { own.close(); tryCompare(own, "visible", false) }
        row.after()
        var page = openSettings()
        compare(page, ahead)
        var popup = child(row.popup, page)
        row.fire()
        tryCompare(popup, "opened", true)
        popup.close()
        tryCompare(popup, "visible", false)
        back()
        row.after()
    }
    // a scan reported while the page waits leaves its rows as they are
    function test_a_waiting_page_keeps_its_state() {
        var ahead = waitingPage()
        ledManager.scanStateChanged(true)
        compare(ahead.bScanning, false)
        ledManager.scanStateChanged(false)
    }

    // A window closed while its settings page is being made ahead goes without an error.
    function test_a_window_closed_while_its_page_is_made_ahead() {
        waitingPage()
        var before = harness.engineWarnings().length
        var other = Qt.createComponent("qrc:/MainInterface.qml").createObject(null)
        other.makeSpareSetting()
        verify(other.settingIncubator !== null, "a page is being made")
        other.destroy()
        wait(500)
        compare(harness.engineWarnings().slice(before), [])
    }
}
