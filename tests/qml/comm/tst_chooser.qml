import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The controller list and chooser of the main window against the real LEDManager and fake
// cards on the local network: the list fills from the search and the status reports, the
// password links and popups, adding and deleting controllers by address, and a send.
SorvaneTestCase {
    id: test
    name: "ControllerChooser"
    when: windowShown

    property var win: null
    property var chooser: null
    SignalSpy { id: results; target: ledManager; signalName: "commandResult" }

    function tr(ctx, key) { return qsTranslate(ctx, key) }
    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        harness.drawn(win.contentItem)
        chooser = child("clientChooser")
    }
    function cleanupTestCase() {
        harness.stopFakeCard()
        win.destroy()
    }
    function init() {
        ledManager.autoSend = false
        win.msgDlg.close()
        wait(0)
    }
    function cleanup() {
        var pops = ["addControllerPopup", "networkChangePwdPopup", "networkPwdPopup"]
        for (var i = 0; i < pops.length; ++i) child(pops[i]).close()
        if (chooser.opened) chooser.finish()
        win.msgDlg.close()
        tryCompare(chooser, "visible", false)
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
        // a popup places its rows after it opened
        harness.drawn(b)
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
    function type(field, text) {
        mouseClick(field)
        field.forceActiveFocus()
        field.selectAll()
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }
    function row(num) {
        var i = chooser.rowOf(num)
        return i < 0 ? null : chooser.clients.get(i)
    }
    function rowItem(num, what) {
        var i = chooser.rowOf(num)
        verify(i >= 0, num)
        var list = child("clientList", chooser.contentItem)
        var item = null
        tryVerify(function () { item = findChild(list, what + i); return item !== null })
        return item
    }
    function sandboxFor(tag) {
        return '{"cards": [{"address": "10.47.0.1", "number": "A1B2C3", "name": "Hall", "networkPassword": "pw1",'
                + ' "statusInterval": 0.2},'
                + ' {"address": "10.47.0.3", "number": "C0FFEE", "name": "Lobby", "networkPassword": "",'
                + ' "mac": "00-1A-2B-3C-4D-60", "statusInterval": 0.2}]}'
    }

    function test_1_send_with_an_empty_list() {
        ledManager.communicationMode = 1
        ledManager.lanMode = 0
        compare(chooser.clients.count, 0)
        click("btnSend")
        expectMessage(tr("MainInterface", "NoClientFound"))
        verify(!chooser.opened)
        // with fixed addresses nothing is searched: the message points to adding one
        ledManager.lanMode = 1
        click("btnSend")
        expectMessage(tr("MainInterface", "NoControllerAdded"))
        verify(!chooser.opened)
        ledManager.lanMode = 0
    }

    // One pass through the list as an operator works it: search, give the passwords, send.
    function test_2_search_passwords_and_send() {
        verify(harness.startFakeCard(sandboxFor(), "q0", ["10.47.0.2/24"]))
        ledManager.communicationMode = 1
        ledManager.lanMode = 0
        click("btnFind")
        tryCompare(chooser, "opened", true)
        verify(!child("clientOk", chooser.contentItem).visible) // the list alone
        tryVerify(function () { var r = row("A1B2C3"); return r !== null && r.ol === 1 && r.cardPwd === "pw1" }, eventWaitMs)
        tryVerify(function () { var r = row("C0FFEE"); return r !== null && r.ol === 1 }, eventWaitMs)
        compare(row("A1B2C3").name, "Hall")
        compare(row("A1B2C3").ip, "10.47.0.1")
        // the caption counts what the list shows
        tryVerify(function () { return /2$/.test(child("btnFind").text) })

        // we know no password of the first: its link asks for one
        var link = rowItem("A1B2C3", "clientPwdLink")
        tryCompare(link, "visible", true)
        compare(link.text, tr("ClientChooser", "Please input a password"))
        // the service code comes first: a wrong one stops there, the access code goes on;
        // each step says which of the two it asks for
        mouseClick(link)
        var service = win.commands.service
        tryCompare(service, "opened", true)
        compare(service.caption, tr("ServicePopup", "serviceCodeThenPassword"))
        compare(child("servicePopupField", service.contentItem).placeholderText, tr("ServicePopup", "inputServiceCode"))
        type(child("servicePopupField", service.contentItem), "999")
        click("servicePopupOk", service.contentItem)
        expectMessage(tr("ServicePopup", "serviceCodeWrong"))
        verify(!child("networkPwdPopup").opened)
        type(child("servicePopupField", service.contentItem), "462")
        click("servicePopupOk", service.contentItem)
        tryCompare(service, "visible", false)
        var pwdPopup = child("networkPwdPopup")
        tryCompare(pwdPopup, "opened", true)
        compare(pwdPopup.caption, tr("NetworkPwdPopup", "controllerPasswordAfterServiceCode"))
        var field = child("networkPwd", pwdPopup.contentItem)
        compare(field.placeholderText, tr("NetworkPwdPopup", "inputControllerPassword"))
        type(field, "pw-1")
        compare(field.text, "pw1") // marks are not typed
        click("networkPwdPopupOk", pwdPopup.contentItem)
        tryCompare(pwdPopup, "visible", false)
        compare(row("A1B2C3").savedPwd, "pw1")
        tryCompare(link, "visible", false)

        // the second controller has none: its link sets one on the card
        var link2 = rowItem("C0FFEE", "clientPwdLink")
        tryCompare(link2, "visible", true)
        compare(link2.text, tr("ClientChooser", "Please set the password"))
        // a stop for the keys, pressed by Space as by the mouse
        verify(link2.activeFocusOnTab, "the link is a Tab stop")
        link2.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        var change = child("networkChangePwdPopup")
        tryCompare(change, "opened", true)
        type(child("newNetworkPwd", change.contentItem), "abc12")
        type(child("confirmNetworkPwd", change.contentItem), "abc13")
        click("networkChangePwdPopupOk", change.contentItem)
        expectMessage(tr("NetworkChangePwdPopup", "The passwords entered two times are inconsistent"))
        verify(change.opened)
        harness.clearFakeCard()
        type(child("confirmNetworkPwd", change.contentItem), "abc12")
        click("networkChangePwdPopupOk", change.contentItem)
        tryCompare(change, "visible", false)
        var writes = []
        tryVerify(function () {
            writes = harness.fakeCardReceived("lan").filter(function (e) {
                return e.dir === "in" && e.command === "lan write" && e.card === 1 })
            return writes.length > 0 })
        compare(writes[0].verdict, "ok")
        // bytes 56..63 of the block: the password
        verify(writes[0].items.indexOf("6162633132000000") > 0, writes[0].items)
        // the card reports the new password, which we kept: the link goes
        tryCompare(link2, "visible", false, eventWaitMs)

        // a send from the chooser: ticked, on line, passwords agreed
        chooser.finish()
        tryCompare(chooser, "visible", false)
        click("btnSend")
        tryCompare(chooser, "opened", true)
        click("clientOk", chooser.contentItem)
        tryCompare(chooser, "visible", false)
        // the send shows each controller's status while it runs
        var watch = child("sendWatch")
        tryCompare(watch, "opened", true)
        compare(watch.shownTotal, 2)
        // each ticked controller's card takes the play data, named for that controller
        var named = []
        tryVerify(function () {
            named = harness.fakeCardReceived("lan").filter(function (e) {
                return e.dir === "in" && e.command === "data" }).map(function (e) { return e.names[1] })
            return named.indexOf("A1B2C3") >= 0 && named.indexOf("C0FFEE") >= 0 }, eventWaitMs)
        tryVerify(function () { return row("A1B2C3").status !== "" })
        // and ends with the result of each, in the message dialog
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        var lines = dialogText().split("\n").sort()
        compare(lines, ["Hall (A1B2C3): " + tr("LEDManager", "SendSuccess"),
                        "Lobby (C0FFEE): " + tr("LEDManager", "SendSuccess")])
        verify(!watch.opened)
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)

        // closed while a card keeps it waiting, the follow-up still ends with every result
        verify(harness.setFakeCardFault(1, { transport: "lan", kind: "stall", seconds: 3 }))
        click("btnSend")
        tryCompare(chooser, "opened", true)
        click("clientOk", chooser.contentItem)
        tryCompare(watch, "opened", true)
        click("sendWatchClose", watch.contentItem)
        tryCompare(watch, "visible", false)
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        lines = dialogText().split("\n").sort()
        compare(lines.length, 2)
        compare(lines[0], "Hall (A1B2C3): " + tr("LEDManager", "SendSuccess"))
        verify(lines[1].indexOf("Lobby (C0FFEE): ") === 0 && lines[1] !== "Lobby (C0FFEE): " + tr("LEDManager", "SendSuccess"),
               lines[1])
        win.msgDlg.close()

        // a per-row status from the program, and the on-line flag it may carry
        ledManager.sendByNetStateChanged("C0FFEE", "done", 1)
        compare(row("C0FFEE").status, "done")
        harness.stopFakeCard()
    }

    // The menu's initialisation and test rows outside direct mode: the list first, then the
    // initialisation popup (operation 12) or the test scan (operation 8) for the controller chosen.
    function test_2b_initialise_and_test_through_the_list() {
        chooser.clients.clear()
        ledManager.setNetworkCardPwdToIni("A1B2C3", "pw1")
        verify(harness.startFakeCard('{"cards": [{"address": "10.47.0.1", "number": "A1B2C3", "name": "Hall",'
                                     + ' "networkPassword": "pw1", "statusInterval": 0.2}]}', "q8", ["10.47.0.2/24"]))
        ledManager.communicationMode = 1
        ledManager.lanMode = 0
        function usable() { var r = row("A1B2C3"); return r !== null && r.ol === 1 && r.cardPwd === "pw1" && r.savedPwd === "pw1" }
        function cardGot(command) {
            return harness.fakeCardReceived("lan").filter(function (e) { return e.dir === "in" && e.command === command })
        }

        win.questionYes(2, "")
        tryCompare(chooser, "opened", true)
        compare(chooser.operation, 12)
        tryVerify(usable, eventWaitMs)
        click("clientOk", chooser.contentItem)
        tryCompare(chooser, "visible", false)
        var init = win.commands.initCard
        tryCompare(init, "opened", true)
        verify(!findChild(init.contentItem, "initCardPopupSuper").visible) // direct links only
        click("initCardPopupOk", init.contentItem)
        tryVerify(function () { return cardGot("98").length === 1 }, eventWaitMs)
        compare(cardGot("98")[0].verdict, "ok")
        // the initialisation ends with the card's answer
        expectMessage("Hall (A1B2C3): " + tr("LEDManager", "SendSuccess"))

        win.advancedMenuClicked(0)
        tryCompare(chooser, "opened", true)
        compare(chooser.operation, 8)
        tryVerify(usable, eventWaitMs)
        click("clientOk", chooser.contentItem)
        var scan = child("menuTestScanPopup")
        tryCompare(scan, "opened", true)
        click("menuTestScanPopupOk", scan.contentItem)
        tryCompare(scan, "scanning", true)
        tryVerify(function () { return cardGot("97").some(function (e) { return e.name === "test scan" }) }, eventWaitMs)
        scan.close()
        tryCompare(scan, "scanning", false)
        harness.stopFakeCard()
        chooser.clients.clear()
    }

    // A command through the list ends with each controller's answer in a message; a read
    // answered opens its popup and says nothing more, a read that failed says so.
    function test_2c_commands_end_with_their_results() {
        chooser.clients.clear()
        ledManager.setNetworkCardPwdToIni("A1B2C3", "pw1")
        // the card answers a parameter read with a whole block (brightness byte 255 - 4)
        var block = ""
        for (var b = 0; b < 0x90; ++b) block += b === 0x34 ? "FB" : "00"
        verify(harness.startFakeCard(JSON.stringify({ cards: [{ address: "10.47.0.1", number: "A1B2C3", name: "Hall",
                                     networkPassword: "pw1", statusInterval: 0.2, screenPara: block }] }),
                                     "qc", ["10.47.0.2/24"]))
        ledManager.communicationMode = 1
        ledManager.lanMode = 0
        function usable() { var r = row("A1B2C3"); return r !== null && r.ol === 1 && r.savedPwd === "pw1" }
        var watch = child("sendWatch")

        // power off: the card answers 88
        win.systemMenuClicked(2)
        tryCompare(chooser, "opened", true)
        compare(chooser.operation, 2)
        tryVerify(usable, eventWaitMs)
        click("clientOk", chooser.contentItem)
        tryCompare(chooser, "visible", false)
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        compare(dialogText(), "Hall (A1B2C3): " + tr("LEDManager", "SendSuccess"))
        verify(!watch.opened)
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)

        // the brightness read answered: its popup, no message
        win.systemMenuClicked(4)
        tryCompare(chooser, "opened", true)
        click("clientOk", chooser.contentItem)
        var level = win.commands.levelPopup
        tryCompare(level, "opened", true, eventWaitMs)
        wait(200)
        verify(!win.msgDlg.opened)
        verify(!watch.opened)
        level.close()
        tryCompare(level, "visible", false)

        // the brightness read unanswered: the failure, where the operator reads it
        verify(harness.setFakeCardFault(0, { transport: "lan", kind: "drop", repeat: true }))
        win.systemMenuClicked(4)
        tryCompare(chooser, "opened", true)
        click("clientOk", chooser.contentItem)
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        compare(dialogText(), "Hall (A1B2C3): " + tr("LEDManager", "readNotAnswered"))
        verify(!level.opened)
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)
        harness.stopFakeCard()
        chooser.clients.clear()
    }

    // Every ticked controller ends with its own line in each command's result: the one the
    // choice leaves out (no password on the card) says why, as Send does, beside the answers
    // of the others; a command sent from a popup the read opened does the same.
    function test_2d_every_ticked_controller_has_its_line_data() {
        return [
            { tag: "power on", op: 1 },
            { tag: "power off", op: 2 },
            { tag: "time correction", op: 3 },
            { tag: "brightness set from its popup", op: 4, popup: true }
        ]
    }
    function test_2d_every_ticked_controller_has_its_line(d) {
        chooser.clients.clear()
        ledManager.setNetworkCardPwdToIni("A1B2C3", "pw1")
        ledManager.setNetworkCardPwdToIni("D00D42", "pw3")
        var block = ""
        for (var b = 0; b < 0x90; ++b) block += b === 0x34 ? "FB" : "00"
        verify(harness.startFakeCard(JSON.stringify({ cards: [
            { address: "10.47.0.1", number: "A1B2C3", name: "Hall", networkPassword: "pw1", statusInterval: 0.2,
              screenPara: block },
            { address: "10.47.0.3", number: "C0FFEE", name: "Lobby", networkPassword: "", mac: "00-1A-2B-3C-4D-60",
              statusInterval: 0.2 },
            { address: "10.47.0.4", number: "D00D42", name: "Yard", networkPassword: "pw3", mac: "00-1A-2B-3C-4D-61",
              statusInterval: 0.2, screenPara: block }] }), "qd", ["10.47.0.2/24"]))
        ledManager.communicationMode = 1
        ledManager.lanMode = 0
        function listed() {
            var h = row("A1B2C3"), l = row("C0FFEE"), y = row("D00D42")
            return h !== null && h.ol === 1 && h.savedPwd === "pw1" && y !== null && y.ol === 1
                    && y.savedPwd === "pw3" && l !== null && l.ol === 1
        }
        win.systemMenuClicked(d.op)
        tryCompare(chooser, "opened", true)
        tryVerify(listed, eventWaitMs)
        verify(row("C0FFEE").chk)
        click("clientOk", chooser.contentItem)
        tryCompare(chooser, "visible", false)
        if (d.popup) {
            var level = win.commands.levelPopup
            tryCompare(level, "opened", true, eventWaitMs)
            click("levelPopupOk", level.contentItem)
        }
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        var lines = dialogText().split("\n").sort()
        compare(lines, ["Hall (A1B2C3): " + tr("LEDManager", "SendSuccess"),
                        "Lobby (C0FFEE): " + tr("ClientChooser", "Please set the password"),
                        "Yard (D00D42): " + tr("LEDManager", "SendSuccess")])
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)
        harness.stopFakeCard()
        chooser.clients.clear()
    }

    // Read back right after a change of mode reads the controller ticked in the list of the
    // mode in effect, not the one the earlier mode had chosen.
    function test_2e_read_back_after_a_change_of_mode() {
        chooser.clients.clear()
        ledManager.setNetworkCardPwdToIni("A1B2C3", "pw1")
        verify(harness.startFakeCard(JSON.stringify({ cards: [{ address: "10.47.0.1", number: "A1B2C3", name: "Hall",
                                     networkPassword: "pw1", statusInterval: 0.2 }] }), "qe", ["10.47.0.2/24"]))
        ledManager.communicationMode = 1
        ledManager.lanMode = 0
        tryVerify(function () { var r = row("A1B2C3"); return r !== null && r.ol === 1 && r.chk }, eventWaitMs)
        // the device the cloud mode had chosen
        ledManager.setClientNum("30000001")
        harness.clearFakeCard()
        win.questionYes(14, "")
        tryCompare(win.msgDlg, "opened", true, 30000)
        verify(dialogText().indexOf("30000001") < 0, dialogText())
        verify(harness.fakeCardReceived("lan").some(function (e) { return e.dir === "in" }),
               "the ticked controller was asked")
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)
        harness.stopFakeCard()
        chooser.clients.clear()
    }

    // Ticked rows that cannot take the data leave nothing to send to; the message says why
    // for each.
    function test_3_nothing_to_send_data() {
        return [
            { tag: "off line", ol: 0, cardPwd: "x", savedPwd: "x", why: "ControllerOffline" },
            { tag: "no password on the card", ol: 1, cardPwd: "", savedPwd: "", why: "Please set the password" },
            { tag: "password not known", ol: 1, cardPwd: "x", savedPwd: "", why: "Please input a password" },
            { tag: "password differs", ol: 1, cardPwd: "x", savedPwd: "y", why: "Password error" }
        ]
    }
    function test_3_nothing_to_send(d) {
        chooser.clients.clear()
        ledManager.communicationMode = 1
        ledManager.lanMode = 0
        ledManager.clientStateChanged("D1", "10.47.0.9", "Door", "", d.ol, "", "", d.cardPwd, d.savedPwd, true)
        click("btnSend")
        tryCompare(chooser, "opened", true)
        results.clear()
        click("clientOk", chooser.contentItem)
        expectMessage(tr("ClientChooser", "NoClientToSend") + "\nDoor (D1): " + tr("ClientChooser", d.why))
        verify(chooser.opened)
        compare(results.count, 0)
        chooser.clients.clear()
    }

    // Every row reads well on its stripe: the controller's line, its status and its password
    // link; what a controller says of its screen is in words, and a read that found nothing
    // ("0-0-0-0") shows nothing.
    function luminance(c) {
        function f(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b)
    }
    function contrast(a, b) {
        var la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }
    function test_3b_rows_read_well() {
        chooser.clients.clear()
        ledManager.communicationMode = 1
        ledManager.lanMode = 0
        ledManager.clientStateChanged("D1", "10.47.0.9", "Door", "1-16-192-64", 1, "", "", "x", "x", true)
        ledManager.clientStateChanged("D2", "10.47.0.10", "Gate", "0-0-0-0", 1, "", "", "x", "y", true)
        ledManager.clientStateChanged("D3", "10.47.0.11", "Yard", "", 0, "", "", "x", "", true)
        chooser.setStatus(["D1", "D2", "D3"], tr("LEDManager", "SendSuccess"))
        click("btnFind")
        tryCompare(chooser, "opened", true)
        var face = chooser.background.color
        for (var n = 0; n < 3; ++n) {
            var num = ["D1", "D2", "D3"][n]
            var i = chooser.rowOf(num)
            var stripe = null
            tryVerify(function () { stripe = findChild(child("clientList", chooser.contentItem), "clientRow" + i); return stripe !== null })
            var under = stripe.color.a === 0 ? face : stripe.color
            var texts = ["clientText", "clientStatus", "clientPwdLink"]
            for (var k = 0; k < texts.length; ++k) {
                var t = rowItem(num, texts[k])
                if (!t.visible || t.text === "") continue
                verify(contrast(t.color, under) >= 4.5,
                       num + " " + texts[k] + " " + t.color + " on " + under + ": " + contrast(t.color, under).toFixed(2))
            }
        }
        var door = rowItem("D1", "clientText").text
        verify(door.indexOf("192×64") >= 0 && door.indexOf(tr("Setting", "AllColor")) >= 0
               && door.indexOf(tr("Setting", "Scan:") + "16") >= 0, door)
        verify(door.indexOf("1-16-192-64") < 0, door)
        var gate = rowItem("D2", "clientText").text
        verify(gate.indexOf("0-0-0-0") < 0, gate)
        compare(gate, "D2  Gate  10.47.0.10")
        chooser.finish()
        tryCompare(chooser, "visible", false)
        chooser.clients.clear()
    }

    // The static list: addresses are checked where they are typed, added once and deleted
    // after the question.
    function test_4_add_and_delete_by_address() {
        ledManager.communicationMode = 1
        ledManager.lanMode = 1
        compare(chooser.clients.count, 0)
        click("btnFind")
        tryCompare(chooser, "opened", true)
        click("clientAdd", chooser.contentItem)
        var add = child("addControllerPopup")
        tryCompare(add, "opened", true)
        var ip = child("addControllerIp", add.contentItem)
        type(ip, "10.47.0.x")
        compare(ip.text, "10.47.0.") // letters are not typed
        click("addControllerPopupOk", add.contentItem)
        expectMessage(tr("AddControllerPopup", "illegalIPAddress"))
        type(ip, "10.47.0.7")
        click("addControllerPopupOk", add.contentItem)
        tryCompare(add, "visible", false)
        tryVerify(function () { return row("10.47.0.7") !== null })
        // stored: listing the static addresses again brings it back
        ledManager.lanMode = 0
        compare(chooser.clients.count, 0)
        ledManager.lanMode = 1
        verify(row("10.47.0.7") !== null)

        click("clientAdd", chooser.contentItem)
        tryCompare(add, "opened", true)
        type(ip, "10.47.0.7")
        click("addControllerPopupOk", add.contentItem)
        expectMessage(tr("AddControllerPopup", "theIPAdded"))
        add.close()

        mouseClick(rowItem("10.47.0.7", "clientDelete"))
        tryCompare(win.msgDlg, "opened", true)
        compare(win.msgDlg.msgType, 17)
        mouseClick(findChild(win.msgDlg.contentItem, "dlgFirst"))
        tryVerify(function () { return row("10.47.0.7") === null })
        ledManager.lanMode = 0
        ledManager.lanMode = 1
        compare(chooser.clients.count, 0)
        ledManager.lanMode = 0
    }

    // The progress popup: generating, then counting, closing a moment after the end.
    function test_5_progress() {
        var pop = child("progressPopup")
        ledManager.progressChanged("12%", 0, 0, false)
        tryCompare(pop, "opened", true)
        compare(child("progressLine", pop.contentItem).text, tr("SendProgressPopup", "generateDataing"))
        compare(child("progressValue", pop.contentItem).text, "12%")
        ledManager.progressChanged("60%", 3, 5, false)
        compare(child("progressLine", pop.contentItem).text, tr("SendProgressPopup", "sended") + ":3/5")
        ledManager.progressChanged("100%", 5, 5, true)
        verify(pop.opened) // the closing timer runs first
        tryCompare(pop, "opened", false, eventWaitMs)
        ledManager.progressChanged("1%", 0, 0, false)
        tryCompare(pop, "opened", true)
        ledManager.progressDialogClose()
        tryCompare(pop, "opened", false)
    }

    // The command results of a send that ask the operator something.
    function test_6_send_results_data() {
        return [
            { tag: "too simple", cmd: 34, type: 34, yes: "Change Password", no: "Use local password", title: "" },
            { tag: "sent, default password", cmd: 35, type: 35, yes: "Restore factory password", no: "Close", title: "Send success" },
            { tag: "split offer", cmd: 0xFE, type: 5, yes: "", no: "", title: "" }
        ]
    }
    function test_6_send_results(d) {
        ledManager.commandResult(d.cmd, "text")
        tryCompare(win.msgDlg, "opened", true)
        compare(win.msgDlg.msgType, d.type)
        if (d.yes !== "") compare(findChild(win.msgDlg.contentItem, "dlgFirst").text, tr("MainInterface", d.yes))
        if (d.no !== "") compare(findChild(win.msgDlg.contentItem, "dlgSecond").text, tr("MainInterface", d.no))
        if (d.title !== "") compare(findChild(win.msgDlg.contentItem, "dlgTitle").text, tr("MainInterface", d.title))
        if (d.cmd === 34) {
            // "Use local password" asks again before the account's password is set
            mouseClick(findChild(win.msgDlg.contentItem, "dlgSecond"))
            tryVerify(function () { return win.msgDlg.opened && win.msgDlg.msgType === 37 })
        }
        win.msgDlg.close()
    }

    function test_7_result_36_and_autosend() {
        ledManager.commandResult(36, "sent")
        tryCompare(win.msgDlg, "opened", true)
        compare(findChild(win.msgDlg.contentItem, "dlgTitle").text, tr("MainInterface", "Send success"))
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)
        // while sending automatically no dialog opens: questions and messages go to the log
        ledManager.autoSend = true
        var log = ledManager.localSavedPath() + "/AutoSend.log"
        ledManager.commandResult(34, "too simple")
        wait(20)
        verify(!win.msgDlg.visible)
        verify(/too simple\?\n$/.test(harness.readTextFile(log)), harness.readTextFile(log))
        chooser.clients.clear()
        ledManager.communicationMode = 1
        ledManager.lanMode = 0
        click("btnSend")
        wait(20)
        verify(!win.msgDlg.visible)
        verify(harness.readTextFile(log).indexOf(tr("MainInterface", "NoClientFound")) >= 0)
        ledManager.autoSend = false
    }

    // After a Wi-Fi password change that a send waited for, the send goes on with 2.
    function test_8_send_after_wifi_password() {
        ledManager.communicationMode = 0
        ledManager.needToSendDataAfterOperator = false
        win.wifiPasswordChanged(0)
        verify(!child("progressPopup").opened)
        ledManager.needToSendDataAfterOperator = true
        win.wifiPasswordChanged(2)
        compare(ledManager.needToSendDataAfterOperator, true)
        results.clear()
        win.wifiPasswordChanged(0)
        compare(ledManager.needToSendDataAfterOperator, false)
        // no hotspot here: the send reports it, and the progress popup closes with it
        tryCompare(results, "count", 1)
        compare(results.signalArguments[0][1], "NoConnectedMsg")
        tryCompare(child("progressPopup"), "opened", false)
        win.msgDlg.close()
    }

    // Rows of the list without a fake: the password for every controller we know none of,
    // the saved password shown only without secondary validation, the grouped view.
    function test_9_rows_without_passwords() {
        ledManager.communicationMode = 1
        ledManager.lanMode = 0
        chooser.clients.clear()
        ledManager.clientStateChanged("N1", "10.47.0.21", "One", "", 1, "", "", "abc", "", true)
        ledManager.clientStateChanged("N2", "10.47.0.22", "Two", "", 1, "", "", "xyz", "", true)
        ledManager.clientStateChanged("N3", "10.47.0.23", "Three", "", 1, "", "", "abc", "abc", true)
        chooser.openFor(-1)
        tryCompare(chooser, "opened", true)
        click("clientInputPwd", chooser.contentItem)
        var pwdPopup = child("networkPwdPopup")
        tryCompare(pwdPopup, "opened", true)
        var field = child("networkPwd", pwdPopup.contentItem)
        type(field, "abc123456")
        click("networkPwdPopupOk", pwdPopup.contentItem)
        expectMessage(tr("NetworkPwdPopup", "The maximum password length is 8"))
        type(field, "abc")
        click("networkPwdPopupOk", pwdPopup.contentItem)
        tryCompare(pwdPopup, "visible", false)
        compare(row("N1").savedPwd, "abc")
        compare(row("N1").status, "")
        compare(row("N2").savedPwd, "abc")
        compare(row("N2").status, tr("ClientChooser", "Password error"))
        compare(rowItem("N2", "clientPwdLink").text, tr("ClientChooser", "Password error"))

        ledManager.networkNeedSecondaryValidation = false
        click("clientShowPwd" + chooser.rowOf("N3"), chooser.contentItem)
        expectMessage("abc")
        ledManager.networkNeedSecondaryValidation = true
        verify(!rowItem("N3", "clientShowPwd").enabled)
        ledManager.networkNeedSecondaryValidation = false

        // grouped, rows of one screen group stay together in group order
        chooser.clients.setProperty(chooser.rowOf("N1"), "screen", 2)
        ledManager.showClientByGroup = true
        compare(chooser.rows().map(function (r) { return r.num }), ["N2", "N3", "N1"])
        ledManager.showClientByGroup = false

        // a reset of a controller the program does not list says nothing
        results.clear()
        click("clientReset" + chooser.rowOf("N3"), chooser.contentItem)
        wait(50)
        compare(results.count, 0)
        // one it lists but cannot reach asks for a manual initialisation
        ledManager.lanMode = 1
        ledManager.addNetworkController("10.47.0.23", 0)
        ledManager.clientStateChanged("10.47.0.23", "10.47.0.23", "Three", "", 1, "", "", "abc", "abc", true)
        var reset = rowItem("10.47.0.23", "clientReset")
        tryCompare(reset, "enabled", true)
        harness.drawn(reset)
        mouseClick(reset)
        tryCompare(results, "count", 1, eventWaitMs)
        compare(results.signalArguments[0][1],
                tr("LEDManager", "Please initialize the controller manually before performing this operation"))
        ledManager.delNetworkController("10.47.0.23")
        ledManager.lanMode = 0
        chooser.clients.clear()
    }
}
