import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The direct-mode password popups of the main window against the real LEDManager and a
// fake card on its hotspot: logging in, the Find button's version read, the used-password
// record with its copy button, the hotspot history and the dealer mode.
SorvaneTestCase {
    id: test
    name: "DirectPasswords"
    when: windowShown

    property var win: null
    SignalSpy { id: results; target: ledManager; signalName: "commandResult" }

    function tr(ctx, key) { return qsTranslate(ctx, key) }
    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        waitForRendering(win.contentItem)
        ledManager.communicationMode = 0
    }
    function cleanupTestCase() {
        harness.stopFakeCard()
        win.destroy()
    }
    function cleanup() {
        var pops = ["directPasswordPopup", "pwdUsagePopup", "pwdHistoryPopup", "dealerPopup"]
        for (var i = 0; i < pops.length; ++i) child(pops[i]).close()
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)
    }
    function child(name, from) {
        var c = findChild(from || win.contentItem.parent, name)
        if (!c) c = findChild(win.contentItem, name)
        verify(c, name)
        return c
    }
    function click(name, from) {
        var b = child(name, from)
        verify(b.visible && b.enabled, name + " usable")
        waitForRendering(b)
        wait(50)
        mouseClick(b)
        wait(0)
    }
    function dialogText() { return findChild(win.msgDlg.contentItem, "dlgMessage").text }
    function expectMessage(text) {
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), text)
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)
    }
    function typeInto(field, text) {
        mouseClick(field)
        field.forceActiveFocus()
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }
    function openPasswordPopup() {
        var pop = child("directPasswordPopup")
        pop.openFresh()
        tryCompare(pop, "opened", true)
        return pop
    }
    function passwordField(pop) { return child("passwordInput", pop.contentItem) }

    function test_1_login_wrong_then_right() {
        verify(harness.startFakeCard('{"cards": [{"address": "192.168.47.1", "netmask": "255.255.255.0",'
                                     + ' "password": "12345~~~"}]}', "p0", ["192.168.47.2/24"]))
        var pop = openPasswordPopup()
        click("directPasswordPopupOk", pop.contentItem)
        verify(pop.opened) // an empty password is ignored
        verify(!win.msgDlg.visible)

        typeInto(passwordField(pop), "999")
        click("directPasswordPopupOk", pop.contentItem)
        expectMessage(tr("DirectPasswordPopup", "passwordWrong"))
        verify(pop.opened)

        passwordField(pop).text = ""
        typeInto(passwordField(pop), "12345")
        click("directPasswordPopupOk", pop.contentItem)
        expectMessage(tr("DirectPasswordPopup", "LoginSuccess"))
        tryCompare(pop, "visible", false)
        // padded to 8 with "~", and recorded as used
        var record = ledManager.allPwdUsageRecord
        verify(record.length > 0)
        compare(record[0].split("\n").pop(), "12345~~~")
    }

    function test_2_find_reads_the_version() {
        click("btnFind")
        var text = tr("MainInterface", "connectedTo") + "(" + ledManager.btnFindCaption + "),"
                + tr("MainInterface", "readVersionOK")
        expectMessage(text)
        harness.stopFakeCard()
        click("btnFind")
        expectMessage(tr("MainInterface", "openWiFiOnWin"))
    }

    // The used-password record lists what logged in; copying takes the entry's password
    // into the password popup that asked for it.
    function test_3_usage_record_and_copy() {
        var menu = child("systemMenu")
        menu.open()
        tryCompare(menu, "opened", true)
        var model = menu.model
        var row = null
        for (var i = 0; i < model.count; ++i)
            if (model.get(i).type === 7) row = findChild(menu.contentItem, "menuRow" + i)
        verify(row && row.visible && row.enabled)
        wait(50)
        mouseClick(row)
        var usage = child("pwdUsagePopup")
        tryCompare(usage, "opened", true)
        var first = null
        tryVerify(function () { first = findChild(usage.contentItem, "usageRow0"); return first !== null })
        usage.close()

        var pop = openPasswordPopup()
        click("directPasswordPopupExtra", pop.contentItem)
        tryCompare(usage, "opened", true)
        click("usageCopy0", usage.contentItem)
        tryCompare(usage, "visible", false)
        compare(passwordField(pop).text, "12345~~~")
    }

    // Without hotspot histories the popup says so; only the usage record is in the folder.
    function test_4_hotspot_history_without_files() {
        var usage = child("pwdUsagePopup")
        usage.open()
        tryCompare(usage, "opened", true)
        results.clear()
        click("pwdUsagePopupExtra", usage.contentItem)
        var hist = child("pwdHistoryPopup")
        tryCompare(hist, "opened", true)
        wait(20)
        compare(results.count, 0)
        verify(child("historyEmpty", hist.contentItem).visible)
        compare(hist.names.length, 0)
        // a name without a file is refused by the program
        hist.names = ["Hall"]
        hist.showName(0)
        tryCompare(results, "count", 1)
        compare(results.signalArguments[0][1], tr("LEDManager", "UnsavedPassword"))
        expectMessage(tr("LEDManager", "UnsavedPassword"))
    }

    // The dealer mode goes on through the authorisation code only, and off by the switch.
    function test_5_dealer_mode() {
        ledManager.isIgnoreSimplePassword = false
        var usage = child("pwdUsagePopup")
        usage.open()
        tryCompare(usage, "opened", true)
        var sw = child("dealerSwitch", usage.contentItem)
        waitForRendering(sw)
        mouseClick(sw, 20, sw.height / 2)
        var dealer = child("dealerPopup")
        tryCompare(dealer, "opened", true)
        compare(ledManager.isIgnoreSimplePassword, false)
        compare(sw.checked, false)
        typeInto(child("dealerCode", dealer.contentItem), "999")
        click("dealerPopupOk", dealer.contentItem)
        expectMessage(tr("DealerCodePopup", "Password error"))
        compare(ledManager.isIgnoreSimplePassword, false)
        child("dealerCode", dealer.contentItem).text = ""
        typeInto(child("dealerCode", dealer.contentItem), "374")
        click("dealerPopupOk", dealer.contentItem)
        tryCompare(dealer, "visible", false)
        compare(ledManager.isIgnoreSimplePassword, true)
        compare(sw.checked, true)
        mouseClick(sw, 20, sw.height / 2)
        compare(ledManager.isIgnoreSimplePassword, false)
        compare(sw.checked, false)
    }

    // The password question's No opens the authorisation code (question 15).
    function test_6_question_15_no_asks_for_the_code() {
        ledManager.commandResult(0, "PwdMustChange")
        tryCompare(win.msgDlg, "opened", true)
        compare(win.msgDlg.msgType, 15)
        mouseClick(findChild(win.msgDlg.contentItem, "dlgSecond"))
        tryCompare(child("dealerPopup"), "opened", true)
    }

    // A wrong password reported by a command opens the password popup, except while
    // sending automatically.
    function test_7_wrong_password_result_opens_the_popup() {
        ledManager.commandResult(0, "error_PasswordWrong")
        tryCompare(child("directPasswordPopup"), "opened", true)
        child("directPasswordPopup").close()
        tryCompare(child("directPasswordPopup"), "visible", false)
        ledManager.autoSend = true
        ledManager.commandResult(0, "error_PasswordWrong")
        wait(50)
        verify(!child("directPasswordPopup").opened)
        ledManager.autoSend = false
    }
}
