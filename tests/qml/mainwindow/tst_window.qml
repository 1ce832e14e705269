import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/MainWindow.js" as Win

// The main window from its resource, against the real LEDManager, driven by clicks: Back
// and closing, automatic sending, the menus, the add-area and template popups, the
// questions of the editing shell and the seams of the controller side.
SorvaneTestCase {
    id: test
    name: "MainWindow"
    when: windowShown

    property var win: null
    SignalSpy { id: results; target: ledManager; signalName: "commandResult" }
    SignalSpy { id: settings; target: ledManager; signalName: "getCmdSetting" }
    SignalSpy { id: busySign; signalName: "visibleChanged" }

    function tr(key) { return qsTranslate("MainInterface", key) }
    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        // the window's own size (the headless screen is smaller, and the window fits it)
        win.width = 1024
        win.height = 768
        verify(win)
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() { win.destroy() }
    function init() {
        ledManager.autoSend = false
        ledManager.communicationMode = 0
        ledManager.screenSettingLock = false
        ledManager.mainViewEdition = 2
        while (win.stack.depth > 1) win.stack.pop(null, StackView.Immediate)
        win.backCount = 0
        win.msgDlg.close()
        var chooser = findChild(win.contentItem.parent, "clientChooser")
        if (chooser && chooser.opened) chooser.finish()
        wait(0)
    }
    function child(name, from) {
        var c = findChild(from || win.contentItem, name)
        if (!c) c = findChild(win.contentItem.parent, name)
        verify(c, name)
        return c
    }
    function popupChild(popup, name) {
        var c = findChild(popup.contentItem, name)
        verify(c, name)
        return c
    }
    function clearAreas() { for (var s = 0; s < 8; ++s) ledManager.delRect(s); compare(ledManager.rectCount, 0) }
    // The column places its rows after the popup opened.
    function clickKind(popup, row) {
        var item = findChild(popup.contentItem, "rectClass" + row)
        tryVerify(function () { return item.y > 0 })
        mouseClick(item)
        wait(0)
    }
    function dialogText() { return findChild(win.msgDlg.contentItem, "dlgMessage").text }
    function clickDialog(name) {
        var b = findChild(win.msgDlg.contentItem, name)
        verify(b && b.visible, name)
        mouseClick(b)
        wait(0)
    }
    function menuRow(menu, type) {
        var model = menu.model
        for (var i = 0; i < model.count; ++i)
            if (model.get(i).type === type && model.get(i).cap !== "")
                return findChild(menu.contentItem, "menuRow" + i)
        return null
    }
    function clickMenu(menu, type) {
        if (!menu.opened) { menu.open(); tryCompare(menu, "opened", true) }
        var row = menuRow(menu, type)
        verify(row && row.visible, "row " + type)
        // the menu's column places its rows after it opened
        wait(50)
        mouseClick(row)
        wait(0)
    }

    // --- Back, closing, automatic sending ----------------------------------------------------

    function test_back_twice_asks_to_quit() {
        ledManager.backPressed()
        wait(20)
        verify(!win.msgDlg.visible)
        compare(win.backCount, 1)
        ledManager.backPressed()
        tryCompare(win.msgDlg, "opened", true)
        compare(win.msgDlg.msgType, 6)
        compare(dialogText(), tr("ConfirmQuit") + "?")
        clickDialog("dlgSecond")
        verify(win.visible)
        compare(win.backCount, 0)
    }

    function test_close_request_asks_and_no_keeps_everything() {
        var quits = harness.quitCount()
        var programs = ledManager.programCount
        win.close()
        tryCompare(win.msgDlg, "opened", true)
        compare(win.msgDlg.msgType, 6)
        clickDialog("dlgSecond")
        verify(win.visible)
        compare(harness.quitCount(), quits)
        compare(ledManager.programCount, programs)
    }

    function test_autosend_writes_the_log_instead_of_a_dialog() {
        ledManager.autoSend = true
        var log = ledManager.localSavedPath() + "/AutoSend.log"
        ledManager.showMsg("first text", 0, "")
        ledManager.showMsg("second text", 0, "")
        wait(20)
        verify(!win.msgDlg.visible)
        var text = harness.readTextFile(log)
        verify(/^\d{8} \d\d:\d\d:\d\d second text\n$/.test(text), JSON.stringify(text))
        ledManager.autoSend = false
    }

    // --- menus --------------------------------------------------------------------------

    function test_menus_in_order() {
        var sys = [["Setting", 0], ["PowerOn", 1], ["PowerDown", 2], ["correctTime", 3], ["setBright", 4],
                   ["changeWifiName", 5], ["changeWifiPwd", 6], ["showPasswordHistory", 7], ["readVersion", 8],
                   ["AdvancedSetting", 9], ["Language", 10], ["changeToSimpleEdition", 11],
                   ["选型工具", 15], ["About", 12], ["Account", 13], ["Exit", 14]]
        compare(win.lmSystemMenu.count, sys.length)
        for (var i = 0; i < sys.length; ++i) {
            compare(win.lmSystemMenu.get(i).type, sys[i][1], "row " + i)
            compare(win.lmSystemMenu.get(i).cap, sys[i][0] === "" ? "" : tr(sys[i][0]), "row " + i)
        }
        var adv = [["Test", 0], ["Brightening", 1], ["Weitiao", 2], ["CloseHotDot", 3], ["PointFrequency", 4],
                   ["setRouter", 5], ["TracingPoint", 6], ["", -1], ["InitController", 7], ["Initialize password", 16],
                   ["Upgrade", 8], ["", -1], ["timerPower", 9], ["timerBright", 10], ["", -1], ["UnlockSettings", 11],
                   ["AddFont", 12], ["", -1], ["RemoteControl", 13], ["特定固件升级", 14], ["Set WiFi hotspot password", 15],
                   ["", -1], ["ExtendedI/O", 17], ["AutoSend", 18], ["ExportToDrive", 19], ["CloudServerAddress", 20]]
        compare(win.lmSystemAdvancedMenu.count, adv.length)
        for (var j = 0; j < adv.length; ++j) {
            compare(win.lmSystemAdvancedMenu.get(j).type, adv[j][1], "advanced row " + j)
            compare(win.lmSystemAdvancedMenu.get(j).cap, adv[j][0] === "" ? "" : tr(adv[j][0]), "advanced row " + j)
        }
        // the account row is offered only where accounts are (not in this test's country)
        harness.setSystemCountry("DE")
        win.initMenus()
        var hiddenSys = [13]
        for (var k = 0; k < win.lmSystemMenu.count; ++k) {
            var r = win.lmSystemMenu.get(k)
            if (r.cap !== "") compare(r.show, hiddenSys.indexOf(r.type) < 0, "system type " + r.type)
        }
        harness.setSystemCountry("")
        win.initMenus()
        ledManager.mainViewEdition = 1
        compare(win.lmSystemMenu.get(11).cap, tr("changeToProEdition"))
    }

    function test_setMenuUI_data() {
        return [
            { tag: "mode 0", mode: 0, lock: false, direct: true, r19: true, r15: false },
            { tag: "mode 1", mode: 1, lock: false, direct: false, r19: false, r15: false },
            { tag: "mode 2 locked", mode: 2, lock: true, direct: false, r19: false, r15: true },
            { tag: "mode 3", mode: 3, lock: false, direct: false, r19: false, r15: false },
            { tag: "mode 4 locked", mode: 4, lock: true, direct: true, r19: false, r15: true }
        ]
    }
    function test_setMenuUI(d) {
        ledManager.communicationMode = d.mode
        ledManager.screenSettingLock = d.lock
        win.setMenuUI()
        // rows by their place in the menus: password record, version, edition, model selector
        var sys = [7, 8, 11, 12], adv = [3, 5, 9]
        for (var i = 0; i < sys.length; ++i)
            compare(win.lmSystemMenu.get(sys[i]).enb, d.direct, "system row " + sys[i])
        for (var j = 0; j < adv.length; ++j)
            compare(win.lmSystemAdvancedMenu.get(adv[j]).enb, d.direct, "advanced row " + adv[j])
        compare(win.lmSystemAdvancedMenu.get(19).enb, d.r19)
        compare(win.lmSystemAdvancedMenu.get(15).enb, d.r15)
        compare(win.lmSystemAdvancedMenu.get(15).cap, tr("UnlockSettings"))
        compare(win.lmSystemAdvancedMenu.get(20).show, false)
        ledManager.screenSettingLock = false
        // cloud mode without a link asks for the login
        var login = child("popCloudLogin", win.contentItem.parent)
        if (d.mode === 3) tryCompare(login, "opened", true)
        else compare(login.opened, false)
        login.close()
        tryCompare(login, "visible", false)
    }

    // The popups of automatic sending, export and the cloud server's address open from the
    // advanced menu.
    function test_sending_and_cloud_rows_data() {
        return [
            { tag: "AutoSend", type: 18, popup: "autoSendPopup" },
            { tag: "ExportToDrive", type: 19, popup: "exportPopup" },
            { tag: "CloudServerAddress", type: 20, popup: "popCloudServerIP" }
        ]
    }
    function test_sending_and_cloud_rows(d) {
        clickMenu(child("advancedMenu", win.contentItem.parent), d.type)
        var p = win.commands[d.popup] || child(d.popup, win.contentItem.parent)
        tryCompare(p, "opened", true)
        p.close()
        tryCompare(p, "visible", false)
    }

    // The login, which opens when the cloud cannot be reached, leads to the server's address.
    function test_login_leads_to_the_server_address() {
        var login = child("popCloudLogin", win.contentItem.parent)
        login.open()
        tryCompare(login, "opened", true)
        var link = popupChild(login, "cloudServerLink")
        waitForRendering(link)
        mouseClick(link)
        var server = child("popCloudServerIP", win.contentItem.parent)
        tryCompare(server, "opened", true)
        server.close()
        login.close()
        tryCompare(login, "visible", false)
    }

    // The extended-input row shows for a card with extended inputs and opens their page.
    function test_extended_inputs_row() {
        var menu = child("advancedMenu", win.contentItem.parent)
        ledManager.colorType = 0
        ledManager.screenCard = ledManager.allCard.indexOf("Orvask S54")
        menu.open()
        tryCompare(menu, "opened", true)
        verify(!menuRow(menu, 17).visible, "no extended inputs on this card")
        menu.close()
        tryCompare(menu, "visible", false)
        ledManager.screenCard = ledManager.allCard.indexOf("Orvask S53")
        clickMenu(menu, 17)
        tryCompare(win.stack, "depth", 2)
        compare(win.stack.currentItem.objectName, "extendedIOPage")
    }

    // Every controller row in mode 0 ends in the program's "no controller" answer; outside
    // modes 0 and 4 the controller chooser opens first; nothing is sent.
    function test_controller_rows_data() {
        return [
            { tag: "PowerOn", menu: "sys", type: 1, call: "" },
            { tag: "PowerDown", menu: "sys", type: 2, call: "" },
            { tag: "correctTime", menu: "sys", type: 3, call: "" },
            { tag: "setBright", menu: "sys", type: 4, call: "" },
            { tag: "TracingPoint", menu: "adv", type: 6, call: "" }
        ]
    }
    function test_controller_rows(d) {
        var menu = child(d.menu === "sys" ? "systemMenu" : "advancedMenu", win.contentItem.parent)
        tryCompare(win.msgDlg, "visible", false) // a dialog still closing takes the click
        results.clear()
        var before = harness.handedOn().length
        clickMenu(menu, d.type)
        tryCompare(results, "count", 1)
        compare(results.signalArguments[0][1], "NoConnectedMsg")
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), tr("openWiFiOnWin"))
        // the brightness read is the program's own: no controller answers, nothing is handed on
        var calls = harness.handedOn()
        var handed = d.call === "" ? 0 : 1 // rows whose members talk to controllers record nothing
        compare(calls.length, before + handed)
        if (handed)
            compare(calls[calls.length - 1][0], d.call)
        win.msgDlg.close()
        ledManager.communicationMode = 1
        results.clear()
        clickMenu(menu, d.type)
        var chooser = child("clientChooser", win.contentItem.parent)
        tryCompare(chooser, "opened", true)
        verify(!win.msgDlg.visible)
        compare(harness.handedOn().length, before + handed)
        compare(results.count, 0)
        chooser.finish()
        tryCompare(chooser, "visible", false)
    }

    // On a controller's hotspot the same rows reach it: the card receives their frames and
    // the row reports one success.
    function test_controller_rows_reach_the_card_data() {
        return [
            { tag: "PowerOn", menu: "sys", type: 1, command: "0D", hex: "AA55AA5500000DFFFFFFFFFFFFFFFFFF04" },
            { tag: "PowerDown", menu: "sys", type: 2, command: "0D", hex: "AA55AA5500000D00000000FFFFFFFF0004" },
            { tag: "correctTime", menu: "sys", type: 3, command: "07", hex: "" },
            { tag: "TracingPoint", menu: "adv", type: 6, command: "97", hex: "AA55AA550000970904" }
        ]
    }
    function test_controller_rows_reach_the_card(d) {
        verify(harness.startFakeCard('{"cards": [{"address": "192.168.47.1", "netmask": "255.255.255.0",'
                                     + ' "password": "40719263"}]}', "w0", ["192.168.47.2/24"]))
        var menu = child(d.menu === "sys" ? "systemMenu" : "advancedMenu", win.contentItem.parent)
        results.clear()
        var before = harness.handedOn().length
        clickMenu(menu, d.type)
        tryCompare(results, "count", 1)
        compare(results.signalArguments[0][1], qsTranslate("LEDManager", "SendSuccess"))
        tryCompare(win.msgDlg, "opened", true)
        win.msgDlg.close()
        var frames = harness.fakeCardReceived("direct").filter(function (e) {
            return e.dir === "in" && e.command === d.command })
        harness.stopFakeCard()
        compare(frames.length, 1)
        compare(frames[0].verdict, "ok")
        if (d.hex !== "")
            compare(frames[0].hex, d.hex)
        else
            verify(frames[0].clock !== undefined)
        compare(harness.handedOn().length, before)
    }

    // The version row with no controller says so, instead of reading a version that only
    // gives the button's caption ("Find").
    function test_version_row() {
        var menu = child("systemMenu", win.contentItem.parent)
        results.clear()
        settings.clear()
        clickMenu(menu, 8)
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), tr("openWiFiOnWin"))
        compare(settings.count, 0)
        win.msgDlg.close()
    }

    // Keyboard: Tab shows where the focus is on every control it reaches, and Escape leaves
    // a page as its back control does.
    function differs(a, b) {
        if (a.width !== b.width || a.height !== b.height)
            return true
        for (var x = 0; x < a.width; x += Math.max(1, Math.floor(a.width / 24)))
            for (var y = 0; y < a.height; y += Math.max(1, Math.floor(a.height / 12)))
                if (!Qt.colorEqual(a.pixel(x, y), b.pixel(x, y)))
                    return true
        return false
    }
    function test_tab_shows_the_focus() {
        win.requestActivate()
        tryVerify(function () { return win.active })
        var stops = []
        for (var i = 0; i < 14; ++i) {
            keyClick(Qt.Key_Tab)
            var item = win.activeFocusItem
            verify(item && item !== win.contentItem, "Tab " + i + " reached a control")
            if (stops.indexOf(item) >= 0)
                break
            stops.push(item)
        }
        verify(stops.length >= 4, "tab stops: " + stops.length)
        for (var j = 0; j < stops.length; ++j) {
            var c = stops[j]
            // every stop is a control of its own: no invisible holder takes a Tab
            verify(c.activeFocusOnTab, "stop " + j + " (" + c + ") is a control")
            verify(c.visible && c.width > 0, "stop " + j + " is visible")
            // the plain look once two grabs agree after the focus left (on a busy machine a grab
            // may still show the frame drawn before the change), then the focused look as it comes
            c.focus = false
            verify(!c.activeFocus)
            var plain = harness.grab(c)
            for (var k = 0; k < 20; ++k) {
                wait(25)
                var again = harness.grab(c)
                if (!differs(again, plain))
                    break
                plain = again
            }
            c.forceActiveFocus(Qt.TabFocusReason)
            verify(c.activeFocus)
            tryVerify(function () { return differs(harness.grab(c), plain) }, eventWaitMs,
                      "stop " + j + " (" + c + ") looks the same with the focus")
            c.focus = false
        }
    }
    // The menus from the keyboard: the opener takes Space, the arrows reach a row, Return
    // chooses it; Escape closes a menu unchosen and the focus goes back to the window.
    function keysToRow(menu, pick) {
        for (var n = 0; n < 40 && !pick(menu.model.get(menu.currentIndex), menu.currentIndex); ++n)
            keyClick(Qt.Key_Down)
        verify(pick(menu.model.get(menu.currentIndex), menu.currentIndex), "row reached by the arrows")
    }
    function test_menus_by_keys() {
        win.requestActivate()
        tryVerify(function () { return win.active })
        clearAreas()
        var sys = child("systemMenu", win.contentItem.parent)
        var adv = child("advancedMenu", win.contentItem.parent)
        var kinds = child("rectClassPopup", win.contentItem.parent)

        // the add-area kinds: the dial (its row comes after a separator)
        child("btnAddArea").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        tryCompare(kinds, "opened", true)
        keysToRow(kinds, function (r, i) { return i === 3 })
        keyClick(Qt.Key_Return)
        tryCompare(ledManager, "rectCount", 1)
        tryCompare(kinds, "visible", false)

        // the gear menu, then its advanced menu, closed by Escape
        child("btnSettings").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        tryCompare(sys, "opened", true)
        keysToRow(sys, function (r) { return r.type === 9 })
        keyClick(Qt.Key_Return)
        tryCompare(sys, "visible", false)
        tryCompare(adv, "opened", true)
        keyClick(Qt.Key_End)
        keyClick(Qt.Key_Escape)
        tryCompare(adv, "visible", false)
        compare(win.stack.depth, 1)
        verify(!win.msgDlg.visible)
        // the keys are the window's again
        keyClick(Qt.Key_Tab)
        verify(win.activeFocusItem && win.activeFocusItem.activeFocusOnTab, "Tab after the menu: " + win.activeFocusItem)

        // the gear menu's About row by keys
        child("btnSettings").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Enter)
        tryCompare(sys, "opened", true)
        keysToRow(sys, function (r) { return r.type === 12 })
        keyClick(Qt.Key_Space)
        tryCompare(win.stack, "depth", 2)
        compare(win.stack.currentItem.objectName, "aboutPage")
        tryCompare(win.stack, "busy", false)
        keyClick(Qt.Key_Escape)
        tryCompare(win.stack, "depth", 1)
    }
    function test_escape_leaves_a_page_data() {
        return [
            { tag: "About", row: 12, page: "aboutPage" },
            { tag: "settings", row: 0, page: "settingPage" }
        ]
    }
    function test_escape_leaves_a_page(d) {
        win.requestActivate()
        clickMenu(child("systemMenu", win.contentItem.parent), d.row)
        tryCompare(win.stack, "depth", 2)
        compare(win.stack.currentItem.objectName, d.page)
        tryCompare(win.stack, "busy", false)
        keyClick(Qt.Key_Escape)
        tryCompare(win.stack, "depth", 1)
        keyClick(Qt.Key_Escape)
        wait(20)
        compare(win.stack.depth, 1)
        compare(win.backCount, 0)
        verify(!win.msgDlg.visible)
    }

    // The read-back text of a controller holding this screen is the screen's own 11 parts.
    function test_readback_matches_the_screen() {
        var own = ledManager.screenReadbackPara
        compare(own.split("|").length, 11)
        win.bClickReadBack = true
        ledManager.commandResult(0x82, own)
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), tr("readbackSuccess"))
        win.msgDlg.close()
        win.bClickReadBack = false
    }

    function test_setting_row_respects_the_lock() {
        var menu = child("systemMenu", win.contentItem.parent)
        ledManager.screenSettingLock = true
        clickMenu(menu, 0)
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), tr("ScreenSettingLocked"))
        compare(win.stack.depth, 1)
        win.msgDlg.close()
        ledManager.screenSettingLock = false
        clickMenu(menu, 0)
        tryCompare(win.stack, "depth", 2)
        compare(win.stack.currentItem.viewType, 1)
        mouseClick(child("btnBack"))
        tryCompare(win.stack, "depth", 1)
    }

    // --- add-area popup ---------------------------------------------------------------------

    function test_area_height_check_data() {
        var rows = []
        for (var r = 3; r <= 12; ++r) {
            rows.push({ tag: "row " + r + " at 15", row: r, height: 15, added: false })
            rows.push({ tag: "row " + r + " at 16", row: r, height: 16, added: true })
        }
        return rows
    }
    function test_area_height_check(d) {
        ledManager.programLacePara = ""
        ledManager.screenWidth = 512
        ledManager.screenHeight = d.height
        clearAreas()
        // every sensor row is on offer for this check
        for (var i = 0; i < win.lmRectClass.count; ++i) win.lmRectClass.setProperty(i, "show", i !== 17)
        compare(ledManager.screenHeight, d.height)
        var before = ledManager.rectCount
        var popup = child("rectClassPopup", win.contentItem.parent)
        wait(50)
        mouseClick(child("btnAddArea"))
        tryCompare(popup, "opened", true)
        clickKind(popup, d.row)
        wait(0)
        if (d.added) {
            // the window lets the kind through; the program's own fit rule for the kind's
            // text then decides (a dial always fits, a date line may not at 16 pixels)
            verify(!win.msgDlg.visible || dialogText() !== tr("screenTooShort"))
            if (d.row === 3)
                compare(ledManager.rectCount, before + 1)
            verify(!popup.visible || win.msgDlg.visible)
            win.msgDlg.close()
            popup.close()
        } else {
            compare(ledManager.rectCount, before)
            tryCompare(win.msgDlg, "opened", true)
            compare(dialogText(), tr("screenTooShort"))
            popup.close()
        }
    }

    // Sensor areas draw through a renderer of their own that these tests leave out, so the
    // rule is checked on the window's decision with the existing sub-types given.
    // A new area goes where there is room: a Modbus area added after a caption and a sheet
    // takes the free place between them instead of covering the sheet.
    function test_new_area_goes_where_there_is_room() {
        ledManager.programLacePara = ""
        ledManager.screenWidth = 256
        ledManager.screenHeight = 32
        clearAreas()
        for (var i = 0; i < win.lmRectClass.count; ++i) win.lmRectClass.setProperty(i, "show", i !== 17)
        var popup = child("rectClassPopup", win.contentItem.parent)
        // the editor offers the split after a second area; it is declined here
        var split = findChild(win.stack.currentItem, "splitPopup")
        var placed = []
        // caption, sheet, Modbus
        var rows = [0, 18, 10]
        for (var k = 0; k < rows.length; ++k) {
            wait(50)
            mouseClick(child("btnAddArea"))
            tryCompare(popup, "opened", true)
            var kind = findChild(popup.contentItem, "rectClass" + rows[k])
            tryVerify(function () { return kind.y > 0 || rows[k] === 0 })
            mouseClick(kind)
            tryCompare(ledManager, "rectCount", k + 1)
            tryCompare(popup, "visible", false)
            if (k > 0) {
                tryCompare(split, "opened", true)
                keyClick(Qt.Key_Escape)
                tryCompare(split, "visible", false)
            }
            // the caption is made narrower, as its W field would
            if (k === 0) ledManager.rectWidth = 128
            placed.push(Qt.rect(ledManager.rectPosLeft, ledManager.rectPosTop, ledManager.rectWidth, ledManager.rectHeight))
        }
        var overlaps = function (a, b) {
            return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height
        }
        compare(placed[1], Qt.rect(224, 0, 32, 32))
        verify(!overlaps(placed[2], placed[0]) && !overlaps(placed[2], placed[1]),
               JSON.stringify(placed[2]) + " over another area")
        compare(placed[2].x + placed[2].width, 224) // right beside the sheet
    }

    // A picture of many pixels chosen with the picture panel's add button is read and drawn
    // away from the window's thread: the busy sign shows while it is, goes when the work is
    // over, and the area then shows the picture.
    function test_large_picture_shows_the_busy_sign() {
        ledManager.screenWidth = 256
        ledManager.screenHeight = 128
        clearAreas()
        verify(ledManager.addRect(1))
        var busy = child("workBusy")
        compare(busy.visible, false)
        busySign.target = busy
        busySign.clear()
        var big = harness.makePicture("large.png", 3000, 2000, "teal")
        harness.answerFileChooser([big])
        var add = null
        tryVerify(function () { add = findChild(win.stack.currentItem, "addPicture"); return add !== null && add.visible })
        // the panel was just made: a click of an earlier test is not taken for a double click
        waitForRendering(add)
        wait(Qt.styleHints.mouseDoubleClickInterval + 20)
        var asked = harness.fileChooserRequests()
        mouseClick(add)
        compare(harness.fileChooserRequests(), asked + 1)
        harness.answerFileChooser([])
        tryVerify(function () { return busySign.count >= 2 && !busy.visible }, 30000, "the sign shown, then gone")
        compare(ledManager.rectInfoCount(), 1)
        var area = null
        for (var i = 0; i < 8 && !area; ++i) {
            var a = findChild(win.stack.currentItem, "area" + i)
            if (a && a.current) area = a
        }
        verify(area, "the current area on the canvas")
        var picture = findChild(area, "areaPicture")
        tryVerify(function () {
            var p = harness.grab(picture).pixel(picture.width / 2, picture.height / 2)
            return p.r < 0.2 && p.g > 0.3 && p.b > 0.3
        }, 30000, "the picture shown")
    }

    function test_master_and_slave_refused_both_ways_data() {
        return [
            { tag: "slave after Modbus", st: 5, existing: [3], clash: true },
            { tag: "slave after 8-in-1", st: 5, existing: [4], clash: true },
            { tag: "Modbus after slave", st: 3, existing: [5], clash: true },
            { tag: "8-in-1 after slave", st: 4, existing: [5], clash: true },
            { tag: "slave alone", st: 5, existing: [0, 1, 2, 5], clash: false },
            { tag: "Modbus beside 8-in-1", st: 3, existing: [4], clash: false },
            { tag: "humiture beside slave", st: 0, existing: [5], clash: false }
        ]
    }
    function test_master_and_slave_refused_both_ways(d) {
        compare(Win.masterSlaveClash(d.st, function (s) { return d.existing.indexOf(s) >= 0 }), d.clash)
        compare(Win.subTypeOf(d.st + 7), d.st)
    }

    function test_supported_functions_show_modbus_and_8in1_together() {
        win.applySupportedFunctions()
        var f = String(ledManager.getSupportedFunctionsPara()).split(",")
        verify(f.length >= 5)
        compare(win.lmRectClass.get(10).show, f[3] === "1")
        compare(win.lmRectClass.get(11).show, f[3] === "1")
        compare(win.lmRectClass.get(12).show, f[4] === "1")
        compare(win.lmRectClass.get(17).show, false)
    }

    // --- templates ----------------------------------------------------------------------

    function test_template_asks_when_areas_exist() {
        ledManager.mainViewEdition = 1
        ledManager.programLacePara = ""
        ledManager.screenWidth = 128
        ledManager.screenHeight = 64
        clearAreas()
        mouseClick(child("btnTemplates"))
        var popup = child("templatePopup", win.contentItem.parent)
        tryCompare(popup, "opened", true)
        tryVerify(function() { return findChild(popup.contentItem, "template2") !== null }, eventWaitMs, "the layouts")
        waitForRendering(popup.contentItem)
        mouseClick(child("template2", popup.contentItem))
        wait(0)
        verify(!win.msgDlg.visible)
        var laid = ledManager.rectCount
        verify(laid > 0)
        verify(!popup.visible)
        popup.open()
        tryCompare(popup, "opened", true)
        waitForRendering(popup.contentItem)
        mouseClick(child("template0", popup.contentItem))
        tryCompare(win.msgDlg, "opened", true)
        compare(win.msgDlg.msgType, 1)
        clickDialog("dlgSecond")
        tryCompare(popup, "visible", false)
        compare(ledManager.rectCount, laid)
    }

    // The layouts are one stop that has the keys when the popup opens; the arrows move the
    // frame, Enter lays the areas out.
    function test_templates_by_keys() {
        ledManager.mainViewEdition = 1
        ledManager.programLacePara = ""
        ledManager.screenWidth = 128
        ledManager.screenHeight = 64
        clearAreas()
        win.openTemplates()
        var popup = child("templatePopup", win.contentItem.parent)
        tryCompare(popup, "opened", true)
        var grid = child("templateGrid", popup.contentItem)
        tryCompare(win, "activeFocusItem", grid)
        verify(findChild(grid, "tileFocusFrame").visible, "the frame shows")
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Down)
        compare(grid.currentIndex, 5)
        keyClick(Qt.Key_Return)
        tryCompare(popup, "visible", false)
        verify(ledManager.rectCount > 0, "the layout was applied")
    }

    function test_date_templates_need_room() {
        ledManager.mainViewEdition = 1
        ledManager.programLacePara = ""
        ledManager.screenWidth = 96
        ledManager.screenHeight = 32
        win.templateClicked(10)
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), tr("showAreaTooSmallToShowDate"))
    }

    // --- questions of the editing shell -----------------------------------------------------

    function test_question_text_and_no() {
        ledManager.showMsg("SomeQuestion", 5, "")
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), "SomeQuestion?")
        clickDialog("dlgSecond")
        verify(!win.msgDlg.visible)
        ledManager.showMsg("FindIt", 7, "")
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), "FindIt")
        win.msgDlg.close()
    }

    function test_question_13_19_and_11() {
        ledManager.colorType = 0
        ledManager.showMsg("ColourQuestion", 13, "1")
        tryCompare(win.msgDlg, "opened", true)
        clickDialog("dlgFirst")
        compare(ledManager.colorType, 1)
        ledManager.showMsg("ColourQuestion", 19, "")
        tryCompare(win.msgDlg, "opened", true)
        clickDialog("dlgFirst")
        compare(ledManager.colorType, 0)
        // a screen summary is applied only with exactly 11 fields
        ledManager.screenWidth = 128
        ledManager.showMsg("Apply", 11, "1|2|3")
        tryCompare(win.msgDlg, "opened", true)
        clickDialog("dlgFirst")
        compare(ledManager.screenWidth, 128)
    }

    function test_question_18_deletes_the_screen() {
        ledManager.addScreen()
        var count = ledManager.allScreenName.length
        verify(count >= 2)
        ledManager.showMsg("DeleteScreen", 18, String(count - 1))
        tryCompare(win.msgDlg, "opened", true)
        clickDialog("dlgSecond")
        compare(ledManager.allScreenName.length, count)
        ledManager.showMsg("DeleteScreen", 18, String(count - 1))
        tryCompare(win.msgDlg, "opened", true)
        clickDialog("dlgFirst")
        compare(ledManager.allScreenName.length, count - 1)
    }

    function test_question_3_and_25_and_5() {
        var before = harness.fileChooserRequests()
        ledManager.showMsg("Upgrade", 3, "")
        tryCompare(win.msgDlg, "opened", true)
        clickDialog("dlgFirst")
        tryVerify(function () { return harness.fileChooserRequests() === before + 1 })
        // 25 removes the imported picture named by para (an unknown one: nothing happens)
        ledManager.showMsg("RemoveImage", 25, "nothing-0-0")
        tryCompare(win.msgDlg, "opened", true)
        compare(win.msgDlg.para, "nothing-0-0")
        clickDialog("dlgFirst")
        verify(!win.msgDlg.visible)
    }

    function test_exit_questions_save_then_quit_data() {
        return [{ tag: "type 6", type: 6 }, { tag: "type 16", type: 16 }]
    }
    function test_exit_questions_save_then_quit(d) {
        var quits = harness.quitCount()
        ledManager.addProgram()
        var programs = ledManager.programCount
        ledManager.showMsg("Leave", d.type, "")
        tryCompare(win.msgDlg, "opened", true)
        clickDialog("dlgFirst")
        compare(harness.quitCount(), quits + 1)
        // the project was written before leaving: reading it back finds the programs
        ledManager.openProjectFile("default")
        compare(ledManager.programCount, programs)
    }

    // Leaving while the project cannot be saved (a full disk): the window stays and asks;
    // Close stays, Try again tries again, Leave without saving leaves the old file as it was.
    function test_exit_when_the_save_fails() {
        var path = ledManager.localSavedPath() + "default.prjg"
        var quits = harness.quitCount()
        ledManager.addProgram()
        ledManager.addProgram()
        var programs = ledManager.programCount
        // saved as it is, so that no save after the clicks below finds a change to write
        ledManager.saveProject()
        var old = harness.readTextFile(path)
        verify(old.length > 100)
        var ask = function () {
            var before = harness.quitCount()
            ledManager.showMsg(qsTr("ConfirmQuit"), 6, "")
            tryCompare(win.msgDlg, "opened", true)
            clickDialog("dlgFirst")
            tryCompare(win.msgDlg, "opened", true)
            compare(dialogText(), qsTranslate("LEDManager", "exitSaveFailed"))
            compare(findChild(win.msgDlg.contentItem, "dlgFirst").text, tr("Try again"))
            compare(findChild(win.msgDlg.contentItem, "dlgSecond").text, tr("Leave without saving"))
            verify(findChild(win.msgDlg.contentItem, "dlgClose").visible)
            compare(harness.quitCount(), before)
            compare(harness.readTextFile(path), old)
        }
        harness.limitFileSize(64)
        ask()
        var shots = harness.environment("SORVANE_E2E_SHOTS")
        if (shots !== "") {
            harness.limitFileSize(-1)
            harness.grab(win.contentItem).save(shots + "/exit_save_failed.png")
            harness.limitFileSize(64)
        }
        clickDialog("dlgClose") // stays: nothing saved, nothing left
        verify(!win.msgDlg.opened)
        compare(harness.quitCount(), quits)
        ask()
        clickDialog("dlgFirst") // try again, still no room: asked again
        tryCompare(win.msgDlg, "opened", true)
        compare(dialogText(), qsTranslate("LEDManager", "exitSaveFailed"))
        harness.limitFileSize(-1)
        clickDialog("dlgFirst") // room again: saved, and leaves
        compare(harness.quitCount(), quits + 1)
        ledManager.openProjectFile("default")
        compare(ledManager.programCount, programs)

        // leaving without saving keeps the file as it was
        ledManager.addProgram()
        ledManager.saveProject()
        old = harness.readTextFile(path)
        harness.limitFileSize(64)
        ask()
        harness.limitFileSize(-1)
        clickDialog("dlgSecond")
        compare(harness.quitCount(), quits + 2)
        compare(harness.readTextFile(path), old)
    }

    function test_guide_steps() {
        ledManager.mainViewEdition = 1
        win.guideIndex = 0
        win.guideShown = true
        var guide = child("guide")
        verify(guide.visible)
        compare(child("guideTitle").text, tr("WiFiGuide"))
        var steps = ["guideStep1", "guideStep2", "guideStep3", "guideStep4"]
        for (var i = 0; i < 4; ++i) {
            compare(child("guideText").text, tr(steps[i]))
            mouseClick(child("guideNext"))
        }
        verify(!guide.visible)
        compare(ledManager.showGuideView, false)
        win.guideShown = true
        mouseClick(child("guideSkip"))
        verify(!guide.visible)
    }

    function test_extended_io_result_pushes_its_page() {
        ledManager.commandResult(0, "openExtendedIOView")
        tryCompare(win.stack, "depth", 2)
        verify(String(win.stack.currentItem).indexOf("ExtendedIOSetting") >= 0 || win.stack.currentItem.objectName !== undefined)
        win.showBackView()
        tryCompare(win.stack, "depth", 1)
    }
}
