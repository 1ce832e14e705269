import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The command popups as the main window opens them: from its menus, its questions and the
// program's command results and settings read back.
SorvaneTestCase {
    name: "WindowCommands"
    when: windowShown

    property var win: null
    property bool remoteCardUp: false
    SignalSpy { id: results; target: ledManager; signalName: "commandResult" }

    function tr(context, key) { return qsTranslate(context, key) }
    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() { win.destroy(); harness.stopFakeCard() }
    function init() {
        ledManager.autoSend = false
        ledManager.communicationMode = 0
        win.msgDlg.close()
        results.clear()
        wait(0)
    }
    function cleanup() {
        var c = win.commands
        var popups = [c.levelPopup, c.timerPower, c.timerBright, c.textPopup, c.brightening, c.fineAdjust,
                      c.initCard, c.wizard, c.service, c.moduleInfo, c.readBack, c.specialUpgrade, c.networkSetter,
                      c.remoteControl]
        for (var i = 0; i < popups.length; ++i) popups[i].close()
        wait(0)
    }
    function menuRow(menu, type) {
        for (var i = 0; i < menu.model.count; ++i)
            if (menu.model.get(i).type === type && menu.model.get(i).cap !== "")
                return findChild(menu.contentItem, "menuRow" + i)
        return null
    }
    function clickAdvanced(type) {
        var menu = findChild(win.contentItem.parent, "advancedMenu")
        verify(menu)
        if (!menu.opened) { menu.open(); tryCompare(menu, "opened", true) }
        var row = menuRow(menu, type)
        verify(row && row.visible, "row " + type)
        wait(50)
        mouseClick(row)
        wait(0)
    }
    function dialogButton(name) { return findChild(win.msgDlg.contentItem, name) }
    function dialogText() { return findChild(win.msgDlg.contentItem, "dlgMessage").text }

    // The rows that open a popup of their own.
    function test_menuRowsOpenTheirPopups_data() {
        return [
            { tag: "Wi-Fi switch-off asks for the access code", type: 3, popup: "service", kind: 0 },
            { tag: "special firmware upgrade", type: 14, popup: "specialUpgrade" },
            { tag: "hotspot password (hidden row's action)", type: 15, popup: "service", kind: 5, direct: true }
        ]
    }
    function test_menuRowsOpenTheirPopups(d) {
        if (d.direct) win.advancedMenuClicked(d.type)
        else clickAdvanced(d.type)
        var p = win.commands[d.popup]
        tryCompare(p, "opened", true)
        if (d.kind !== undefined) compare(p.kind, d.kind)
    }

    // The settings read back through the window open the popups with the values read.
    function test_readBackOpensThePopup() {
        ledManager.getCmdSetting(1, "0,06:00,12:00|1,14:30,18:00")
        tryCompare(win.commands.timerPower, "opened", true)
        compare(win.commands.timerPower.rows[1].start, "14:30")
        ledManager.getCmdSetting(8, "1|255.255.255.0|10.0.0.1|10.0.0.9||10.0.0.2|9000|Router|pw|||10.0.0.9|1")
        tryCompare(win.commands.networkSetter, "opened", true)
        compare(win.commands.networkSetter.ip, "10.0.0.9")
        compare(win.commands.networkSetter.server, "10.0.0.2:9000")
    }

    // With no controller on the direct link, the commands say so before they ask anything
    // or open a popup; with one, initialising opens its popup without asking first.
    function clickSystem(type) {
        var menu = findChild(win.contentItem.parent, "systemMenu")
        menu.open()
        tryCompare(menu, "opened", true)
        var row = menuRow(menu, type)
        verify(row && row.visible && row.enabled !== false, "row " + type)
        wait(50)
        mouseClick(row)
        wait(0)
    }
    function test_noControllerIsToldFirst_data() {
        return [
            { tag: "initialise controller", type: 7 },
            { tag: "reset controller password", type: 16 },
            { tag: "upgrade firmware", type: 8 },
            { tag: "fine adjustment", type: 2 },
            { tag: "read version", type: 8, system: true }
        ]
    }
    function test_noControllerIsToldFirst(d) {
        harness.stopFakeCard()
        verify(!ledManager.isOnControllerHotspot())
        if (d.system) clickSystem(d.type)
        else clickAdvanced(d.type)
        tryCompare(win.msgDlg, "opened", true)
        compare(findChild(win.msgDlg.contentItem, "dlgMessage").text, tr("MainInterface", "openWiFiOnWin"))
        verify(!win.msgDlg.showNo, "a message, not a question")
        mouseClick(dialogButton("dlgFirst"))
        tryCompare(win.msgDlg, "opened", false)
        wait(100)
        verify(!win.msgDlg.opened, "asked again after the message")
        verify(!win.commands.initCard.opened && !win.commands.fineAdjust.opened)
        compare(results.count, 0)
    }
    function test_initialiseAsksOnce() {
        verify(harness.startFakeCard('{"cards": [{"address": "192.168.47.1", "netmask": "255.255.255.0",'
                                     + ' "password": "40719263"}]}', "ia", ["192.168.47.2/24"]))
        clickAdvanced(7)
        tryCompare(win.commands.initCard, "opened", true)
        verify(!win.msgDlg.opened)
        harness.stopFakeCard()
    }
    // Add font with no download server in reach: the message stands in the list's place,
    // with no message dialog over an empty list.
    function test_addFontWithoutServer() {
        harness.setSetting("DownloadServer", "127.0.0.1:9")
        clickAdvanced(12)
        var p = findChild(win.contentItem.parent, "fontDownload")
        tryCompare(p, "opened", true)
        var problem = findChild(p.contentItem, "fontProblem")
        tryCompare(problem, "visible", true, eventWaitMs)
        compare(problem.text, tr("LEDManager", "downloadServiceNotRun"))
        verify(!findChild(p.contentItem, "fontList").visible)
        verify(!findChild(p.contentItem, "downloadButton").enabled)
        wait(100)
        verify(!win.msgDlg.opened)
        p.close()
        tryCompare(p, "opened", false)
    }

    // A popup whose OK reads "Close" has no Cancel beside it.
    function test_oneCloseButton() {
        var c = win.commands
        var popups = [[c.fineAdjust, "fineAdjustPopup"], [c.moduleInfo, "moduleInfoPopup"]]
        for (var i = 0; i < popups.length; ++i) {
            popups[i][0].open()
            tryCompare(popups[i][0], "opened", true)
            verify(!findChild(popups[i][0].contentItem, popups[i][1] + "Cancel").visible, popups[i][1])
            compare(findChild(popups[i][0].contentItem, popups[i][1] + "Ok").text, tr("MainInterface", "Close"))
            popups[i][0].close()
        }
    }

    // Initialising from the question: the popup in direct mode.
    function test_initialiseQuestionOpensThePopup() {
        win.questionYes(2, "")
        tryCompare(win.commands.initCard, "opened", true)
    }

    // The accepted initialisation: a message counting down 180 s with the restart button.
    function test_initialisationAcceptedCountsDown() {
        ledManager.commandResult(0xF4, "Restart the display within 3 minutes")
        tryCompare(win.msgDlg, "opened", true)
        compare(win.msgDlg.countdown, 180)
        var restarted = dialogButton("dlgSecond")
        verify(restarted.visible && restarted.enabled)
        compare(restarted.text, tr("MainInterface", "The display has been restarted"))
        verify(!dialogButton("dlgFirst").enabled)
        mouseClick(restarted)
        tryCompare(win.msgDlg, "opened", false)
    }

    // The super initialisation: 0xF5 opens the wizard; a lost connection past the first step
    // takes it back to step 1, the window telling the results apart.
    function test_wizardThroughTheWindow() {
        ledManager.commandResult(0xF5, "")
        tryCompare(win.commands.wizard, "opened", true)
        compare(win.commands.wizard.step, 0)
        win.commands.wizard.goTo(2)
        ledManager.commandResult(0, "NoConnectedMsg")
        compare(win.commands.wizard.step, 1)
        tryCompare(win.msgDlg, "opened", true) // and the message says to join the hotspot
        win.msgDlg.close()
        ledManager.commandResult(0, "initSuccessOn8")
        tryCompare(win.commands.wizard, "opened", false)
    }

    // While automatic sending runs the accepted initialisation goes to the log.
    function test_autoSendLogsTheCountdownMessage() {
        ledManager.autoSend = true
        ledManager.commandResult(0xF4, "Restart now")
        wait(50)
        verify(!win.msgDlg.opened)
        var log = harness.readTextFile(ledManager.localSavedPath() + "/AutoSend.log")
        verify(log.indexOf("Restart now") > 0, log)
        ledManager.autoSend = false
    }

    // The brightness command from the menu reaches the card as 255 − row.
    function test_brightnessFromTheMenu() {
        var block = []
        for (var i = 0; i < 0x50; ++i) block.push("00")
        block[0x34] = "FB" // 255 - 4: row 4 read back
        verify(harness.startFakeCard('{"cards": [{"address": "192.168.47.1", "netmask": "255.255.255.0",'
                                     + ' "password": "40719263", "screenPara": "' + block.join("") + '"}]}',
                                     "wc", ["192.168.47.2/24"]))
        win.systemMenuClicked(4)
        var p = win.commands.levelPopup
        tryCompare(p, "opened", true)
        compare(p.row, 4)
        mouseClick(findChild(p.contentItem, "levelPopupOk"))
        tryVerify(function () {
            return harness.fakeCardReceived("direct").some(function (e) { return e.dir === "in" && e.command === "0A" })
        })
        var f = harness.fakeCardReceived("direct").filter(function (e) { return e.dir === "in" && e.command === "0A" })
        compare(f[0].hex, "AA55AA5500000AFB04")
        harness.stopFakeCard()
    }

    // Read settings on the hotspot after the gear menu was opened and closed, without the
    // settings page: the stored settings are read to the end and the read ends with a message.
    function test_readSettingsAfterTheGearMenu() {
        verify(harness.startFakeCard('{"cards": [{"address": "192.168.47.1", "netmask": "255.255.255.0",'
                                     + ' "password": "40719263", "holdsProgram": true}]}', "gs", ["192.168.47.2/24"]))
        var gear = findChild(win.contentItem, "btnSettings")
        verify(gear)
        mouseClick(gear)
        var menu = findChild(win.contentItem.parent, "systemMenu")
        tryCompare(menu, "opened", true)
        menu.close()
        tryCompare(menu, "visible", false)
        win.commands.openReadBack()
        var p = win.commands.readBack
        tryCompare(p, "opened", true)
        mouseClick(findChild(p.contentItem, "readBackPopupOk"))
        tryCompare(win.msgDlg, "opened", true, 30000)
        verify(dialogText() !== "", "the read says how it ended")
        var asked = harness.fakeCardReceived("direct").filter(function (e) { return e.dir === "in" })
                .map(function (e) { return e.hex.substr(12, 2) })
        verify(asked.indexOf("82") >= 0, "the stored settings were asked for: " + asked)
        win.msgDlg.close()
        harness.stopFakeCard()
    }

    // The remote control from the menu: its rows are the screen's counters and stopwatches,
    // each ticked area one item of the command, which goes to the card on the hotspot
    // whatever the communication mode.
    function choose(combo, i) {
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        var row = null
        tryVerify(function () { row = combo.popup.contentItem.itemAtIndex(i); return row !== null })
        waitForRendering(combo.popup.contentItem)
        mouseClick(row)
        tryCompare(combo.popup, "visible", false)
        compare(combo.currentIndex, i)
    }
    function test_remoteControl_data() {
        return [
            { tag: "first counter reset", counters: [0], ca: 0, stopwatches: [], sa: 1, items: ["0081000100"],
              hint: ["startsAt %1", "0"] },
            { tag: "first counter adds its step", counters: [0], ca: 1, stopwatches: [], sa: 1, items: ["0081000101"],
              hint: ["stepOf %1", "1"] },
            { tag: "both counters take a step away", counters: [0, 1], ca: 2, stopwatches: [], sa: 1,
              items: ["0081000102", "0081000202"] },
            { tag: "second counter and the stopwatch", counters: [1], ca: 1, stopwatches: [0], sa: 1,
              items: ["0081000201", "0082000101"] },
            { tag: "stopwatch paused in LAN mode", mode: 1, counters: [], ca: 1, stopwatches: [0], sa: 2,
              items: ["0082000102"] },
            { tag: "nothing ticked", counters: [], ca: 1, stopwatches: [], sa: 1, items: [] }
        ]
    }
    function test_remoteControl(d) {
        // each area in a program of its own, on a screen with room for its name and reading
        if (ledManager.sensorRectCount(1) < 2) {
            ledManager.screenWidth = 256
            ledManager.screenHeight = 64
        }
        while (ledManager.sensorRectCount(1) < 2) { ledManager.addProgram(); verify(ledManager.addRect(11, 1)) }
        while (ledManager.sensorRectCount(2) < 1) { ledManager.addProgram(); verify(ledManager.addRect(11, 2)) }
        if (!remoteCardUp) {
            verify(harness.startFakeCard('{"cards": [{"address": "192.168.47.1", "netmask": "255.255.255.0",'
                                         + ' "password": "40719263"}]}', "rc", ["192.168.47.2/24"]))
            remoteCardUp = true
        }
        harness.clearFakeCard()
        ledManager.communicationMode = d.mode || 0
        clickAdvanced(13)
        var p = win.commands.remoteControl
        tryCompare(p, "opened", true)
        compare(p.counters, 2)
        compare(p.stopwatches, 1)
        waitForRendering(p.contentItem)
        for (var i = 0; i < 2; ++i) {
            var c = findChild(p.contentItem, "remoteCounter" + i)
            if (c.checked !== (d.counters.indexOf(i) >= 0)) mouseClick(c)
        }
        var s = findChild(p.contentItem, "remoteStopwatch0")
        if (s.checked !== (d.stopwatches.indexOf(0) >= 0)) mouseClick(s)
        choose(findChild(p.contentItem, "remoteCounterAction"), d.ca)
        choose(findChild(p.contentItem, "remoteStopwatchAction"), d.sa)
        if (d.hint) compare(findChild(p.contentItem, "remoteHint").text, tr("RemoteControlPopup", d.hint[0]).arg(d.hint[1]))
        mouseClick(findChild(p.contentItem, "remoteControlPopupOk"))
        function sent() {
            return harness.fakeCardReceived("direct").filter(function (e) { return e.dir === "in" && e.command === "16" })
        }
        if (d.items.length === 0) {
            tryCompare(win.msgDlg, "opened", true)
            compare(findChild(win.msgDlg.contentItem, "dlgMessage").text, tr("RemoteControlPopup", "NoAreaSelected"))
            wait(200)
            compare(sent().length, 0)
        } else {
            tryVerify(function () { return sent().length === 1 }, eventWaitMs)
            compare(sent()[0].items, d.items)
            compare(sent()[0].verdict, "ok")
            compare(results.count, 0) // success is silent
            verify(p.opened) // a remote stays in the hand
        }
        p.close()
    }

    // The screen settings read back: the same as the screen's after "ReadSettings" is a
    // success; different ones are offered for the screen; nothing read is a failure.
    function test_screenSettingsReadBack() {
        var same = ledManager.screenReadbackPara
        compare(same.split("|").length, 11)
        win.commands.openReadBack()
        tryCompare(win.commands.readBack, "opened", true)
        win.commands.readBack.readSettingsStarted() // as its button does before reading
        verify(win.bClickReadBack)
        ledManager.commandResult(0x82, same)
        tryCompare(win.msgDlg, "opened", true)
        compare(findChild(win.msgDlg.contentItem, "dlgMessage").text, tr("MainInterface", "readbackSuccess"))
        verify(!win.bClickReadBack)
        win.msgDlg.close()
        ledManager.commandResult(0x82, "")
        tryCompare(win.msgDlg, "opened", true)
        compare(findChild(win.msgDlg.contentItem, "dlgMessage").text, tr("MainInterface", "readbackFailed"))
        win.msgDlg.close()
        // different: the question, and Yes applies the controller's parameters
        var p = same.split("|")
        p[3] = String(Number(p[3]) === 64 ? 128 : 64)
        var other = p.join("|")
        ledManager.commandResult(0x82, other)
        tryCompare(win.msgDlg, "opened", true)
        compare(win.msgDlg.msgType, 11)
        mouseClick(dialogButton("dlgFirst"))
        tryCompare(ledManager, "screenReadbackPara", other)
        win.commands.readBack.close()
    }

    // The read-back dialog's program button asks first.
    function test_readProgramAsks() {
        win.commands.openReadBack()
        tryCompare(win.commands.readBack, "opened", true)
        mouseClick(findChild(win.commands.readBack.contentItem, "readBackPopupExtra"))
        tryCompare(win.msgDlg, "opened", true)
        compare(win.msgDlg.msgType, 14)
        verify(findChild(win.msgDlg.contentItem, "dlgMessage").text.indexOf(tr("ReadBackPopup", "ConfirmReadProgram")) === 0)
        win.msgDlg.close()
    }
}
