import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../qml/support"

// Work that overlaps, at the real window on X: three cards on the local network, of which
// Lobby accepts connections and never answers. A send to the three, a read back and a
// brightness command are started one after the other while the first still runs. Every card
// of each gets its line (an answer, a failure, or no answer within its bound), no card ever
// holds two of the program's connections at once, and the ping probe (tests/e2e/pingprobe.c)
// finds the window answering within 100 ms throughout.
//
// SORVANE_E2E_SHOTS=<folder> saves a picture of the window at each step.
SorvaneTestCase {
    id: test
    name: "ExchangesEndToEnd"

    property var start: null
    property var win: null
    property var chooser: null
    property bool probing: false
    readonly property string shots: harness.environment("SORVANE_E2E_SHOTS")
    // The window answers a ping within 100 ms. A machine busy with other work delays an idle
    // window too: the limit is then twice the worst answer of the window left idle, before the
    // road and after it (the machine as busy as it was around the road), but never more than
    // 250 ms, which a window that waits on a card would not pass.
    readonly property int pingTargetMs: 100
    readonly property int pingCapMs: 250
    property real idleWorstMs: 0
    readonly property real pingLimitMs: Math.min(pingCapMs, Math.max(pingTargetMs, 2 * idleWorstMs))
    // the lines of each card, and the messages shown, in order
    property var lines: ({})
    property var shown: []
    // the bounds the window announced per card, in order
    property var bounds: ({})
    Connections {
        target: ledManager
        function onSendByNetStateChanged(num, status, ol) {
            if (!test.lines[num]) test.lines[num] = []
            test.lines[num].push(status)
        }
        function onExchangeStarted(num, boundMs) {
            if (!test.bounds[num]) test.bounds[num] = []
            test.bounds[num].push(boundMs)
        }
    }

    readonly property string cards: JSON.stringify({ cards: [
        { address: "10.47.0.1", number: "A1B2C3", name: "Hall", networkPassword: "pw1",
          statusInterval: 0.2, screenPara: paramBlock() },
        { address: "10.47.0.3", number: "C0FFEE", name: "Lobby", networkPassword: "pw2",
          mac: "00-1A-2B-3C-4D-60", statusInterval: 0.2 },
        { address: "10.47.0.4", number: "D00D42", name: "Yard", networkPassword: "pw3",
          mac: "00-1A-2B-3C-4D-61", statusInterval: 0.2, screenPara: paramBlock() } ] })
    readonly property int lobby: 1

    function tr(context, key) { return qsTranslate(context, key) }

    // --- pieces of the window ----------------------------------------------------------------
    function child(name, from) {
        var c = findChild(from || win.contentItem.parent, name)
        if (!c) c = findChild(win.contentItem, name)
        verify(c, name)
        return c
    }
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
    // Opens the settings menu and picks type, closing a result that comes meanwhile first.
    function systemMenu(type) {
        var menu = child("systemMenu")
        waitClosingMessages(function () {
            if (!menu.opened && !win.msgDlg.visible) {
                clickNamed("btnSettings")
                wait(300)
            }
            return menu.opened
        }, 20000, "the settings menu opens")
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
    function tick(num, on) {
        tryVerify(function () { var r = row(num); return r && r.ol === 1 }, eventWaitMs, num + " on line")
        // a result that comes meanwhile is read and closed first, then the box is clicked
        waitClosingMessages(function () {
            if (row(num).chk !== on && !win.msgDlg.visible) {
                click(rowItem(num, "clientCheck"))
                wait(100)
            }
            return row(num).chk === on
        }, 10000, num + (on ? " ticked" : " not ticked"))
    }
    function paramBlock() {
        var b = []
        for (var i = 0; i < 0x90; ++i) b.push(0)
        b[0x34] = 255 - 4
        return b.map(function (x) { return ("0" + x.toString(16).toUpperCase()).slice(-2) }).join("")
    }
    // (grabbing the window holds it for a moment: the ping limit holds for runs without pictures)
    function shot(name) {
        if (shots === "")
            return
        win.raise()
        wait(150)
        var image = harness.grab(win.contentItem.parent)
        verify(image, "grab " + name)
        verify(image.save(shots + "/exchanges_" + name + ".png"), name)
    }

    // A message on the screen is read and closed as an operator closes it, once it takes
    // input; a question is answered yes. True when one was closed.
    function closeShownMessage() {
        if (!win.msgDlg.opened || !win.msgDlg.inputArmed)
            return false
        shown.push(findChild(win.msgDlg.contentItem, "dlgMessage").text)
        answerAndWaitClosed(win.msgDlg, function () { clickNamed("dlgFirst", win.msgDlg.contentItem) })
        return true
    }
    // Waits until done() holds, closing the messages that come meanwhile.
    function waitClosingMessages(done, ms, what) {
        tryVerify(function () { closeShownMessage(); return done() }, ms, what)
    }
    // A follow popup of the send or the command that covers the window is closed by its own
    // button: what it follows goes on.
    function closeWatches() {
        var watch = findChild(win.contentItem.parent, "sendWatch")
        if (watch && watch.opened) {
            var close = findChild(watch.contentItem, "sendWatchClose")
            if (close) click(close)
            else watch.close()
            tryCompare(watch, "visible", false)
        }
    }
    function finals(num) {
        var running = [tr("LEDManager", "Sending..."), tr("LEDManager", "Uploading")]
        return (lines[num] || []).filter(function (s) { return s !== "" && running.indexOf(s) < 0 && !/%$/.test(s) })
    }

    // --- the run ----------------------------------------------------------------------------
    function initTestCase() {
        harness.setSetting("ntpwdA1B2C3", "pw1")
        harness.setSetting("ntpwdC0FFEE", "pw2")
        harness.setSetting("ntpwdD00D42", "pw3")
        // a transfer's wait for the card's next answer, short enough for a test
        harness.setTransferReplyMs(6000)
        var c = Qt.createComponent("qrc:/winMain.qml")
        compare(c.status, Component.Ready, c.errorString())
        start = c.createObject(null)
        verify(start)
        tryVerify(function () { return start.loader.status === Loader.Ready }, eventWaitMs, "the main window loads")
        win = start.loader.item
        tryCompare(start.splash, "visible", false)
        tryCompare(win, "visible", true)
        waitForRendering(win.contentItem)
        win.msgDlg.inputGraceMs = 300
        chooser = child("clientChooser")
        verify(harness.startFakeCard(cards, "ex", ["10.47.0.2/24"]))
        verify(harness.setFakeCardFault(lobby, { transport: "lan", kind: "stall", seconds: 60, repeat: true }))
        probing = harness.startPingProbe(win)
        if (!probing)
            console.warn("no ping probe here (no X server): the window's answers are not measured")
    }
    function cleanupTestCase() {
        harness.stopPingProbe()
        harness.stopFakeCard()
        harness.setTransferReplyMs(0)
        if (start) start.destroy()
    }

    function test_0_idleWindow() {
        chooseCommunication(1)
        var mark = harness.pingMark()
        wait(3000)
        idleWorstMs = probing ? harness.pingWorst(mark) : 0
        console.log("ping: worst answer of the idle window: " + idleWorstMs + " ms; the limit: " + pingLimitMs + " ms")
    }

    function test_1_sendReadBackAndBrightnessOverlap() {
        var mark = harness.pingMark()
        // a send to the three cards
        clickNamed("btnSend")
        tryCompare(chooser, "opened", true)
        tick("A1B2C3", true)
        tick("C0FFEE", true)
        tick("D00D42", true)
        clickNamed("clientOk", chooser.contentItem)
        tryCompare(chooser, "visible", false)
        tryVerify(function () { return ledManager.controllerWaiting }, eventWaitMs, "the window names whom the send waits for")
        shot("1_send_waiting")
        closeWatches()

        // while it runs: read back
        clickNamed("btnReadBack")
        var popup = win.commands.readBack
        tryCompare(popup, "opened", true)
        clickNamed("readBackPopupExtra", popup.contentItem)
        tryCompare(win.msgDlg, "opened", true)
        tryVerify(function () { return win.msgDlg.inputArmed }, 3000, "the question takes input")
        answerAndWaitClosed(win.msgDlg, function () { clickNamed("dlgFirst", win.msgDlg.contentItem) }) // "ConfirmReadProgram": Yes
        shot("2_read_back_asked")

        // and brightness to Hall and the silent Lobby: the level read opens its popup
        closeShownMessage()
        closeWatches()
        // a result that comes as the menu closes takes the window first: the operator reads it
        // and picks Brightness again
        for (var attempt = 0; attempt < 3 && !chooser.opened; ++attempt) {
            systemMenu(4)
            waitClosingMessages(function () { return chooser.opened || !win.msgDlg.visible }, 10000, "the chooser or a result")
            closeShownMessage()
        }
        tryCompare(chooser, "opened", true)
        tick("A1B2C3", true)
        tick("C0FFEE", true)
        tick("D00D42", false)
        // a result that comes between the ticks and OK stands over the chooser and takes the
        // click: the operator reads it and presses OK again
        for (var press = 0; press < 3 && chooser.visible; ++press) {
            waitClosingMessages(function () { return !win.msgDlg.visible }, eventWaitMs, "the results read")
            clickNamed("clientOk", chooser.contentItem)
            tryVerify(function () { return !chooser.visible || win.msgDlg.opened }, eventWaitMs,
                      "the chooser closes, or a result stands over it")
        }
        tryCompare(chooser, "visible", false)
        shot("3_brightness_asked")
        var level = win.commands.levelPopup
        waitClosingMessages(function () { return level.opened }, 60000, "the brightness popup opens on a card's level")
        chooseInCombo(child("levelPopupCombo", level.contentItem), 3)
        clickNamed("levelPopupOk", level.contentItem)
        shot("4_brightness_sent")

        // every card's line comes for each: the send to the three, the read back, brightness
        // Hall: the send and brightness; Yard: the send; Lobby: not asked for the level read,
        // then the send and brightness, each ended at its bound
        var done = tr("LEDManager", "SendSuccess")
        var ended = false
        try {
            waitClosingMessages(function () {
                closeWatches()
                var hall = finals("A1B2C3"), yard = finals("D00D42"), lobbyLines = finals("C0FFEE")
                return hall.filter(function (s) { return s === done }).length >= 2
                       && yard.indexOf(done) >= 0 && lobbyLines.length >= 3 && !ledManager.controllerWaiting
            }, 90000, "every line")
            ended = true
        } finally {
            if (!ended) {
                shot("5_not_ended")
                console.log("lines: " + JSON.stringify(lines) + "; bounds: " + JSON.stringify(bounds)
                            + "; waiting for: " + ledManager.controllerWaitText)
            }
        }
        // the last messages
        wait(500)
        while (closeShownMessage()) wait(300)
        shot("5_all_ended")
        console.log("lines: " + JSON.stringify(lines))
        console.log("messages: " + JSON.stringify(shown))
        console.log("bounds: " + JSON.stringify(bounds))
        // the silent card's send and brightness end with failures that say so
        var lobbyLines = finals("C0FFEE")
        verify(lobbyLines.indexOf(done) < 0, JSON.stringify(lobbyLines))
        // each exchange was announced with its bound as its work started
        verify((bounds["A1B2C3"] || []).length >= 3, JSON.stringify(bounds))
        verify((bounds["C0FFEE"] || []).length >= 2, JSON.stringify(bounds))

        // never two of the program's connections to one card at once
        var conns = harness.fakeCardConnections()
        verify(conns.length >= 6, conns.length)
        for (var i = 0; i < conns.length; ++i)
            compare(conns[i].alsoOpen, 0, JSON.stringify(conns[i]))

        if (probing) {
            var worst = harness.pingWorst(mark)
            var after = harness.pingMark()
            wait(2000)
            var idleAfter = harness.pingWorst(after)
            idleWorstMs = Math.max(idleWorstMs, idleAfter)
            console.log("ping: worst answer of the idle window after the road: " + idleAfter
                        + " ms; the limit: " + pingLimitMs + " ms")
            if (worst >= pingLimitMs)
                console.log("ping: the late answers (sent ms after the mark, took ms): " + harness.pingLate(mark, pingLimitMs / 2))
            console.log("ping: worst answer over the overlapping road: " + worst + " ms (" + harness.pingCount(mark) + " pings)")
            verify(harness.pingCount(mark) > 0, "the window answered pings")
            verify(worst >= 0 && worst < pingLimitMs, "the window answers a ping within " + pingLimitMs
                   + " ms throughout (worst " + worst + " ms)")
        }
    }
}
