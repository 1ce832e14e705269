import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The main window's cloud side against the real LEDManager and the fake cloud server: the
// account entry of the system menu and what the window shows of the server's answers.
SorvaneTestCase {
    id: test
    name: "CloudWindow"
    // no "when: windowShown": a change of language re-evaluates every binding, the running case's too

    property var win: null
    property string program: ""

    function tr(key) { return qsTranslate("MainInterface", key) }
    function trm(key) { return qsTranslate("LEDManager", key) }
    function initTestCase() {
        // a screen document the program itself wrote, as a device would hand it back
        ledManager.saveProject()
        var file = ledManager.localSavedPath() + "/default.prjg"
        var groups = JSON.parse(harness.readTextFile(file))
        program = JSON.stringify(groups[0].screens[groups[0].curIndex])
        verify(program.indexOf("Screen") > 0)
        var scenario = {
            accounts: [{ code: "u1", password: "pw", id: 4660 }],
            devices: [{ number: 101, text1: "a", text2: "101", text3: "1-16-64-32", cardCode: 37,
                        version: [18, 5], online: 1, program: program },
                      { number: 202, text1: "b", text2: "202", text3: "1-16-64-32", online: 1, program: "[1, 2]" }]
        }
        if (!harness.startFakeCloud(JSON.stringify(scenario)))
            skip("no private network for the fake cloud")
        harness.setSetting("CloudSavePwd", 0)
        ledManager.cloudServerIP = harness.fakeCloudAddress()

        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() {
        if (win) win.destroy()
        harness.stopFakeCloud()
    }
    function init() {
        ledManager.autoSend = false
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)
    }
    function child(name) {
        var c = findChild(win.contentItem.parent, name)
        verify(c, name)
        return c
    }
    function dialogText() { return findChild(win.msgDlg.contentItem, "dlgMessage").text }
    function showsMessage(text) {
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), text)
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)
    }
    function type(item, text) {
        var input = findChild(item, "textInput") || findChild(item, "passwordInput")
        input.forceActiveFocus()
        input.text = ""
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }
    function loggedIn() {
        if (ledManager.cloudStatus === 2)
            return
        ledManager.communicationMode = 3
        var login = child("popCloudLogin")
        tryCompare(login, "opened", true)
        type(findChild(login.contentItem, "cloudUser"), "u1")
        type(findChild(login.contentItem, "cloudPassword"), "pw")
        mouseClick(findChild(login.contentItem, "popCloudLoginOk"))
        tryCompare(ledManager, "cloudStatus", 2, eventWaitMs)
        tryCompare(login, "opened", false)
    }

    // --- the account entry -----------------------------------------------------------------

    function test_account_entry_data() {
        return [
            { tag: "accounts offered", country: "CN", shown: true },
            { tag: "elsewhere", country: "DE", shown: false }
        ]
    }
    function test_account_entry(d) {
        harness.setSystemCountry(d.country)
        win.initMenus()
        var menu = child("systemMenu")
        var index = -1
        for (var i = 0; i < win.lmSystemMenu.count; ++i)
            if (win.lmSystemMenu.get(i).type === 13) index = i
        verify(index >= 0)
        compare(win.lmSystemMenu.get(index).show, d.shown)
        menu.open()
        tryCompare(menu, "opened", true)
        wait(50)
        var row = findChild(menu.contentItem, "menuRow" + index)
        compare(row.visible, d.shown)
        if (d.shown) {
            mouseClick(row)
            var account = child("popAccount")
            tryCompare(account, "opened", true)
            verify(findChild(account.contentItem, "accountPhone").visible)
            account.close()
        } else {
            menu.close()
        }
        harness.setSystemCountry("")
        win.initMenus()
    }

    // --- the server's answers ----------------------------------------------------------------

    // A controller added through the popup: the window says so, and the device plays the
    // screen group chosen there.
    function test_added_controller() {
        loggedIn()
        while (ledManager.allScreenName.length < 2) ledManager.addScreen()
        win.openCloudPopup("newController")
        var popup = child("popCloudNewController")
        tryCompare(popup, "opened", true)
        type(findChild(popup.contentItem, "cloudNumber"), "101")
        findChild(popup.contentItem, "cloudGroup").currentIndex = 1
        mouseClick(findChild(popup.contentItem, "popCloudNewControllerOk"))
        showsMessage(tr("AddControllerSuccess"))
        compare(ledManager.cloudCardUsedScreenIndex("101"), 1)
        compare(harness.fakeCloudReceived("AddController").length, 1)
        // the controller list's group choice for it opens on that group
        win.openCloudScreenGroup("101")
        var groups = child("popScreenGroup")
        tryCompare(groups, "opened", true)
        compare(findChild(groups.contentItem, "screenGroupChoice").currentIndex, 1)
        groups.close()
    }

    function test_program_read_back_data() {
        return [
            { tag: "a screen document", device: "101", key: "SuccessReadProgram" },
            { tag: "not a screen", device: "202", key: "CannotReadBackProgram" }
        ]
    }
    function test_program_read_back(d) {
        loggedIn()
        ledManager.cloud_GetProgramFile(d.device)
        showsMessage(trm(d.key))
    }

    function test_register() {
        loggedIn()
        ledManager.cloud_Register("u9", "name9", "pw9", "13800138000")
        showsMessage(tr("RegisterSuccess"))
        compare(harness.fakeCloudReceived("Register").length, 1)
    }

    // The password popup reads a refusal itself and stays; a change that succeeded closes it
    // and the window says so. A change asked for from elsewhere is answered by the window.
    function test_password_answers_data() {
        return [
            { tag: "refused in the popup", popup: true, result: 0 },
            { tag: "changed in the popup", popup: true, result: 1 },
            { tag: "refused, popup closed", popup: false, result: 0 }
        ]
    }
    function test_password_answers(d) {
        loggedIn()
        verify(harness.scriptFakeCloud("ModifyPwd", JSON.stringify({ result: d.result })))
        var popup = child("popCloudPwd")
        var failed = trm("ModifyPwd") + " " + trm("Failed") + "\n" + trm("Reason") + ":" + trm("PwdWrong")
        if (d.popup) {
            win.openCloudPopup("password")
            tryCompare(popup, "opened", true)
            type(findChild(popup.contentItem, "cloudOldPwd"), "pw")
            type(findChild(popup.contentItem, "cloudNewPwd"), "pw")
            mouseClick(findChild(popup.contentItem, "popCloudPwdOk"))
        } else {
            ledManager.cloud_Operate(0, "pw" + ledManager.systemSeparator() + "pw")
        }
        if (d.result === 1) {
            showsMessage(trm("ChangePwdSuccess"))
            verify(!popup.opened)
        } else if (d.popup) {
            var answer = findChild(popup.contentItem, "cloudPwdAnswer")
            tryCompare(answer, "text", failed)
            wait(50)
            verify(popup.opened)
            verify(!win.msgDlg.visible)
            popup.close()
        } else {
            showsMessage(failed)
        }
    }

    // Leaving cloud mode drops the link; the login is not asked for in the mode chosen.
    function test_leaving_cloud_mode() {
        loggedIn()
        var login = child("popCloudLogin")
        ledManager.communicationMode = 1
        tryCompare(ledManager, "cloudStatus", 0)
        wait(200)
        verify(!login.opened)
        verify(!win.msgDlg.visible)
    }

    // The account's password is changed from the list of its devices; the new one logs in.
    function test_password_change_from_the_device_list() {
        loggedIn()
        var chooser = child("clientChooser")
        if (!chooser.opened)
            win.showControllerChooser(-1)
        tryCompare(chooser, "opened", true)
        var button = findChild(chooser.contentItem, "clientCloudPassword")
        verify(button && button.visible)
        waitForRendering(button)
        mouseClick(button)
        var popup = child("popCloudPwd")
        tryCompare(popup, "opened", true)
        type(findChild(popup.contentItem, "cloudOldPwd"), "pw")
        type(findChild(popup.contentItem, "cloudNewPwd"), "pw2")
        mouseClick(findChild(popup.contentItem, "popCloudPwdOk"))
        showsMessage(trm("ChangePwdSuccess"))
        verify(!popup.opened)
        var change = harness.fakeCloudReceived("ModifyPwd")
        compare(change[change.length - 1].old, Qt.md5("pw"))
        compare(change[change.length - 1].new, Qt.md5("pw2"))
        chooser.cloudLogOut()
        tryCompare(ledManager, "cloudStatus", 0)
        ledManager.cloud_Login("u1", "pw2")
        tryCompare(ledManager, "cloudStatus", 2, eventWaitMs)
        // back to the password the other cases log in with
        ledManager.cloud_Operate(0, "pw2" + ledManager.systemSeparator() + "pw")
        showsMessage(trm("ChangePwdSuccess"))
        if (chooser.opened) chooser.finish()
        child("popCloudLogin").close()
    }

    // A refresh the server does not answer: the window shows that it waits, the devices keep
    // their last known states, and the end of the wait says so in the login that opens.
    function test_silent_refresh() {
        loggedIn()
        var chooser = child("clientChooser")
        if (!chooser.opened)
            win.showControllerChooser(-1)
        tryCompare(chooser, "opened", true)
        tryVerify(function() { return chooser.rowOf("101") >= 0 && chooser.rowOf("202") >= 0 }, eventWaitMs)
        tryVerify(function() { return !ledManager.cloudWaiting }, eventWaitMs)
        compare(chooser.clients.get(chooser.rowOf("101")).ol, 1)
        harness.setCloudAnswerMs(1500)
        verify(harness.faultFakeCloud("stall"))
        var refresh = findChild(chooser.contentItem, "clientCloudRefresh")
        waitForRendering(refresh)
        mouseClick(refresh)
        var indicator = child("cloudWaiting")
        tryCompare(indicator, "visible", true)
        // the list covers the window's sign, so it shows its own
        var listWaiting = findChild(chooser.contentItem, "clientCloudWaiting")
        verify(listWaiting.visible)
        verify(harness.drawn(listWaiting))
        verify(!listWaiting.truncated, "the whole wait shows: " + ledManager.cloudWaitText)
        // whom it waits for, and for what
        compare(listWaiting.text, ledManager.cloudWaitText)
        compare(findChild(indicator, "cloudWaitingText").text, ledManager.cloudWaitText)
        verify(ledManager.cloudWaitText.indexOf(harness.fakeCloudAddress()) >= 0, ledManager.cloudWaitText)
        verify(ledManager.cloudWaitText.indexOf(trm("TestOLStatus")) >= 0, ledManager.cloudWaitText)
        compare(chooser.clients.get(chooser.rowOf("101")).ol, 1)
        compare(chooser.clients.get(chooser.rowOf("202")).ol, 1)
        var shot = harness.grab(win.contentItem)
        verify(shot)
        shot.save(harness.sandboxFile("cloudwaiting.png"))
        // the link is dropped: the login that opens says why, and nothing waits behind it
        var login = child("popCloudLogin")
        tryCompare(login, "opened", true, eventWaitMs)
        tryCompare(findChild(login.contentItem, "cloudLoginProblem"), "text",
                   trm("TestOLStatus") + " " + trm("Failed") + "\n" + trm("Reason") + ":"
                   + trm("CloudNoAnswerWithin").arg(harness.fakeCloudAddress()).arg("1.5") + "\n"
                   + trm("lastKnownStatesKept"))
        verify(!win.msgDlg.visible)
        verify(!indicator.visible)
        verify(!listWaiting.visible)
        compare(chooser.clients.get(chooser.rowOf("101")).ol, 1)
        compare(chooser.clients.get(chooser.rowOf("202")).ol, 1)
        harness.setCloudAnswerMs(0)
        if (chooser.opened) chooser.finish()
        child("popCloudLogin").close()
    }

    // The tool bar's wait keeps to the room between the bar's two ends, in either direction:
    // it wraps (two lines at most) rather than run under the buttons.
    function test_wait_clear_of_the_tool_bar_data() {
        return [{ tag: "English", language: 2 }, { tag: "Arabic", language: 0 }]
    }
    function test_wait_clear_of_the_tool_bar(d) {
        ledManager.languageIndex = d.language
        var unanswered = harness.fakeCloudUnansweredAddress()
        verify(unanswered !== "")
        ledManager.cloudServerIP = unanswered
        harness.setConnectMs(20000)
        ledManager.cloud_Login("u1", "pw")
        var indicator = child("cloudWaiting")
        tryCompare(indicator, "visible", true)
        var text = findChild(indicator, "cloudWaitingText")
        waitForRendering(win.contentItem)
        var from = text.mapToItem(null, 0, 0).x
        var to = from + text.width
        for (var name of ["btnPrograms", "toolBarEnd"]) {
            var item = child(name)
            var at = item.mapToItem(null, 0, 0).x
            verify(to <= at || at + item.width <= from,
                   "the wait (" + from + " to " + to + ") runs under " + name + " (" + at + " to " + (at + item.width) + ")")
        }
        verify(text.width > 0 && text.visible, "the wait shows")
        ledManager.cloudServerIP = harness.fakeCloudAddress()
        tryCompare(indicator, "visible", false)
        harness.setConnectMs(0)
        ledManager.languageIndex = 2
        child("popCloudLogin").close()
    }

    // The link to the server is lost: the login that opens on it says so, where the operator
    // reads, and no message waits unseen behind it.
    function test_connection_lost_is_said_in_the_login() {
        loggedIn()
        verify(harness.faultFakeCloud("drop"))
        ledManager.cloud_GetDevices()
        var login = child("popCloudLogin")
        tryCompare(ledManager, "cloudStatus", 0, eventWaitMs)
        tryCompare(login, "opened", true)
        tryCompare(findChild(login.contentItem, "cloudLoginProblem"), "text", trm("CloudConnectionLost"))
        verify(findChild(login.contentItem, "cloudLoginProblem").visible)
        wait(100)
        verify(!win.msgDlg.visible)
        // the next opening of the login starts clean
        login.close()
        tryCompare(login, "visible", false)
        win.openCloudPopup("login")
        tryCompare(login, "opened", true)
        compare(findChild(login.contentItem, "cloudLoginProblem").text, "")
        // and logs in again, for the cases that follow
        type(findChild(login.contentItem, "cloudUser"), "u1")
        type(findChild(login.contentItem, "cloudPassword"), "pw")
        mouseClick(findChild(login.contentItem, "popCloudLoginOk"))
        tryCompare(ledManager, "cloudStatus", 2, eventWaitMs)
        tryCompare(login, "opened", false)
    }

    // A download popup that tells how its download ended in its own line is the only place
    // that tells it: no message box says it again.
    function test_download_ending_told_once() {
        var address = harness.setting("DownloadServer")
        harness.setSetting("DownloadServer", "")
        var c = Qt.createComponent("qrc:/BackgroundDownload.qml")
        compare(c.status, Component.Ready, c.errorString())
        var popup = c.createObject(win.contentItem)
        verify(popup)
        for (var round = 0; round < 2; ++round) {
            popup.openFor("stars")
            tryCompare(popup, "busy", false)
            compare(findChild(popup.contentItem, "backgroundDownloadStatus").text,
                    trm("downloadServiceNotRun"))
            verify(!win.msgDlg.visible, "the ending told again: " + (win.msgDlg.visible ? dialogText() : ""))
            popup.close()
            tryCompare(popup, "visible", false)
        }
        popup.destroy()
        // with the popup shut, the window tells such an ending itself
        ledManager.dlStartConnect(3, "stars")
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), trm("downloadServiceNotRun"))
        win.msgDlg.close()
        harness.setSetting("DownloadServer", address === undefined ? "" : address)
    }

    // The firmware library's update tells how it ended in the special-upgrade popup's own
    // line, and only there; with the popup shut, the window tells it.
    function test_firmware_library_ending_told_once() {
        var address = harness.setting("DownloadServer")
        harness.setSetting("DownloadServer", "")
        var popup = win.commands.specialUpgrade
        for (var round = 0; round < 2; ++round) {
            popup.open()
            tryCompare(popup, "opened", true)
            mouseClick(findChild(popup.contentItem, "specialUpgradePopupExtra"))
            tryCompare(popup, "downloading", false)
            compare(findChild(popup.contentItem, "firmwareLibStatus").text, trm("downloadServiceNotRun"))
            wait(50)
            verify(!win.msgDlg.visible, "the ending told again: " + (win.msgDlg.visible ? dialogText() : ""))
            popup.close()
            tryCompare(popup, "visible", false)
        }
        ledManager.dlStartConnect(2)
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), trm("downloadServiceNotRun"))
        win.msgDlg.close()
        harness.setSetting("DownloadServer", address === undefined ? "" : address)
    }

    // While automatic sending runs nobody reads a dialog: the answer goes to its log.
    function test_answers_go_to_the_log_while_sending_automatically() {
        loggedIn()
        ledManager.autoSend = true
        ledManager.cloud_GetProgramFile("202")
        var log = ledManager.localSavedPath() + "/AutoSend.log"
        tryVerify(function () { return harness.readTextFile(log).indexOf(trm("CannotReadBackProgram")) >= 0 }, eventWaitMs)
        verify(!win.msgDlg.visible)
        ledManager.autoSend = false
    }
}
