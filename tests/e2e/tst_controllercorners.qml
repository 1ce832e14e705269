import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../qml/support"

// The corners of the controller roads at the program's window, driven by clicks and keys
// against two fake cards on the local network: a firmware file chosen from the advanced
// menu goes through the controller list to the controllers picked there, each checked for
// its model first; the test scan keeps the scan the card showed when it was stopped; a
// settings block too short to read changes no page; the brightness popup sends what it
// shows.
//
// SORVANE_E2E_SHOTS=<folder> saves a picture of the window at each step.
SorvaneTestCase {
    id: test
    name: "ControllerCorners"

    property var start: null
    property var win: null
    property var chooser: null
    readonly property string shots: harness.environment("SORVANE_E2E_SHOTS")

    // The program at 10.47.0.2; "Hall" at .1 is of model 0x25 and answers a whole
    // settings block; "Lobby" at .3 is of model 0x44 and answers the parameter read with a
    // single byte.
    readonly property string cards: JSON.stringify({ cards: [
        { address: "10.47.0.1", number: "A1B2C3", name: "Hall", networkPassword: "pw1",
          model: 0x25, cardCode: 0x25, statusInterval: 0.2, screenPara: paramBlock(), progressFrames: 2 },
        { address: "10.47.0.3", number: "C0FFEE", name: "Lobby", networkPassword: "pw2",
          mac: "00-1A-2B-3C-4D-60", model: 0x44, cardCode: 0x44, statusInterval: 0.2, screenPara: "" } ] })

    function tr(context, key) { return qsTranslate(context, key) }

    // --- pieces of the window ---------------------------------------------------------------
    function child(name, from) {
        var c = findChild(from || win.contentItem.parent, name)
        if (!c) c = findChild(win.contentItem, name)
        verify(c, name)
        return c
    }
    // Scrolls the flickables around item until it shows.
    function reveal(item) {
        var f = item.parent
        while (f && (f.contentY === undefined || f.contentItem === undefined || f.flicking === undefined))
            f = f.parent
        if (!f)
            return
        var y = item.mapToItem(f.contentItem, 0, 0).y
        if (y < f.contentY || y + item.height > f.contentY + f.height)
            f.contentY = Math.max(0, Math.min(y - 10, f.contentHeight - f.height))
        reveal(f)
    }
    function click(item) {
        verify(item.visible && item.enabled, item.objectName + " usable")
        reveal(item)
        waitForRendering(item, 300)
        mouseClick(item)
        wait(0)
    }
    function clickNamed(name, from) { click(child(name, from)) }
    function menuRow(menu, type) {
        for (var i = 0; i < menu.model.count; ++i)
            if (menu.model.get(i).type === type && menu.model.get(i).cap !== "")
                return findChild(menu.contentItem, "menuRow" + i)
        return null
    }
    function systemMenu(type) {
        clickNamed("btnSettings")
        var menu = child("systemMenu")
        tryCompare(menu, "opened", true)
        click(menuRow(menu, type))
    }
    function advancedMenu(type) {
        systemMenu(9)
        var menu = child("advancedMenu")
        tryCompare(menu, "opened", true)
        click(menuRow(menu, type))
    }
    function chooseInCombo(combo, index) {
        click(combo)
        tryCompare(combo.popup, "opened", true)
        var row = null
        tryVerify(function () { row = combo.popup.contentItem.itemAtIndex(index); return row !== null })
        waitForRendering(row, 300)
        mouseClick(row)
        tryCompare(combo, "currentIndex", index)
    }
    function dialogText() { return findChild(win.msgDlg.contentItem, "dlgMessage").text }
    function closeDialog() {
        answerAndWaitClosed(win.msgDlg, function () { clickNamed("dlgFirst", win.msgDlg.contentItem) })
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
    // The chooser, opened by a menu row, with only the given cards ticked, accepted.
    function pickOnly(nums) {
        tryCompare(chooser, "opened", true)
        tryVerify(function () { var r = row("C0FFEE"); return r && r.ol === 1 && row("A1B2C3").ol === 1 }, eventWaitMs)
        var all = ["A1B2C3", "C0FFEE"]
        for (var i = 0; i < all.length; ++i)
            if (row(all[i]).chk !== (nums.indexOf(all[i]) >= 0)) click(rowItem(all[i], "clientCheck"))
        clickNamed("clientOk", chooser.contentItem)
        tryCompare(chooser, "visible", false)
    }
    function received(card, command) {
        return harness.fakeCardReceived("lan").filter(function (e) {
            return e.card === card && (command === "" || e.command === command) })
    }

    // The parameter block of "Hall": the brightness byte 255 − 4 (row 4 of the list).
    function paramBlock() {
        var b = []
        for (var i = 0; i < 0x90; ++i) b.push(0)
        b[0x33] = 0xFF
        b[0x34] = 255 - 4
        return hex(b)
    }
    function hex(bytes) {
        return bytes.map(function (x) { return ("0" + x.toString(16).toUpperCase()).slice(-2) }).join("")
    }
    // A firmware file: length, an image of n bytes whose last four are the model code, two
    // version bytes and one more.
    function firmware(name, n, model) {
        var b = [(n >> 24) & 0xFF, (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF]
        for (var i = 0; i < n; ++i) b.push((i * 13 + 5) & 0xFF)
        b[b.length - 4] = model
        b[b.length - 3] = 0x1A
        b[b.length - 2] = 0x01
        return harness.makeFile(name, hex(b))
    }

    function shot(name) {
        if (shots === "")
            return
        win.raise()
        wait(150)
        var image = harness.grab(win.contentItem.parent)
        verify(image, "grab " + name)
        verify(image.save(shots + "/corners_" + name + ".png"), name)
    }

    // --- the run ----------------------------------------------------------------------------
    function initTestCase() {
        harness.setSetting("ntpwdA1B2C3", "pw1")
        harness.setSetting("ntpwdC0FFEE", "pw2")
        var c = Qt.createComponent("qrc:/winMain.qml")
        compare(c.status, Component.Ready, c.errorString())
        start = c.createObject(null)
        verify(start)
        tryVerify(function () { return start.loader.status === Loader.Ready }, eventWaitMs, "the main window loads")
        win = start.loader.item
        tryCompare(start.splash, "visible", false)
        tryCompare(win, "visible", true)
        waitForRendering(win.contentItem)
        chooser = child("clientChooser")
        verify(harness.startFakeCard(cards, "e3", ["10.47.0.2/24"]))
    }
    function cleanupTestCase() {
        harness.answerFileChooser([])
        harness.stopFakeCard()
        if (start) start.destroy()
    }

    // The local network, where both cards report.
    function test_0_localNetwork() {
        systemMenu(0)
        var page = null
        tryVerify(function () { page = win.stack.currentItem; return page && page.objectName === "settingPage" })
        tryCompare(win.stack, "busy", false)
        waitForRendering(page, 300)
        chooseInCombo(child("commModeCombo", page), 1)
        click(child("lanAuto", page))
        clickNamed("btnBack")
        tryCompare(ledManager, "communicationMode", 1)
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
        clickNamed("btnFind")
        tryCompare(chooser, "opened", true)
        tryCompare(chooser, "searching", false, eventWaitMs)
        tryVerify(function () { var r = row("C0FFEE"); return r && r.ol === 1 }, eventWaitMs, "Lobby on line")
        tryVerify(function () { var r = row("A1B2C3"); return r && r.ol === 1 }, eventWaitMs, "Hall on line")
        chooser.finish()
        tryCompare(chooser, "visible", false)
    }

    // Upgrade firmware, Yes, a file: the controller list opens for the operator to pick
    // the controllers; each is asked for its model first and takes only an image of its
    // own; the progress shows per controller and the results are told per controller.
    function test_1_upgradeThroughTheList() {
        harness.clearFakeCard()
        var file = firmware("fw25.bin", 6000, 0x25)
        verify(file !== "")
        advancedMenu(8)
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), tr("MainInterface", "Upgrade") + "?")
        harness.answerFileChooser([file])
        clickNamed("dlgFirst", win.msgDlg.contentItem)
        tryCompare(chooser, "opened", true)
        compare(chooser.operation, 7)
        compare(child("clientTitle", chooser.contentItem).text.indexOf(tr("ClientChooser", "SelectController")), 0)
        shot("01_upgrade_list")
        // Hall answers slowly and reports its progress while it stores the image
        for (var k = 0; k < 3; ++k)
            verify(harness.setFakeCardFault(0, { transport: "lan", kind: "split", parts: 1, pause: 1.0 }))
        pickOnly(["A1B2C3", "C0FFEE"])
        var watch = child("sendWatch")
        tryCompare(watch, "opened", true)
        compare(child("sendWatchTitle", watch.contentItem).text.indexOf(tr("LEDManager", "Upgrade") + ": "), 0)
        // Lobby's refusal is there at once, Hall's row runs
        tryVerify(function () { return watch.doneCount === 1 }, eventWaitMs)
        shot("02_upgrade_progress")
        tryCompare(win.msgDlg, "opened", true, 30000)
        var refusal = tr("LEDManager", "upgradeFileNotMatch") + "\n" + tr("LEDManager", "upgradeFileModel")
                      + ":" + tr("LEDManager", "unknownModel").arg("0x25") + "\n" + tr("LEDManager", "controllerModel")
                      + ":Orvask A120E (0x44)"
        var lines = dialogText().split("\n")
        var at = lines.indexOf("Hall (A1B2C3): " + tr("LEDManager", "UpgradeSuccess"))
        verify(at >= 0, dialogText())
        lines.splice(at, 1)
        compare(lines.join("\n"), "Lobby (C0FFEE): " + refusal)
        shot("03_upgrade_results")
        closeDialog()
        // Hall took the whole image after its model was read; Lobby was asked and given nothing
        var hall = received(0, "")
        var asked = -1, header = -1
        for (var i = 0; i < hall.length; ++i) {
            if (asked < 0 && hall[i].command === "83") asked = i
            if (header < 0 && hall[i].command === "upgrade header") header = i
        }
        verify(asked >= 0 && header > asked, "the model is read before the image is announced")
        compare(received(0, "upgrade header").length, 1)
        var image = received(0, "firmware")
        compare(image.length, 1)
        compare(image[0].verdict, "ok")
        compare(received(1, "83").length, 1)
        compare(received(1, "upgrade header").length, 0)
        compare(received(1, "firmware").length, 0)
    }

    // The test scan of the menu: the popup shows the candidate the card is showing; the
    // candidate shown when the operator stops is the screen's scan, with no settings page.
    function test_2_testScanKeepsWhatWasShown() {
        harness.clearFakeCard()
        var descs = []
        for (var i = 0; i < ledManager.allScanDesc.length; ++i)
            descs.push(ledManager.allScanNums[i] + ":" + ledManager.allScanDesc[i])
        var before = ledManager.screenScan
        verify(descs.length >= 3)
        compare(ledManager.screenCurrentScanDesc, descs[before])
        advancedMenu(0)
        pickOnly(["A1B2C3"])
        var popup = child("menuTestScanPopup")
        tryCompare(popup, "opened", true, eventWaitMs)
        compare(win.stack.depth, 1)
        var label = child("testScanCurrent", popup.contentItem)
        compare(label.text, tr("TestScanPopup", "Scan:") + " " + ledManager.screenCurrentScanDesc)
        clickNamed("menuTestScanPopupOk", popup.contentItem)
        tryCompare(popup, "scanning", true)
        // the first candidate is the screen's own, the next one follows after 4 s
        tryCompare(label, "text", tr("TestScanPopup", "Scan:") + " " + descs[before], eventWaitMs)
        var next = (before + 1) % descs.length
        tryCompare(label, "text", tr("TestScanPopup", "Scan:") + " " + descs[next], 9000)
        shot("04_test_scan")
        compare(ledManager.screenScan, before) // not while it runs
        clickNamed("menuTestScanPopupOk", popup.contentItem)
        tryCompare(popup, "scanning", false)
        tryCompare(ledManager, "screenScan", next)
        compare(ledManager.screenCurrentScanDesc, descs[next])
        var scans = received(0, "97").filter(function (e) { return e.name === "test scan" })
        compare(scans.length, 2)
        tryVerify(function () { return received(0, "97").filter(function (e) { return e.name === "scan parameters" }).length > 0 },
                  eventWaitMs, "the card is given the scan kept")
        clickNamed("menuTestScanPopupCancel", popup.contentItem)
        tryCompare(popup, "visible", false)
        compare(ledManager.screenScan, next)
    }

    // A card that answers the schedule read with one byte: the operator is told, and the
    // timed brightness page does not open with made-up steps.
    function test_3_shortSettingsReply() {
        var popup = win.commands.timerBright
        advancedMenu(10)
        pickOnly(["C0FFEE"])
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        compare(dialogText(), tr("LEDManager", "settingsReplyTooShort"))
        shot("05_short_reply")
        closeDialog()
        wait(200)
        verify(!popup.opened)
    }

    // The brightness popup: a level typed into the open list is the level shown and the
    // level one OK sends (row 7 is level 9: 255 − 7).
    function test_4_brightnessTyped() {
        harness.clearFakeCard()
        systemMenu(4)
        pickOnly(["A1B2C3"])
        var level = win.commands.levelPopup
        tryCompare(level, "opened", true, eventWaitMs)
        compare(level.row, 4)
        var combo = child("levelPopupCombo", level.contentItem)
        win.requestActivate()
        tryVerify(function () { return win.active })
        click(combo)
        tryCompare(combo.popup, "opened", true)
        keyClick("9")
        // the typed level is the one shown, and the list no longer covers the buttons
        tryCompare(combo.popup, "visible", false)
        compare(combo.displayText, "9")
        shot("06_brightness_typed")
        clickNamed("levelPopupOk", level.contentItem)
        tryCompare(level, "visible", false)
        var sets = []
        tryVerify(function () { sets = received(0, "0A"); return sets.length > 0 }, eventWaitMs)
        compare(sets.length, 1)
        verify(sets[0].hex.indexOf("AA55AA5500000AF804") >= 0, sets[0].hex)
    }
}
