import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The controller list in cloud mode against the real LEDManager and the fake cloud server:
// a send without login asks for it, the account's devices fill the list with their on-line
// and payment marks, the group each device is filed under, the refresh of the ticked
// devices, the password dialog's login and the log-out.
SorvaneTestCase {
    id: test
    name: "CloudControllerList"
    when: windowShown

    property var win: null
    property var chooser: null
    // 202 is off line and its service must be paid for
    readonly property string scenario: '{"accounts": [{"code": "u1", "password": "pw", "id": 4660}],'
        + ' "devices": [{"number": 101, "text1": "Hall", "text2": "101", "text3": "1-16-64-32", "online": 1},'
        + ' {"number": 202, "text1": "Gate", "text2": "202", "text3": "1-16-64-32", "online": 0, "renewal": true},'
        + ' {"number": 303, "text1": "Yard", "text2": "303", "text3": "1-16-64-32", "online": 1}]}'

    function tr(key) { return qsTranslate("ClientChooser", key) }
    function initTestCase() {
        verify(harness.startFakeCloud(scenario))
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        waitForRendering(win.contentItem)
        chooser = child("clientChooser")
        harness.setSetting("CloudUser", "")
        harness.setSetting("CloudSavePwd", 0)
        ledManager.communicationMode = 3
        // two screen groups to file the devices under
        while (ledManager.allScreenName.length < 2) ledManager.addScreen()
    }
    function cleanupTestCase() {
        win.destroy()
        harness.stopFakeCloud()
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
    function type(item, text) {
        var input = findChild(item, "textInput") || findChild(item, "passwordInput") || item
        input.forceActiveFocus()
        input.text = ""
        for (var i = 0; i < text.length; ++i) keyClick(text[i])
    }
    function row(num) {
        var i = chooser.rowOf(num)
        return i < 0 ? null : chooser.clients.get(i)
    }
    function rowItem(num, what) {
        var i = chooser.rowOf(num)
        verify(i >= 0, num)
        var item = null
        tryVerify(function () { item = findChild(child("clientList", chooser.contentItem), what + i); return item !== null })
        return item
    }
    function expectMessage(text) {
        tryCompare(win.msgDlg, "opened", true)
        compare(findChild(win.msgDlg.contentItem, "dlgMessage").text, text)
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)
    }
    function requests(name) { return harness.fakeCloudReceived(name) }

    // Send without login: the login first, then the account's devices in the list of the
    // send, each with its state; the one to be paid for marked and the operator told.
    function test_1_send_logs_in_and_lists_the_devices() {
        compare(ledManager.cloudStatus, 0)
        var login = child("popCloudLogin")
        // entering cloud mode may have asked for the login already
        login.close()
        tryCompare(login, "visible", false)
        click("btnSend")
        tryCompare(login, "opened", true)
        verify(!chooser.opened)
        type(child("cloudUser", login.contentItem), "u1")
        type(child("cloudPassword", login.contentItem), "pw")
        click("popCloudLoginOk", login.contentItem)
        tryCompare(ledManager, "cloudStatus", 2, eventWaitMs)
        tryCompare(login, "opened", false)
        tryCompare(chooser, "opened", true)
        compare(chooser.operation, 0)
        tryVerify(function () { return row("303") !== null }, eventWaitMs)
        compare([row("101").ol, row("202").ol, row("303").ol], [1, 0, 1])
        compare(row("101").ip, "Hall")

        expectMessage(tr("paymentMessage"))
        compare([row("101").payment, row("202").payment, row("303").payment], [false, true, false])
        compare(rowItem("202", "clientPayment").visible, true)
        compare(rowItem("202", "clientPayment").text, tr("paymentRequired"))
        compare(rowItem("101", "clientPayment").visible, false)
        compare(requests("Renewal").length, 1)
        // the cloud rows offer the group, delete, refresh, add and log-out; not the LAN passwords
        verify(rowItem("101", "clientScreen").visible)
        verify(rowItem("101", "clientDelete").visible)
        verify(!rowItem("101", "clientReset").visible)
        verify(!child("clientInputPwd", chooser.contentItem).visible)
        chooser.finish()
    }

    // The group selector files a device under a group; the list shows the account's filing.
    function test_2_group_selector() {
        chooser.openFor(-1)
        tryCompare(chooser, "opened", true)
        var combo = rowItem("101", "clientScreen")
        compare(combo.currentIndex, 0)
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        var item = null
        tryVerify(function () { item = combo.popup.contentItem.itemAtIndex(1); return item !== null })
        waitForRendering(combo.popup.contentItem)
        mouseClick(item)
        tryCompare(combo.popup, "visible", false)
        compare(ledManager.cloudCardUsedScreenIndex("101"), 1)
        // filed elsewhere while the list was closed: shown when it opens again
        chooser.finish()
        ledManager.setCloudCardUsedScreenIndex("303", 1)
        chooser.openFor(-1)
        tryCompare(chooser, "opened", true)
        compare(row("303").screen, 1)
        tryCompare(rowItem("303", "clientScreen"), "currentIndex", 1)
        // a send goes to each device from its group
        ledManager.setCloudCardUsedScreenIndex("101", 0)
        ledManager.setCloudCardUsedScreenIndex("303", 0)
        chooser.finish()
    }

    // Refresh asks for the ticked devices only; each is off line until the server lists it.
    function test_3_refresh_of_the_ticked_devices() {
        chooser.openFor(-1)
        tryCompare(chooser, "opened", true)
        var before = requests("TestOLStatus").length
        for (var i = 0; i < chooser.clients.count; ++i) chooser.clients.setProperty(i, "chk", false)
        click("clientCloudRefresh", chooser.contentItem)
        expectMessage(tr("TickControllersFirst"))
        compare(requests("TestOLStatus").length, before)

        chooser.clients.setProperty(chooser.rowOf("101"), "chk", true)
        chooser.clients.setProperty(chooser.rowOf("202"), "chk", true)
        verify(harness.scriptFakeCloud("TestOLStatus", '{"numbers": [202]}'))
        click("clientCloudRefresh", chooser.contentItem)
        tryVerify(function () { return requests("TestOLStatus").length === before + 1 }, eventWaitMs)
        compare(requests("TestOLStatus")[before].numbers, [101, 202])
        tryCompare(row("202"), "ol", 1)
        compare(row("101").ol, 0)
        compare(row("303").ol, 1) // not asked about
        for (var j = 0; j < chooser.clients.count; ++j) chooser.clients.setProperty(j, "chk", true)
        chooser.finish()
    }

    // The add button offers the new-device popup, which knows what is listed already.
    function test_4_add_offers_the_new_device_popup() {
        chooser.openFor(-1)
        tryCompare(chooser, "opened", true)
        click("clientCloudAdd", chooser.contentItem)
        var add = child("popCloudNewController")
        tryCompare(add, "opened", true)
        compare(add.listed.slice().sort(), ["101", "202", "303"])
        add.close()
        chooser.finish()
    }

    // A send through the cloud: the operator follows each ticked device to its result, which
    // ends in the message dialog.
    function test_4_send_follows_each_device_to_its_result() {
        click("btnSend")
        tryCompare(chooser, "opened", true)
        for (var i = 0; i < chooser.clients.count; ++i) chooser.clients.setProperty(i, "chk", false)
        chooser.clients.setProperty(chooser.rowOf("101"), "chk", true)
        chooser.clients.setProperty(chooser.rowOf("303"), "chk", true)
        var uploads = requests("UploadData").length
        click("clientOk", chooser.contentItem)
        var watch = child("sendWatch")
        tryCompare(watch, "opened", true)
        compare(watch.shownTotal, 2)
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        verify(!watch.opened)
        var lines = findChild(win.msgDlg.contentItem, "dlgMessage").text.split("\n").sort()
        compare(lines, ["Hall (101): " + qsTranslate("LEDManager", "UploadSuccess"),
                        "Yard (303): " + qsTranslate("LEDManager", "UploadSuccess")])
        verify(requests("UploadData").length > uploads)
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)
        for (var j = 0; j < chooser.clients.count; ++j) chooser.clients.setProperty(j, "chk", true)
    }

    // The password dialog in cloud mode: the account's password, a login with the stored user
    // code; an empty text is ignored.
    function test_5_password_dialog_logs_in() {
        var before = requests("Login").length
        var pop = win.directPasswordPopup
        pop.openFresh()
        tryCompare(pop, "opened", true)
        click("directPasswordPopupOk", pop.contentItem)
        wait(100)
        compare(requests("Login").length, before)
        type(child("directPassword", pop.contentItem), "pw")
        click("directPasswordPopupOk", pop.contentItem)
        tryCompare(pop, "opened", false)
        tryVerify(function () { return requests("Login").length === before + 1 }, eventWaitMs)
        var l = requests("Login")[before]
        compare(l.code, "u1")
        compare(l.digest, "8fe4c11451281c094a6578e6ddbf5eed") // MD5 of "pw"
        tryCompare(ledManager, "cloudStatus", 2)
        // the login's device list fills the list again, and the renewal is asked for again
        tryCompare(chooser, "opened", true)
        expectMessage(tr("paymentMessage"))
        chooser.finish()
    }

    // Log out: the link drops, the account's devices leave the list and the login comes back.
    function test_6_log_out() {
        chooser.openFor(-1)
        tryCompare(chooser, "opened", true)
        verify(chooser.clients.count > 0)
        click("clientCloudLogout", chooser.contentItem)
        tryCompare(ledManager, "cloudStatus", 0, eventWaitMs)
        tryCompare(chooser, "visible", false)
        compare(chooser.clients.count, 0)
        tryCompare(child("popCloudLogin"), "opened", true)
        child("popCloudLogin").close()
    }
}
