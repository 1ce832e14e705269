import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../qml/support"

// The cloud at the real window, driven by clicks and keys against the fake cloud server:
// the program started in cloud mode shows its login whole, with the saved user code; Find
// without the link leads to the login (from the tool bar and from the settings page); a
// server that stops answering is told in the login that opens, not under it; the account by
// the keyboard alone (login, password change, registration, each popup twice); a server that
// never answers: the window shows whom it waits for, goes on meanwhile, and says so in time.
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

    // The window's pace: the longest time between two ticks of a 10 ms timer while it runs (a
    // thread kept from its events shows as a long gap).
    Timer {
        id: pace
        interval: 10
        repeat: true
        property real last: 0
        property real worst: 0
        function restart() { last = 0; worst = 0; start() }
        onTriggered: {
            var now = Date.now()
            if (last > 0) worst = Math.max(worst, now - last)
            last = now
        }
    }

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
        harness.setConnectMs(0)
        if (start) start.destroy()
        harness.stopFakeCloud()
    }
    function cleanup() {
        if (qtest_results.failed && win)
            shot("failed")
    }

    // --- the keyboard ------------------------------------------------------------------------
    function focused() { return win.activeFocusItem }
    // The named control the focus is in (the focus may be on its inner input).
    function focusedNamed() {
        for (var p = focused(); p; p = p.parent)
            if (p.objectName !== "" && p.objectName !== "textInput" && p.objectName !== "passwordInput")
                return p
        return null
    }
    // The focus shows where it is: a field's frame, a button's or a box's own focus, a link's ring.
    function focusShown(item) {
        for (var p = item; p; p = p.parent) {
            if (p.typing !== undefined)
                return p.typing && p.border.width >= 2
            if (p.visualFocus !== undefined)
                return p.visualFocus
            var ring = findChild(p, "linkFocusRing")
            if (ring)
                return ring.visible
        }
        return false
    }
    // Tab (or Backtab) until the control named has the focus and shows it (a control that
    // holds the focus without showing it is gone round to, as a person would).
    function tabTo(name, backwards) {
        for (var n = 0; n < 60; ++n) {
            var f = focusedNamed()
            if (f && f.objectName === name && focusShown(focused()))
                return f
            keyClick(backwards ? Qt.Key_Backtab : Qt.Key_Tab)
        }
        fail("Tab never reached " + name + " with its focus in sight")
    }
    // The message the window shows, read and closed with Enter.
    function readMessage(text) {
        tryCompare(win.msgDlg, "opened", true)
        compare(findChild(win.msgDlg.contentItem, "dlgMessage").text, text)
        answerAndWaitClosed(win.msgDlg, function () { keyClick(Qt.Key_Return) })
    }
    function passwordChange(from, to) {
        var chooser = child("clientChooser")
        tabTo("clientCloudPassword")
        keyClick(Qt.Key_Space)
        var popup = child("popCloudPwd")
        tryCompare(popup, "opened", true)
        // it opens on its first field, not on OK
        tryVerify(function () { var f = focusedNamed(); return f && f.objectName === "cloudOldPwd" }, eventWaitMs,
                  "the old password has the focus")
        verify(focusShown(focused()), "the old password shows its focus")
        typeText(from)
        keyClick(Qt.Key_Tab)
        compare(focusedNamed().objectName, "cloudNewPwd")
        typeText(to)
        shot("password_by_keys")
        keyClick(Qt.Key_Return)
        readMessage(trm("ChangePwdSuccess"))
        tryCompare(popup, "visible", false)
        var change = harness.fakeCloudReceived("ModifyPwd")
        compare(change[change.length - 1].old, Qt.md5(from))
        compare(change[change.length - 1].new, Qt.md5(to))
    }

    // The account by the keyboard alone: Find (Tab, Space) opens the login, Tab reaches the
    // password, Enter logs in; the device list's password change, twice; the log out; the
    // registration from the login's link, twice, and the new account logs in.
    function test_4_keyboardAlone() {
        if (!harness.startFakeSms())
            skip("the fake SMS service needs the private network")
        compare(ledManager.cloudStatus, 0)
        win.requestActivate()
        tryVerify(function () { return win.active }, eventWaitMs)
        tabTo("btnFind")
        keyClick(Qt.Key_Space)
        tryCompare(login(), "opened", true)
        tryVerify(function () { var f = focusedNamed(); return f && f.objectName === "cloudUser" }, eventWaitMs)
        compare(findChild(loginField("cloudUser"), "textInput").text, "u1")
        keyClick(Qt.Key_Tab)
        compare(focusedNamed().objectName, "cloudPassword")
        verify(focusShown(focused()), "the password shows its focus")
        typeText("pw")
        shot("login_by_keys")
        keyClick(Qt.Key_Return)
        tryCompare(ledManager, "cloudStatus", 2, eventWaitMs)
        tryCompare(login(), "visible", false)
        var logins = harness.fakeCloudReceived("Login")
        compare(logins[logins.length - 1].digest, Qt.md5("pw"))
        var chooser = child("clientChooser")
        tryCompare(chooser, "opened", true)
        tryVerify(function () { return chooser.rowOf("101") >= 0 }, eventWaitMs)

        passwordChange("pw", "pw2")
        passwordChange("pw2", "pw")

        // the log out brings the login back; its link opens the registration
        tabTo("clientCloudLogout")
        keyClick(Qt.Key_Space)
        tryCompare(ledManager, "cloudStatus", 0, eventWaitMs)
        tryCompare(login(), "opened", true)
        var registration = child("popVerfiCode")
        for (var round = 0; round < 2; ++round) {
            tabTo("cloudRegisterLink")
            keyClick(Qt.Key_Space)
            tryCompare(registration, "opened", true)
            tryVerify(function () { var f = focusedNamed(); return f && f.objectName === "registerCode" }, eventWaitMs)
            if (round === 0) { // the first time it is left by Escape
                keyClick(Qt.Key_Escape)
                tryCompare(registration, "visible", false)
                compare(focusedNamed().objectName, "cloudRegisterLink")
                continue
            }
            typeText("k7")
            keyClick(Qt.Key_Tab); typeText("Kim")
            keyClick(Qt.Key_Tab)
            compare(focusedNamed().objectName, "registerPassword")
            typeText("kpw")
            keyClick(Qt.Key_Tab); typeText("Lee")
            keyClick(Qt.Key_Tab); typeText("13800138000")
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            compare(focusedNamed().objectName, "getVerification")
            var asked = harness.fakeSmsRequests().length
            keyClick(Qt.Key_Space)
            tryCompare(registration, "countdown", 120, eventWaitMs)
            var sent = harness.fakeSmsRequests()
            compare(sent.length, asked + 1)
            // the button rests; the keys are where the texted code goes
            compare(focusedNamed().objectName, "registerVerification")
            verify(focusShown(focused()), "the code's field shows its focus")
            typeText(sent[sent.length - 1].code)
            shot("registration_by_keys")
            keyClick(Qt.Key_Return)
            tryCompare(registration, "visible", false, eventWaitMs)
        }
        var reg = harness.fakeCloudReceived("Register")
        compare(reg[reg.length - 1].code, "k7")
        compare(reg[reg.length - 1].digest, Qt.md5("kpw"))
        // the login the registration was opened from says it once, in its own line (no
        // message over it); then the new account logs in by keys
        tryCompare(findChild(login().contentItem, "cloudLoginProblem"), "text",
                   qsTranslate("PopVerfiCode", "RegisterSuccess"), eventWaitMs)
        verify(!win.msgDlg.visible, "the success is told once")
        compare(findChild(loginField("cloudUser"), "textInput").text, "k7")
        tabTo("cloudPassword", true)
        typeText("kpw")
        keyClick(Qt.Key_Return)
        tryCompare(ledManager, "cloudStatus", 2, eventWaitMs)
        logins = harness.fakeCloudReceived("Login")
        compare(logins[logins.length - 1].code, "k7")
        tryCompare(chooser, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(chooser, "visible", false)
        verifyNoMessage()
        compare(harness.fakeCloudProblems(), [])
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

    // A server that never answers the connection, then one that takes the login and stays
    // silent. The tool bar and the login say whom the window waits for and how long at most;
    // the window goes on meanwhile (its 10 ms timer keeps its pace); each wait ends in time
    // with a failure that names the server, read where the operator looks.
    function test_5_silentServer() {
        ledManager.cloud_Operate(2, "")
        tryCompare(ledManager, "cloudStatus", 0, eventWaitMs)
        tryCompare(login(), "opened", true)
        var unanswered = harness.fakeCloudUnansweredAddress()
        verify(unanswered !== "")
        var address = harness.fakeCloudAddress()
        var waitRow = child("cloudWaiting")
        var waitText = child("cloudWaitingText")
        var loginWait = loginField("cloudLoginWaiting")

        ledManager.cloudServerIP = unanswered
        harness.setConnectMs(1500)
        findChild(loginField("cloudUser"), "textInput").text = "u1"
        tabTo("cloudPassword")
        typeText("pw")
        pace.restart()
        var sent = Date.now()
        keyClick(Qt.Key_Return)
        tryCompare(waitRow, "visible", true)
        // (the seconds left count down)
        verify([trm("cloudConnectingTo").arg(unanswered).arg("2"), trm("cloudConnectingTo").arg(unanswered).arg("1")]
               .indexOf(waitText.text) >= 0, waitText.text)
        compare(loginWait.text, waitText.text)
        verify(loginWait.visible)
        shot("connecting_to_a_silent_server")
        tryCompare(win.msgDlg, "opened", true, 8000)
        var took = Date.now() - sent
        pace.stop()
        verify(took >= 1400 && took < 1500 + 2000, "the connection's failure came after " + took + " ms")
        // (a frame drawn under load may take a while; a thread held by the wait takes 1.5 s)
        verify(pace.worst < 250, "the window stood still for " + pace.worst + " ms")
        shot("silent_connection_told")
        readMessage(trm("CloudConnectFailed") + "\n" + trm("cloudConnectTimedOut").arg(unanswered).arg("1.5"))
        verify(!waitRow.visible)
        verify(login().opened)
        harness.setConnectMs(0)

        ledManager.cloudServerIP = address
        verify(harness.faultFakeCloud("silent"))
        harness.setCloudAnswerMs(1500)
        tabTo("popCloudLoginOk")
        pace.restart()
        sent = Date.now()
        keyClick(Qt.Key_Space)
        tryVerify(function () { return waitText.text.indexOf(trm("Login")) >= 0 }, eventWaitMs, waitText.text)
        verify(waitText.text.indexOf(address) >= 0, waitText.text)
        compare(loginWait.text, waitText.text)
        verify(!loginField("popCloudLoginOk").enabled, "the login rests while it waits")
        shot("waiting_for_a_silent_server")
        var problem = loginField("cloudLoginProblem")
        tryCompare(problem, "text", trm("Login") + " " + trm("Failed") + "\n" + trm("Reason") + ":"
                   + trm("CloudNoAnswerWithin").arg(address).arg("1.5"), 8000)
        took = Date.now() - sent
        pace.stop()
        verify(took < 1500 + 2000, "the login's failure came after " + took + " ms")
        verify(pace.worst < 250, "the window stood still for " + pace.worst + " ms")
        tryVerify(function () { return !waitRow.visible })
        verify(loginField("popCloudLoginOk").enabled)
        verifyWhole(login())
        shot("silent_server_told_in_login")
        verifyNoMessage()
        verify(harness.faultFakeCloud("speak"))
        harness.setCloudAnswerMs(0)
        cancelLogin()
    }

    // A password change the server leaves unanswered, by keys: the link is dropped at the
    // bound, and the login that opens says which request went unanswered; the change's popup
    // does not stay under it, and no message waits behind it.
    function test_6_silentPasswordChange() {
        win.openLoginIfLinkDown()
        tryCompare(login(), "opened", true)
        ledManager.cloudServerIP = harness.fakeCloudAddress()
        tabTo("cloudPassword")
        typeText("pw")
        keyClick(Qt.Key_Return)
        tryCompare(ledManager, "cloudStatus", 2, eventWaitMs)
        var chooser = child("clientChooser")
        tryCompare(chooser, "opened", true)
        tabTo("clientCloudPassword")
        keyClick(Qt.Key_Space)
        var popup = child("popCloudPwd")
        tryCompare(popup, "opened", true)
        typeText("pw")
        keyClick(Qt.Key_Tab)
        typeText("pw9")
        verify(harness.faultFakeCloud("silent"))
        harness.setCloudAnswerMs(1500)
        keyClick(Qt.Key_Return)
        tryCompare(ledManager, "cloudStatus", 0, 8000)
        tryCompare(login(), "opened", true)
        tryCompare(loginField("cloudLoginProblem"), "text", trm("ModifyPwd") + " " + trm("Failed") + "\n"
                   + trm("Reason") + ":" + trm("CloudNoAnswerWithin").arg(harness.fakeCloudAddress()).arg("1.5"))
        verify(!popup.visible, "the password's popup stays under the login")
        verifyWhole(login())
        shot("silent_password_change_in_login")
        verifyNoMessage()
        verify(harness.faultFakeCloud("speak"))
        harness.setCloudAnswerMs(0)
        cancelLogin()
        verifyNoMessage()
        if (chooser.opened) chooser.finish()
    }
}
