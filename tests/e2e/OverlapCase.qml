import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../qml/support"

// Work that overlaps, at the real window on X against fake cards (the roads are in the
// tst_overlap*.qml files that use this): the window started on the local network with five
// cards found, what the operator is shown watched as it opens, and the pieces the roads click.
// Every dialog shown is checked: none stood over another dialog, none changed while open.
// The protocol's waits are shortened through the timing table so that each road stays short.
//
// SORVANE_E2E_SHOTS=<folder> saves a picture of the window at each step.
SorvaneTestCase {
    id: test

    property var start: null
    property var win: null
    property var chooser: null
    property var watch: null
    readonly property string shots: harness.environment("SORVANE_E2E_SHOTS")
    // the bound of a transfer's next reply and of an exchange, shortened
    readonly property int transferBoundMs: 4000
    readonly property int exchangeStepMs: 1500

    // Hall, Lobby, Yard and Gate answer (a fault scripted per road aside); Dock accepts and
    // never answers; the hotspot card stays silent.
    readonly property var names: ({ "A1B2C3": "Hall", "C0FFEE": "Lobby", "D00D42": "Yard", "E0E0E0": "Gate",
                                    "F00F00": "Dock" })
    readonly property string cards: JSON.stringify({ cards: [
        card("10.47.0.1", "A1B2C3", "Hall", "pw1", "00-1A-2B-3C-4D-5E"),
        card("10.47.0.3", "C0FFEE", "Lobby", "pw2", "00-1A-2B-3C-4D-60"),
        card("10.47.0.4", "D00D42", "Yard", "pw3", "00-1A-2B-3C-4D-61"),
        card("10.47.0.5", "E0E0E0", "Gate", "pw4", "00-1A-2B-3C-4D-63"),
        card("10.47.0.6", "F00F00", "Dock", "pw5", "00-1A-2B-3C-4D-64"),
        { address: "192.168.47.1", netmask: "255.255.255.0", number: "E7E7E7", mac: "00-1A-2B-3C-4D-62",
          statusInterval: 3600 } ] })
    readonly property int gate: 3
    readonly property int lobby: 1
    readonly property int dock: 4
    readonly property int hotspot: 5
    function card(address, number, name, pwd, mac) {
        return { address: address, number: number, name: name, networkPassword: pwd, mac: mac,
                 statusInterval: 0.2, screenPara: paramBlock() }
    }
    function paramBlock() {
        var b = []
        for (var i = 0; i < 0x90; ++i) b.push(0)
        b[0x34] = 255 - 4
        return hex(b)
    }
    function hex(bytes) {
        return bytes.map(function (x) { return ("0" + x.toString(16).toUpperCase()).slice(-2) }).join("")
    }
    // A firmware file for the cards' model: length, an image of n bytes whose last four are
    // the model code, two version bytes and one more.
    function firmware(name, n, model) {
        var b = [(n >> 24) & 0xFF, (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF]
        for (var i = 0; i < n; ++i) b.push((i * 13 + 5) & 0xFF)
        b[b.length - 4] = model
        b[b.length - 3] = 0x1A
        b[b.length - 2] = 0x01
        return harness.makeFile(name, hex(b))
    }

    function tr(context, key) { return qsTranslate(context, key) }
    function label(num) { return names[num] + " (" + num + ")" }

    // --- what the operator was shown ------------------------------------------------------
    // every dialog opened: {text, question, over (the other dialogs standing)}
    property var shown: []
    // faults seen as they happened: a dialog's text or question changed while it was open
    property var faults: []
    Connections {
        target: test.win ? test.win.msgDlg : null
        function onOpened() {
            var d = test.win.msgDlg
            var s = test.shown
            s.push({ text: d.msg, question: d.showNo, type: d.msgType, over: test.otherDialogs() })
            test.shown = s
        }
        function onMsgChanged() { test.changedWhileOpen("text") }
        function onMsgTypeChanged() { test.changedWhileOpen("question type") }
    }
    function changedWhileOpen(what) {
        if (!win.msgDlg.opened)
            return
        var f = faults
        f.push("the open dialog's " + what + " changed to: " + win.msgDlg.msg)
        faults = f
    }
    // The modal popups standing beside the message dialog.
    function otherDialogs() {
        var out = []
        var list = harness.popupsUnder(win)
        for (var i = 0; i < list.length; ++i)
            if (list[i] !== win.msgDlg && list[i].visible && list[i].modal)
                out.push(list[i].objectName || String(list[i]))
        return out
    }
    // The dialogs shown since mark, each checked: none stood over another dialog, none was
    // changed while open. Their texts.
    function dialogsSince(mark) {
        compare(faults, [], "no dialog was replaced")
        var out = []
        for (var i = mark; i < shown.length; ++i) {
            compare(shown[i].over, [], "nothing covers a dialog opened later: " + shown[i].text)
            out.push(shown[i].text)
        }
        return out
    }
    // The controllers a summary names, each once: its lines' labels.
    function labelsOf(summary) {
        return summary.split("\n").map(function (l) { return l.slice(0, l.indexOf(": ")) }).sort()
    }
    function lineOf(summary, num) {
        var lines = summary.split("\n").filter(function (l) { return l.indexOf(label(num) + ": ") === 0 })
        compare(lines.length, 1, "one line of " + num + " in " + summary)
        return lines[0].slice(label(num).length + 2)
    }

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
    function chooseCommunication(mode) {
        systemMenu(0)
        var page = null
        tryVerify(function () { page = win.stack.currentItem; return page && page.objectName === "settingPage" })
        tryCompare(win.stack, "busy", false)
        waitForRendering(page, 300)
        chooseInCombo(child("commModeCombo", page), mode)
        if (mode === 1) click(child("lanAuto", page))
        clickNamed("btnBack")
        tryCompare(ledManager, "communicationMode", mode)
        tryCompare(win.stack, "depth", 1)
        tryCompare(win.stack, "busy", false)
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
    // In the open chooser, exactly the controllers of nums ticked.
    function tickOnly(nums) {
        tryCompare(chooser, "opened", true)
        for (var num in names) {
            tryVerify(function () { var r = row(num); return r && r.ol === 1 }, eventWaitMs, num + " on line")
            var on = nums.indexOf(num) >= 0
            if (row(num).chk !== on) click(rowItem(num, "clientCheck"))
            compare(row(num).chk, on)
        }
    }
    // The dialog on top: its text once drawn; closed by its first (or named) button.
    function answerDialog(button) {
        tryCompare(win.msgDlg, "opened", true, eventWaitMs)
        var text = win.msgDlg.msg
        tryVerify(function () { return win.msgDlg.inputArmed }, 3000, "the dialog takes input")
        var before = shown.length
        clickNamed(button || "dlgFirst", win.msgDlg.contentItem)
        // closed, or the next in turn shown
        tryVerify(function () { return !win.msgDlg.visible || shown.length > before }, 5000, "answered: " + text)
        return text
    }
    function shot(name) {
        if (shots === "")
            return
        win.raise()
        wait(150)
        var image = harness.grab(win.contentItem.parent)
        verify(image, "grab " + name)
        verify(image.save(shots + "/overlap_" + name + ".png"), name)
    }

    // --- the run ------------------------------------------------------------------------------
    function initTestCase() {
        harness.setSetting("ntpwdA1B2C3", "pw1")
        harness.setSetting("ntpwdC0FFEE", "pw2")
        harness.setSetting("ntpwdD00D42", "pw3")
        harness.setSetting("ntpwdE0E0E0", "pw4")
        harness.setSetting("ntpwdF00F00", "pw5")
        harness.setProtocolWaits({ connectMs: 1500, replyMs: 1500, transferReplyMs: transferBoundMs,
                                   writeMs: exchangeStepMs, headerReplyMs: transferBoundMs,
                                   finalReplyMs: transferBoundMs })
        var c = Qt.createComponent("qrc:/winMain.qml")
        compare(c.status, Component.Ready, c.errorString())
        start = c.createObject(null)
        verify(start)
        tryVerify(function () { return start.loader.status === Loader.Ready }, eventWaitMs, "the main window loads")
        win = start.loader.item
        tryCompare(start.splash, "visible", false)
        tryCompare(win, "visible", true)
        // a frame shown (on a busy machine the window may take seconds to be shown at all)
        verify(harness.drawn(win.contentItem, eventWaitMs), "the window is drawn")
        win.msgDlg.inputGraceMs = 150
        chooser = child("clientChooser")
        watch = child("sendWatch")
        verify(harness.startFakeCard(cards, "ov", ["10.47.0.2/24", "192.168.47.2/24"]))
        verify(harness.setFakeCardFault(dock, { transport: "lan", kind: "stall", seconds: 20, repeat: true }))
        verify(harness.setFakeCardFault(hotspot, { transport: "udp", kind: "drop", repeat: true }))
        verify(harness.setFakeCardFault(hotspot, { transport: "direct", kind: "stall", seconds: 20, repeat: true }))
        chooseCommunication(1)
        // the cards are found once, as an operator finds them
        clickNamed("btnFind")
        tryCompare(chooser, "opened", true)
        tryCompare(chooser, "searching", false, eventWaitMs)
        for (var num in names)
            tryVerify(function () { var r = row(num); return r && r.ol === 1 }, eventWaitMs, num + " on line")
        chooser.finish()
        tryCompare(chooser, "visible", false)
    }
    function cleanupTestCase() {
        harness.stopFakeCard()
        if (start) start.destroy()
    }

}
