import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../qml/support"

// Cards that stay silent, at the real window on X: read back and the settings read on the
// local network and over the hotspot. The ping probe (tests/e2e/pingprobe.c) sends
// _NET_WM_PING to the window every 10 ms all the while; while the window waits for a card its
// thread answers each within 100 ms, over the whole road nothing holds it near a card's time-out,
// the window names whom it waits for, and each read ends with a message that says who did not
// answer, which the operator reads and closes. A card that answers beside them shows the road
// still leads somewhere.
//
// SORVANE_E2E_SHOTS=<folder> saves a picture of the window at each step.
SorvaneTestCase {
    id: test
    name: "SilentCardEndToEnd"

    property var start: null
    property var win: null
    property var chooser: null
    property bool probing: false
    readonly property string shots: harness.environment("SORVANE_E2E_SHOTS")
    // The window answers a ping within 100 ms. A machine busy with other work delays an idle
    // window too: the limit is then twice the worst answer of the window left idle, measured
    // before each road and kept as the worst seen so far (the machine as busy as it has been),
    // but never more than 250 ms, which a window that waits on a card would not pass.
    readonly property int pingTargetMs: 100
    readonly property int pingCapMs: 250
    property real idleWorstMs: 0
    readonly property real pingLimitMs: Math.min(pingCapMs, Math.max(pingTargetMs, 2 * idleWorstMs))
    // the roads whose pings could not be measured (no X server, no probe)
    property var unmeasured: []
    // over the whole road, popups opening and messages drawn included: far below any time-out
    readonly property int roadLimitMs: 500
    // when the window started and stopped waiting for a card (the ping probe's clock)
    property real waitStart: 0
    property real waitEnd: 0
    Connections {
        target: ledManager
        function onControllerWaitChanged() {
            if (ledManager.controllerWaiting && test.waitStart === 0)
                test.waitStart = harness.pingMark()
            else if (!ledManager.controllerWaiting && test.waitStart > 0 && test.waitEnd === 0)
                test.waitEnd = harness.pingMark()
        }
    }
    function startRoad() {
        if (probing)
            idleWorstMs = Math.max(idleWorstMs, idleWorst(1000))
        waitStart = 0
        waitEnd = 0
        return harness.pingMark()
    }
    // the worst answer of the window left idle for ms
    function idleWorst(ms) {
        var mark = harness.pingMark()
        wait(ms)
        var worst = harness.pingWorst(mark)
        console.log("ping: worst answer of the idle window: " + worst + " ms; the limit now: "
                    + Math.min(pingCapMs, Math.max(pingTargetMs, 2 * Math.max(idleWorstMs, worst))) + " ms")
        return worst
    }

    // Hall answers; Lobby and Yard report their status but never answer a TCP request; the
    // hotspot card accepts connections and answers nothing.
    readonly property string cards: JSON.stringify({ cards: [
        { address: "10.47.0.1", number: "A1B2C3", name: "Hall", networkPassword: "pw1",
          statusInterval: 0.2, screenPara: paramBlock() },
        { address: "10.47.0.3", number: "C0FFEE", name: "Lobby", networkPassword: "pw2",
          mac: "00-1A-2B-3C-4D-60", statusInterval: 0.2 },
        { address: "10.47.0.4", number: "D00D42", name: "Yard", networkPassword: "pw3",
          mac: "00-1A-2B-3C-4D-61", statusInterval: 0.2 },
        { address: "192.168.47.1", netmask: "255.255.255.0", number: "E7E7E7", mac: "00-1A-2B-3C-4D-62",
          statusInterval: 3600 } ] })
    readonly property int hotspotCard: 3

    function tr(context, key) { return qsTranslate(context, key) }

    // --- pieces of the window (as the controllers' end-to-end test finds them) ---------------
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
    function tick(num, on) {
        tryVerify(function () { var r = row(num); return r && r.ol === 1 }, eventWaitMs, num + " on line")
        if (row(num).chk !== on) click(rowItem(num, "clientCheck"))
        compare(row(num).chk, on)
    }
    function paramBlock() {
        var b = []
        for (var i = 0; i < 0x90; ++i) b.push(0)
        b[0x34] = 255 - 4
        return b.map(function (x) { return ("0" + x.toString(16).toUpperCase()).slice(-2) }).join("")
    }
    function shot(name) {
        if (shots === "")
            return
        win.raise()
        wait(150)
        var image = harness.grab(win.contentItem.parent)
        verify(image, "grab " + name)
        verify(image.save(shots + "/silent_" + name + ".png"), name)
    }

    // The message the read ends with, drawn and then closed by its button as an operator
    // closes it; the worst ping answer since mark is under the limit.
    function closeMessage(mark, what) {
        tryCompare(win.msgDlg, "opened", true, 60000)
        var text = dialogText()
        waitForRendering(win.msgDlg.contentItem, 300)
        shot(what)
        // the button takes a click once the text has been shown
        tryVerify(function () { return win.msgDlg.inputArmed }, 3000, "the message takes input")
        answerAndWaitClosed(win.msgDlg, function () { clickNamed("dlgFirst", win.msgDlg.contentItem) })
        checkPings(mark, what)
        return text
    }
    function checkPings(mark, what) {
        if (!probing) {
            unmeasured.push(what)
            return
        }
        var worst = harness.pingWorst(mark)
        // pings sent while the window waited; one sent in the last moments before the answer came
        // may wait for the window to show that answer, which is its drawing, not a card's time
        var waiting = waitStart > 0 && waitEnd > 0 ? harness.pingWorst(waitStart, waitEnd - pingTargetMs) : -1
        if (worst >= pingLimitMs)
            console.log("ping: the late answers (sent ms after the mark, took ms): " + harness.pingLate(mark, pingLimitMs / 2))
        console.log("ping: worst answer during " + what + ": " + worst + " ms over the road ("
                    + harness.pingCount(mark) + " pings), " + waiting + " ms while waiting for the card ("
                    + Math.round(waitEnd - waitStart) + " ms)")
        verify(harness.pingCount(mark) > 0, "the window answered pings during " + what)
        verify(worst >= 0 && worst < roadLimitMs, "the window answers a ping within " + roadLimitMs
               + " ms over the road of " + what + " (worst " + worst + " ms)")
        if (waitStart > 0)
            verify(waiting >= 0 && waiting < pingLimitMs, "the window answers a ping within " + pingLimitMs
                   + " ms while it waits for the card during " + what + " (worst " + waiting + " ms)")
    }

    // --- the run ----------------------------------------------------------------------------
    function initTestCase() {
        harness.setSetting("ntpwdA1B2C3", "pw1")
        harness.setSetting("ntpwdC0FFEE", "pw2")
        harness.setSetting("ntpwdD00D42", "pw3")
        var c = Qt.createComponent("qrc:/winMain.qml")
        compare(c.status, Component.Ready, c.errorString())
        start = c.createObject(null)
        verify(start)
        tryVerify(function () { return start.loader.status === Loader.Ready }, eventWaitMs, "the main window loads")
        win = start.loader.item
        tryCompare(start.splash, "visible", false)
        tryCompare(win, "visible", true)
        waitForRendering(win.contentItem)
        // a person's pause before a message takes input: the reads below must respect it
        win.msgDlg.inputGraceMs = 300
        chooser = child("clientChooser")
        verify(harness.startFakeCard(cards, "sc", ["10.47.0.2/24", "192.168.47.2/24"]))
        verify(harness.setFakeCardFault(hotspotCard, { transport: "udp", kind: "drop", repeat: true }))
        for (var k = 1; k <= 2; ++k)
            verify(harness.setFakeCardFault(k, { transport: "lan", kind: "stall", seconds: 60, repeat: true }))
        verify(harness.setFakeCardFault(hotspotCard, { transport: "direct", kind: "stall", seconds: 60, repeat: true }))
        probing = harness.startPingProbe(win)
    }
    function cleanupTestCase() {
        harness.stopPingProbe()
        harness.stopFakeCard()
        if (start) start.destroy()
    }

    // The window left alone on the local network, its cards reporting: how fast it answers.
    function test_0_idleWindow() {
        chooseCommunication(1)
        if (!probing)
            skip("no ping probe here (no X server): the idle window's answers are not measured")
        idleWorstMs = idleWorst(3000)
        verify(idleWorstMs >= 0 && idleWorstMs < pingCapMs, "the idle window answers within " + pingCapMs + " ms")
    }

    // The brightness read with the two silent cards ticked: the window names them while it
    // waits, keeps answering, and ends with a line for each that says it did not answer.
    function test_1_settingsReadOnTheLan() {
        systemMenu(4)
        tryCompare(chooser, "opened", true)
        tick("A1B2C3", false)
        tick("C0FFEE", true)
        tick("D00D42", true)
        var mark = startRoad()
        clickNamed("clientOk", chooser.contentItem)
        // the window says whom it waits for
        tryVerify(function () { return ledManager.controllerWaiting }, 5000, "the window shows it waits")
        var waiting = child("controllerWaiting")
        verify(waiting.visible)
        verify(ledManager.controllerWaitText.indexOf("C0FFEE") >= 0 || ledManager.controllerWaitText.indexOf("D00D42") >= 0,
               ledManager.controllerWaitText)
        shot("1_waiting")
        var text = closeMessage(mark, "the settings read on the local network")
        var silent = tr("LEDManager", "readNotAnswered")
        verify(text.indexOf("Lobby (C0FFEE): " + silent) >= 0, text)
        verify(text.indexOf("Yard (D00D42): " + silent) >= 0, text)
        verify(!ledManager.controllerWaiting)
    }

    // Beside it, a card that answers: its level opens the brightness popup.
    function test_2_settingsReadOfACardThatAnswers() {
        systemMenu(4)
        tryCompare(chooser, "opened", true)
        tick("A1B2C3", true)
        tick("C0FFEE", false)
        tick("D00D42", false)
        var mark = startRoad()
        clickNamed("clientOk", chooser.contentItem)
        var level = win.commands.levelPopup
        tryCompare(level, "opened", true, eventWaitMs)
        compare(level.row, 4)
        checkPings(mark, "the settings read of a card that answers")
        level.close()
        tryCompare(level, "visible", false)
    }

    // Read back from a silent card: the program it asks for never comes.
    function test_3_readBackOnTheLan() {
        systemMenu(4)
        tryCompare(chooser, "opened", true)
        tick("A1B2C3", false)
        tick("C0FFEE", true)
        tick("D00D42", false)
        chooser.finish()
        tryCompare(chooser, "visible", false)
        var mark = startRoad()
        clickNamed("btnReadBack")
        var popup = win.commands.readBack
        tryCompare(popup, "opened", true)
        clickNamed("readBackPopupExtra", popup.contentItem)
        tryCompare(win.msgDlg, "opened", true)
        tryVerify(function () { return win.msgDlg.inputArmed }, 3000, "the question takes input")
        clickNamed("dlgFirst", win.msgDlg.contentItem) // "ConfirmReadProgram": Yes
        tryVerify(function () { return ledManager.controllerWaiting }, 5000,
                  "the window shows it waits (" + (win.msgDlg.opened ? dialogText() : "") + ")")
        verify(ledManager.controllerWaitText.indexOf("C0FFEE") >= 0, ledManager.controllerWaitText)
        shot("3_waiting")
        var text = closeMessage(mark, "read back on the local network")
        verify(text.indexOf(tr("LEDManager", "CannotReadBackProgram")) >= 0, text)
        verify(text.indexOf("C0FFEE") >= 0, text)
    }

    // Over the hotspot: read back and the stored settings read from a card that stays silent.
    function test_4_readBackOverTheHotspot() {
        chooseCommunication(0)
        var mark = startRoad()
        clickNamed("btnReadBack")
        var popup = win.commands.readBack
        tryCompare(popup, "opened", true)
        clickNamed("readBackPopupExtra", popup.contentItem)
        tryCompare(win.msgDlg, "opened", true)
        tryVerify(function () { return win.msgDlg.inputArmed }, 3000, "the question takes input")
        clickNamed("dlgFirst", win.msgDlg.contentItem)
        tryVerify(function () { return ledManager.controllerWaiting }, 5000, "the window shows it waits")
        verify(ledManager.controllerWaitText.indexOf("192.168.47.1") >= 0, ledManager.controllerWaitText)
        var text = closeMessage(mark, "read back over the hotspot")
        verify(text.indexOf("192.168.47.1") >= 0, text)
    }
    function test_5_settingsReadOverTheHotspot() {
        var mark = startRoad()
        clickNamed("btnReadBack")
        var popup = win.commands.readBack
        tryCompare(popup, "opened", true)
        clickNamed("readBackPopupOk", popup.contentItem)
        tryVerify(function () { return ledManager.controllerWaiting }, 5000, "the window shows it waits")
        shot("5_waiting")
        var text = closeMessage(mark, "the settings read over the hotspot")
        verify(text.indexOf("192.168.47.1") >= 0, text)
    }

    // Without a ping probe (no X server) the window's answers over the roads above were not
    // measured: said, and skipped, rather than passed.
    function test_9_answersMeasured() {
        if (!probing)
            skip("no ping probe here (no X server): the window's answers were not measured over "
                 + unmeasured.join(", "))
        compare(unmeasured, [])
    }
}
