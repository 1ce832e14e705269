import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../qml/support"

// The cloud at the real window, driven by clicks and keys against the fake cloud server:
// the program started in cloud mode shows its login whole, with the saved user code; Find
// without the link leads to the login (from the tool bar and from the settings page); a
// server that stops answering is told in the login that opens, not under it.
//
// SORVANE_E2E_SHOTS=<folder> keeps a picture of the window at each step.
SorvaneTestCase {
    id: test
    name: "CloudRoad"

    property var start: null
    property var win: null
    readonly property string shots: harness.environment("SORVANE_E2E_SHOTS")
    property int shotCount: 0

    function trm(key) { return qsTranslate("LEDManager", key) }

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
        // a person clicks what stands still in the window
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
    function shot(name) {
        if (shots === "")
            return
        wait(150)
        var image = harness.grab(overlay())
        verify(image, "grab " + name)
        shotCount += 1
        verify(image.save(shots + "/cloud_" + ("0" + shotCount).slice(-2) + "_" + name + ".png"), name)
    }
    function menuRow(menu, type) {
        for (var i = 0; i < menu.model.count; ++i) {
            var e = menu.model.get(i)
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
    function settingsPage() {
        var page = null
        tryVerify(function () { page = win.stack.currentItem; return page && page.objectName === "settingPage" })
        tryCompare(win.stack, "busy", false)
        waitForRendering(page, 300)
        return page
    }
    function back() {
        clickNamed("btnBack")
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
    }
    function login() { return child("popCloudLogin") }
    function loginField(name) { return child(name, login().contentItem) }
    // The login's whole form lies inside the popup as drawn: the fields, the links and the
    // buttons, each of its own size, none floating outside. The window lays a popup out
    // before its next frame: the form is given the time of a few frames, under load.
    function wholeProblem(popup) {
        var frame = popup.background
        if (frame.width < 300 || frame.height < 200)
            return "the login's size: " + frame.width + " × " + frame.height
        var parts = ["cloudUser", "cloudPassword", "cloudRemember", "cloudServerLink", "popCloudLoginOk",
                     "popCloudLoginCancel"]
        for (var i = 0; i < parts.length; ++i) {
            var part = findChild(popup.contentItem, parts[i])
            if (!part || !part.visible || part.width <= 0 || part.height <= 0)
                return parts[i] + " missing"
            var at = part.mapToItem(frame, 0, 0)
            if (at.x < 0 || at.y < 0 || at.x + part.width > frame.width + 0.5 || at.y + part.height > frame.height + 0.5)
                return parts[i] + " outside the login: " + JSON.stringify(at) + " in " + frame.width + " × " + frame.height
        }
        return ""
    }
    function verifyWhole(popup) {
        var problem = wholeProblem(popup)
        for (var waited = 0; problem !== "" && waited < 5000; waited += 50) {
            wait(50)
            problem = wholeProblem(popup)
        }
        compare(problem, "", "a whole login")
    }
    function cancelLogin() {
        clickNamed("popCloudLoginCancel", login().contentItem)
        tryCompare(login(), "visible", false)
    }
    // A question or message that no step expected fails the step.
    function verifyNoMessage() {
        verify(!win.msgDlg.visible, "an unexpected message: "
               + (win.msgDlg.visible ? findChild(win.msgDlg.contentItem, "dlgMessage").text : ""))
    }

    function initTestCase() {
        var scenario = {
            accounts: [{ code: "u1", password: "pw", id: 4660 }],
            devices: [{ number: 101, text1: "a", text2: "101", text3: "1-16-64-32", online: 1, program: "[1, 2]" },
                      { number: 202, text1: "b", text2: "202", text3: "1-16-64-32", online: 1, program: "[1, 2]" }]
        }
        if (!harness.startFakeCloud(JSON.stringify(scenario)))
            skip("no private network for the fake cloud")
        // the program of the last run was in cloud mode, with a user code saved
        harness.setSetting("CommunicationMode", 3)
        harness.setSetting("CloudServerIP", harness.fakeCloudAddress())
        harness.setSetting("CloudUser", "u1")
        harness.setSetting("CloudSavePwd", 0)
        harness.restartProgram()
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
        compare(ledManager.communicationMode, 3)
    }
    function cleanupTestCase() {
        harness.setCloudAnswerMs(0)
        if (start) start.destroy()
        harness.stopFakeCloud()
    }
    function cleanup() {
        if (qtest_results.failed && win)
            shot("failed")
    }

    // Started in cloud mode: the login is whole at its first showing, the saved user code
    // in its field and the keys in it; opened again, it is the same.
    function test_1_loginWholeAtStart() {
        var popup = login()
        tryCompare(popup, "opened", true)
        waitForRendering(overlay())
        shot("login_at_start")
        verifyWhole(popup)
        compare(findChild(loginField("cloudUser"), "textInput").text, "u1")
        verify(findChild(loginField("cloudUser"), "textInput").activeFocus
               || findChild(loginField("cloudPassword"), "passwordInput").activeFocus,
               "a field of the login has the keys")
        verifyNoMessage()
        cancelLogin()
        // the second time, from the tool bar's Find
        clickNamed("btnFind")
        tryCompare(popup, "opened", true)
        verifyWhole(popup)
        compare(findChild(loginField("cloudUser"), "textInput").text, "u1")
        shot("login_second")
        cancelLogin()
    }

    // Without the link, Find leads to the login and searches nothing: from the tool bar and
    // from the settings page; once logged in there, the account's controllers are listed.
    function test_2_findLeadsToTheLogin() {
        compare(ledManager.cloudStatus, 0)
        clickNamed("btnFind")
        tryCompare(login(), "opened", true)
        verify(!ledManager.searchRunning)
        verify(!child("clientChooser").opened, "the controller list without the link")
        cancelLogin()

        systemMenu(0)
        var page = settingsPage()
        compare(child("commModeCombo", page).currentIndex, 3)
        clickNamed("findButton", page)
        tryCompare(login(), "opened", true)
        verify(!ledManager.searchRunning, "a local search in cloud mode")
        verify(!child("findStatus", page).visible, "a search status in cloud mode")
        shot("find_in_settings")

        // the password typed into the login that Find opened logs in
        click(findChild(loginField("cloudPassword"), "passwordInput"))
        typeText("pw")
        clickNamed("popCloudLoginOk", login().contentItem)
        tryCompare(ledManager, "cloudStatus", 2, eventWaitMs)
        tryCompare(login(), "visible", false)
        var chooser = child("clientChooser")
        tryCompare(chooser, "opened", true)
        tryVerify(function () { return chooser.rowOf("101") >= 0 && chooser.rowOf("202") >= 0 }, eventWaitMs,
                  "the account's controllers listed")
        shot("devices_after_login")
        verifyNoMessage()
        chooser.finish()
        tryCompare(chooser, "visible", false)
        back()
    }

    // A server that stops answering a refresh: the link is dropped, and the login that opens
    // says why (the list keeps its last known states) where the operator reads; nothing
    // waits behind it.
    function test_3_silentServerIsToldInTheLogin() {
        compare(ledManager.cloudStatus, 2)
        clickNamed("btnFind")
        var chooser = child("clientChooser")
        tryCompare(chooser, "opened", true)
        tryVerify(function () { return chooser.rowOf("101") >= 0 }, eventWaitMs)
        tryVerify(function () { return !ledManager.cloudWaiting }, eventWaitMs)
        harness.setCloudAnswerMs(1500)
        verify(harness.faultFakeCloud("stall"))
        clickNamed("clientCloudRefresh", chooser.contentItem)
        tryCompare(ledManager, "cloudStatus", 0, eventWaitMs)
        tryCompare(login(), "opened", true)
        var problem = loginField("cloudLoginProblem")
        tryCompare(problem, "text", trm("TestOLStatus") + " " + trm("Failed") + "\n" + trm("Reason") + ":"
                   + trm("CloudNoAnswerWithin").arg(harness.fakeCloudAddress()).arg("1.5") + "\n"
                   + trm("lastKnownStatesKept"))
        verify(problem.visible)
        verifyWhole(login())
        shot("silent_server_in_login")
        // the message is in the login alone: nothing waits under it, nor comes after it
        tryVerify(function () { return !ledManager.cloudWaiting }, eventWaitMs)
        verifyNoMessage()
        harness.setCloudAnswerMs(0)
        cancelLogin()
        verifyNoMessage()
        if (chooser.opened) chooser.finish()
    }
}
