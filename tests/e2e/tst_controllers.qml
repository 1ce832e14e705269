import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../qml/support"

// The program from its start-up document to the controllers, driven by clicks as an operator
// works it, against fake cards in the test's own network: three cards on the local network
// (two reporting, one silent), a search, a send to the two on line, the brightness read and
// set, the timer power, the client IP list; then the hotspot card in direct mode for the
// stored settings read back and the super initialisation.
//
// SORVANE_E2E_SHOTS=<folder> saves a picture of the window at each step;
// SORVANE_E2E_LANGUAGE=ar runs the whole way in Arabic (mirrored).
SorvaneTestCase {
    id: test
    name: "ControllersEndToEnd"
    // no "when: windowShown": a change of language re-evaluates every binding, the running case's too

    property var start: null
    property var win: null
    property var chooser: null
    readonly property string shots: harness.environment("SORVANE_E2E_SHOTS")
    readonly property string language: harness.environment("SORVANE_E2E_LANGUAGE")

    // The local network: the program at 10.47.0.2, the cards at .1, .3 and .4. The third
    // answers the search but sends no status report, so its row stays off line. The fourth
    // card is the one whose hotspot the computer joins for direct mode (192.168.47.1, with a
    // password of its own); it pulls play data in blocks and stays out of the search.
    readonly property string cards: JSON.stringify({ cards: [
        { address: "10.47.0.1", number: "A1B2C3", name: "Hall", networkPassword: "pw1",
          statusInterval: 0.2, walkPlayData: true, screenPara: paramBlock(),
          // its own address settings: fixed 10.47.0.1/24 by 10.47.0.254, the server 10.47.0.2:36998
          networkItems: { "01": "00FFFFFF000A2F00FE0A2F0001FFFFFFFF", "02": "0A2F00029086" } },
        { address: "10.47.0.3", number: "C0FFEE", name: "Lobby", networkPassword: "pw2",
          mac: "00-1A-2B-3C-4D-60", statusInterval: 0.2, walkPlayData: true, screenPara: paramBlock() },
        { address: "10.47.0.4", number: "D00D42", name: "Yard", networkPassword: "pw3",
          mac: "00-1A-2B-3C-4D-61", statusInterval: 3600 },
        { address: "192.168.47.1", netmask: "255.255.255.0", number: "E7E7E7", mac: "00-1A-2B-3C-4D-62",
          password: "yard2468", statusInterval: 3600, walkPlayData: true, pullSize: 1024,
          settings: storedSettings(), initAnswer: "10" } ] })
    readonly property int hotspotCard: 3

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
        // a popup places its rows after it opened; a window with nothing new draws no frame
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
    // A row of the system menu (the tool bar's settings button opens it).
    function systemMenu(type) {
        clickNamed("btnSettings")
        var menu = child("systemMenu")
        tryCompare(menu, "opened", true)
        click(menuRow(menu, type))
    }
    // A row of the advanced menu, which the system menu's "AdvancedSetting" opens.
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
    function received(card, command) {
        return harness.fakeCardReceived("lan").filter(function (e) {
            return e.card === card && e.command === command })
    }
    function direct(command) {
        return harness.fakeCardReceived("direct").filter(function (e) { return e.command === command })
    }
    // The settings page, its communication mode chosen, and back: the window switches.
    function chooseCommunication(mode) {
        systemMenu(0)
        var page = null
        tryVerify(function () { page = win.stack.currentItem; return page && page.objectName === "settingPage" })
        tryCompare(win.stack, "busy", false)
        waitForRendering(page, 300)
        chooseInCombo(child("commModeCombo", page), mode)
        if (mode === 1) click(child("lanAuto", page))
        shot("settings_" + (mode === 1 ? "lan" : "direct"))
        clickNamed("btnBack")
        tryCompare(ledManager, "communicationMode", mode)
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
    }

    // The parameter block the cards answer a parameter read with: the timer power 07:00 to
    // 22:30 on and 14:00 to 18:00 off, the brightness byte 255 − 4 (row 4 of the list).
    function paramBlock() {
        var b = []
        for (var i = 0; i < 0x90; ++i) b.push(0)
        var put = function (at, values) { for (var k = 0; k < values.length; ++k) b[at + k] = values[k] }
        put(0x11, [6, 30, 255 - 5, 0xFF, 0, 0, 20, 0, 255 - 1, 0xFF, 0, 0])
        b[0x23] = 255 - 3
        put(0x2B, [7, 0, 22, 30, 0xFF, 0, 0, 0, 0x08])
        b[0x34] = 255 - 4
        b[0x42] = 30; b[0x43] = 1; b[0x49] = 45
        return hex(b)
    }
    function hex(bytes) {
        return bytes.map(function (x) { return ("0" + x.toString(16).toUpperCase()).slice(-2) }).join("")
    }
    // The stored screen settings of the hotspot card: scan 16, 320 × 32, card 0x25, full colour.
    function storedSettings() {
        var b = []
        for (var i = 0; i < 46; ++i) b.push(0)
        b[1] = 46 - 3
        var para = [0x00, 0x10, 0x01, 0x40, 0x00, 0x20]
        for (var k = 0; k < para.length; ++k) b[3 + k] = para[k]
        b[12] = 1; b[30] = 0x25; b[32] = 2; b[41] = 1; b[42] = 2
        var sum = 0
        for (var j = 2; j < 45; ++j) sum += b[j]
        b[45] = sum & 0xFF
        return hex(b)
    }

    // A picture of the whole window, popups included, when pictures are asked for.
    function shot(name) {
        if (shots === "")
            return
        win.raise()
        wait(150)
        var image = harness.grab(win.contentItem.parent)
        verify(image, "grab " + name)
        verify(image.save(shots + "/" + (language !== "" ? language : "en") + "_" + name + ".png"), name)
    }

    // --- the run ----------------------------------------------------------------------------
    function initTestCase() {
        if (language === "ar")
            ledManager.languageIndex = 0
        // the passwords the operator gave the reporting cards before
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
        verify(harness.startFakeCard(cards, "e2", ["10.47.0.2/24", "192.168.47.2/24"]))
        verify(harness.setFakeCardFault(hotspotCard, { transport: "udp", kind: "drop", repeat: true }))
    }
    function cleanupTestCase() {
        harness.stopFakeCard()
        if (start) start.destroy()
    }

    // The search fills the list: the reporting cards on line with what they report, the
    // silent one off line; the Find button counts the rows on line.
    function test_1_findFillsTheList() {
        chooseCommunication(1)
        clickNamed("btnFind")
        tryCompare(chooser, "opened", true)
        // the reporting cards may be listed already; the search finds the silent one (an
        // empty list searches by itself on opening: wait for that search to end first)
        tryCompare(chooser, "searching", false, eventWaitMs)
        clickNamed("clientSearch", chooser.contentItem)
        tryVerify(function () { var r = row("A1B2C3"); return r && r.ol === 1 }, eventWaitMs, "Hall on line")
        tryVerify(function () { var r = row("C0FFEE"); return r && r.ol === 1 }, eventWaitMs, "Lobby on line")
        tryVerify(function () { return row("D00D42") !== null }, eventWaitMs, "Yard listed")
        compare([row("A1B2C3").name, row("A1B2C3").ip, row("A1B2C3").cardPwd, row("A1B2C3").savedPwd],
                ["Hall", "10.47.0.1", "pw1", "pw1"])
        compare([row("D00D42").name, row("D00D42").ip, row("D00D42").ol], ["Yard", "10.47.0.4", 0])
        // on line blue, off line grey; the known passwords need no link
        verify(!Qt.colorEqual(rowItem("A1B2C3", "clientOnline").color, rowItem("D00D42", "clientOnline").color))
        verify(!rowItem("A1B2C3", "clientPwdLink").visible)
        tryVerify(function () { return /2$/.test(child("btnFind").text) }, eventWaitMs, child("btnFind").text)
        shot("01_controller_list")
        chooser.finish()
        tryCompare(chooser, "visible", false)
    }

    // Send on the local network: the two on-line cards take the play data under their own
    // numbers, the rows tell how it went; the silent card gets nothing.
    function test_2_sendToTheTwoOnLine() {
        harness.clearFakeCard()
        clickNamed("btnSend")
        tryCompare(chooser, "opened", true)
        tryVerify(function () { var r = row("A1B2C3"); return r && r.ol === 1 }, eventWaitMs)
        verify(row("A1B2C3").chk && row("C0FFEE").chk)
        // the off-line row is taken out of the selection by hand too
        click(rowItem("D00D42", "clientCheck"))
        verify(!row("D00D42").chk)
        clickNamed("clientOk", chooser.contentItem)
        tryCompare(chooser, "visible", false)
        var taken = []
        tryVerify(function () {
            taken = received(0, "data").concat(received(1, "data"))
            return taken.length === 2 }, 30000, "both cards take the play data")
        for (var i = 0; i < taken.length; ++i) {
            compare(taken[i].verdict, "ok")
            compare(taken[i].walk, "ok", "the play-data reader reads what card " + taken[i].card + " took")
            verify(taken[i].programs >= 1)
        }
        compare(received(0, "data")[0].names[1], "A1B2C3")
        compare(received(1, "data")[0].names[1], "C0FFEE")
        compare(harness.fakeCardReceived("lan").filter(function (e) { return e.card === 2 }).length, 0)
        // the send ends with each card's result where the operator sees it
        tryCompare(win.msgDlg, "opened", true, 30000)
        verify(!child("sendWatch").opened)
        compare(dialogText().split("\n").sort(), ["Hall (A1B2C3): " + tr("LEDManager", "SendSuccess"),
                                                  "Lobby (C0FFEE): " + tr("LEDManager", "SendSuccess")])
        shot("02_send_result")
        answerAndWaitClosed(win.msgDlg, function () { clickNamed("dlgFirst", win.msgDlg.contentItem) })
        // the list, opened again, keeps each row's result
        clickNamed("btnFind")
        tryCompare(chooser, "opened", true)
        var done = tr("LEDManager", "SendSuccess")
        tryVerify(function () { return row("A1B2C3").status === done && row("C0FFEE").status === done },
                  eventWaitMs, "both rows report the send")
        compare(row("D00D42").status, "")
        shot("02_row_statuses")
        chooser.finish()
        tryCompare(chooser, "visible", false)
    }

    // Brightness: the popup opens on the level the card holds (255 − 251 = row 4); row 3
    // reaches the card as 255 − 3 = 252.
    function test_3_brightness() {
        harness.clearFakeCard()
        systemMenu(4)
        tryCompare(chooser, "opened", true)
        tryVerify(function () { var r = row("A1B2C3"); return r && r.ol === 1 }, eventWaitMs)
        click(rowItem("C0FFEE", "clientCheck")) // one card: its level is read
        clickNamed("clientOk", chooser.contentItem)
        var level = win.commands.levelPopup
        tryCompare(level, "opened", true, eventWaitMs)
        compare(level.kind, "bright")
        compare(level.row, 4)
        chooseInCombo(child("levelPopupCombo", level.contentItem), 3)
        shot("03_brightness")
        clickNamed("levelPopupOk", level.contentItem)
        var sets = []
        tryVerify(function () { sets = received(0, "0A"); return sets.length > 0 }, eventWaitMs)
        verify(sets[0].hex.indexOf("AA55AA5500000AFC04") >= 0, sets[0].hex)
        compare(received(1, "0A").length, 0)
        // the command ends with the card's answer where the operator reads it
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        compare(dialogText(), "Hall (A1B2C3): " + tr("LEDManager", "SendSuccess"))
        shot("03_brightness_result")
        answerAndWaitClosed(win.msgDlg, function () { clickNamed("dlgFirst", win.msgDlg.contentItem) })
    }

    // Brightness with both cards ticked, twice: the popup opens on the level the first card
    // holds, and the level set reaches each card, each with its own result. The network
    // settings, one card's own address, take one ticked card only and say so.
    function test_3b_brightnessToEveryTickedCard() {
        var levels = [2, 5]
        for (var round = 0; round < levels.length; ++round) {
            harness.clearFakeCard()
            systemMenu(4)
            tryCompare(chooser, "opened", true)
            tryVerify(function () { var r = row("A1B2C3"); return r && r.ol === 1 }, eventWaitMs)
            tryVerify(function () { var r = row("C0FFEE"); return r && r.ol === 1 }, eventWaitMs)
            if (!row("A1B2C3").chk) click(rowItem("A1B2C3", "clientCheck"))
            if (!row("C0FFEE").chk) click(rowItem("C0FFEE", "clientCheck"))
            verify(row("A1B2C3").chk && row("C0FFEE").chk)
            shot("03b_both_ticked_" + round)
            clickNamed("clientOk", chooser.contentItem)
            var level = win.commands.levelPopup
            tryCompare(level, "opened", true, eventWaitMs)
            compare(level.kind, "bright")
            compare(level.row, 4)
            verify(!win.msgDlg.opened, "no message before the popup")
            chooseInCombo(child("levelPopupCombo", level.contentItem), levels[round])
            shot("03b_brightness_" + round)
            clickNamed("levelPopupOk", level.contentItem)
            tryVerify(function () { return received(0, "0A").length > 0 && received(1, "0A").length > 0 },
                      eventWaitMs, "both cards take the brightness")
            var frame = "AA55AA5500000A" + (255 - levels[round]).toString(16).toUpperCase() + "04"
            for (var card = 0; card < 2; ++card) {
                compare(received(card, "0A").length, 1)
                verify(received(card, "0A")[0].hex.indexOf(frame) >= 0, received(card, "0A")[0].hex)
            }
            tryCompare(win.msgDlg, "opened", true, eventWaitMs)
            compare(dialogText().split("\n").sort(), ["Hall (A1B2C3): " + tr("LEDManager", "SendSuccess"),
                                                      "Lobby (C0FFEE): " + tr("LEDManager", "SendSuccess")])
            shot("03b_brightness_result_" + round)
            answerAndWaitClosed(win.msgDlg, function () { clickNamed("dlgFirst", win.msgDlg.contentItem) })
        }
        harness.clearFakeCard()
        win.showControllerChooser(15)
        tryCompare(chooser, "opened", true)
        verify(row("A1B2C3").chk && row("C0FFEE").chk)
        clickNamed("clientOk", chooser.contentItem)
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        compare(dialogText(), tr("ClientChooser", "tickOneController"))
        shot("03b_network_settings_one_card")
        answerAndWaitClosed(win.msgDlg, function () { clickNamed("dlgFirst", win.msgDlg.contentItem) })
        verify(chooser.opened, "the chooser stays for another choice")
        compare(harness.fakeCardReceived("lan").filter(function (e) { return e.command === "lan query" }).length, 0)
        chooser.finish()
        tryCompare(chooser, "visible", false)
    }

    // The timer power from the advanced menu: read from the card, shown, sent back.
    function test_4_timerPower() {
        harness.clearFakeCard()
        advancedMenu(9)
        tryCompare(chooser, "opened", true)
        tryVerify(function () { var r = row("A1B2C3"); return r && r.ol === 1 }, eventWaitMs)
        if (row("C0FFEE").chk) click(rowItem("C0FFEE", "clientCheck"))
        clickNamed("clientOk", chooser.contentItem)
        var popup = win.commands.timerPower
        tryCompare(popup, "opened", true, eventWaitMs)
        // what the card holds
        compare([popup.rows[0].on, popup.rows[0].start, popup.rows[0].end], [true, "07:00", "22:30"])
        compare([popup.rows[1].on, popup.rows[1].start, popup.rows[1].end], [false, "14:00", "18:00"])
        shot("04_timer_power")
        clickNamed("timerPowerPopupOk", popup.contentItem)
        tryVerify(function () { return received(0, "0D").length > 0 }, eventWaitMs)
        // the clock first, then the schedule as read: on at 07:00, off at 22:30, the second unused
        compare(received(0, "07").length, 1)
        var schedule = received(0, "0D")[0].hex
        verify(schedule.indexOf("AA55AA5500000D0700161EFFFFFFFF0804") > 0, schedule)
        compare(received(1, "0D").length, 0)
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        compare(dialogText(), "Hall (A1B2C3): " + tr("LEDManager", "SendSuccess"))
        answerAndWaitClosed(win.msgDlg, function () { clickNamed("dlgFirst", win.msgDlg.contentItem) })
    }

    // The client IP list of the settings page finds the cards on the local network.
    function test_5_clientIPList() {
        systemMenu(0)
        var page = null
        tryVerify(function () { page = win.stack.currentItem; return page && page.objectName === "settingPage" })
        tryCompare(win.stack, "busy", false)
        clickNamed("clientIPButton", page)
        var list = page.clientIPList
        tryCompare(list.popup, "opened", true)
        clickNamed("clientIPSearch", list.popup.contentItem)
        tryVerify(function () { return list.rowOf("A1B2C3") >= 0 && list.rowOf("C0FFEE") >= 0 }, eventWaitMs)
        compare(list.rows.get(list.rowOf("A1B2C3")).ip, "10.47.0.1")
        // a row asks its card for its address settings
        var i = list.rowOf("A1B2C3")
        var rowName = null
        tryVerify(function () { rowName = findChild(list.popup.contentItem, "clientIPRowName" + i); return rowName !== null })
        click(rowName)
        tryVerify(function () { return list.rows.get(i).type !== -1 }, eventWaitMs, "the card's address settings")
        var r = list.rows.get(i)
        compare([r.type, r.ip, r.mask, r.gateway, r.dns, r.server, r.port],
                [1, "10.47.0.1", "255.255.255.0", "10.47.0.254", "", "10.47.0.2", "36998"])
        shot("05_client_ip")
        clickNamed("clientIPSet" + i, list.popup.contentItem)
        tryCompare(list.setter, "opened", true)
        compare(child("clientIPAddress", list.setter.contentItem).text, "10.47.0.1")
        compare(child("clientIPServer", list.setter.contentItem).text, "10.47.0.2:36998")
        shot("05_client_ip_setter")
        list.setter.close()
        list.close()
        clickNamed("btnBack")
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
    }

    // Direct mode on the hotspot card, which has a password of its own: the first send asks
    // for it, the second sends with its progress popup.
    function test_6_directSendShowsItsProgress() {
        chooseCommunication(0)
        clickNamed("btnSend")
        var pwd = child("directPasswordPopup")
        tryCompare(pwd, "opened", true, eventWaitMs)
        var field = child("passwordInput", pwd.contentItem)
        // keys go to the active window
        win.requestActivate()
        tryVerify(function () { return win.active })
        mouseClick(field)
        field.forceActiveFocus()
        var typed = "yard2468"
        for (var i = 0; i < typed.length; ++i) keyClick(typed[i])
        shot("06_direct_password")
        clickNamed("directPasswordPopupOk", pwd.contentItem)
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        compare(dialogText(), tr("DirectPasswordPopup", "LoginSuccess"))
        win.msgDlg.close()
        tryCompare(pwd, "visible", false)
        compare(direct("data").length, 0)

        // the card pulls the data in small blocks, taking its time over each
        harness.clearFakeCard()
        verify(harness.setFakeCardFault(hotspotCard, { transport: "direct", kind: "split", parts: 1, pause: 0.2, repeat: true }))
        var progress = child("progressPopup")
        clickNamed("btnSend")
        tryCompare(progress, "opened", true)
        tryVerify(function () { return progress.cur > 0 && progress.cur < progress.all }, eventWaitMs, "part of the data sent")
        compare(child("progressLine", progress.contentItem).text,
                tr("SendProgressPopup", "sended") + ":" + progress.cur + "/" + progress.all)
        shot("07_send_progress")
        var taken = []
        tryVerify(function () {
            taken = direct("data")
            return taken.length > 0 }, 30000, "the card takes the play data")
        compare(taken[0].verdict, "ok")
        compare(taken[0].walk, "ok")
        verify(direct("pulled block").length > 1)
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        compare(dialogText(), tr("LEDManager", "SendSuccess"))
        shot("08_send_done")
        win.msgDlg.close()
        tryCompare(progress, "visible", false, eventWaitMs)
    }

    // The stored settings read back differ from the screen's, and Yes takes the card's;
    // the initialisation row opens its popup without a question first, and the super
    // initialisation, which the card does not take as the ordinary one, opens the wizard.
    function test_7_readBackAndSuperInitialisation() {
        var before = ledManager.screenReadbackPara
        clickNamed("btnReadBack")
        var readBack = win.commands.readBack
        tryCompare(readBack, "opened", true)
        clickNamed("readBackPopupOk", readBack.contentItem)
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        compare(win.msgDlg.msgType, 11, dialogText())
        shot("09_readback")
        clickNamed("dlgFirst", win.msgDlg.contentItem)
        tryVerify(function () { return ledManager.screenReadbackPara !== before })
        var read = ledManager.screenReadbackPara.split("|")
        verify(read.indexOf("320") >= 0 && read.indexOf("32") >= 0, ledManager.screenReadbackPara)
        verify(direct("82").length > 0)
        tryCompare(win.msgDlg, "visible", false)

        advancedMenu(7)
        var init = win.commands.initCard
        tryCompare(init, "opened", true)
        clickNamed("initCardPopupSuper", init.contentItem)
        var wizard = win.commands.wizard
        tryCompare(wizard, "opened", true, eventWaitMs)
        compare(wizard.step, 0)
        shot("10_super_init_wizard")
        wizard.close()
    }
}
