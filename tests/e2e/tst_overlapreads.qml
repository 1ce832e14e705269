import QtQuick 2.15
import QtTest 1.15

// Work that overlaps at the real window, each road twice: a read back of a silent card and
// the time command to every card meanwhile; over the hotspot, reads of a silent card queued
// and then the Exit question. Every command ends with one line per ticked card, every message
// is shown once, and no question is replaced.
OverlapCase {
    name: "OverlapReadsEndToEnd"

    // Read back of Dock, which never answers, and meanwhile the time to Hall, Lobby and Dock:
    // the read back's failure is told once, after the command's popup, and the command ends
    // with a line for each card.
    function test_1_readBackOfASilentCard_data() { return [{ tag: "first" }, { tag: "again" }] }
    function test_1_readBackOfASilentCard(data) {
        var mark = shown.length
        systemMenu(4)
        tickOnly(["F00F00"])
        chooser.finish()
        tryCompare(chooser, "visible", false)
        clickNamed("btnReadBack")
        var popup = win.commands.readBack
        tryCompare(popup, "opened", true)
        clickNamed("readBackPopupExtra", popup.contentItem)
        answerDialog() // "ConfirmReadProgram": Yes
        tryVerify(function () { return ledManager.controllerWaiting }, 5000, "the window shows it waits")
        systemMenu(3)
        tickOnly(["A1B2C3", "C0FFEE", "F00F00"])
        clickNamed("clientOk", chooser.contentItem)
        tryCompare(watch, "opened", true)
        shot("reads_1_" + data.tag + "_command")
        var results = []
        for (var k = 0; k < 2; ++k)
            results.push(answerDialog())
        shot("reads_1_" + data.tag + "_after")
        var command = results.filter(function (r) { return r.indexOf(label("A1B2C3") + ": ") >= 0 })
        compare(command.length, 1, results.join(" / "))
        compare(labelsOf(command[0]), [label("A1B2C3"), label("C0FFEE"), label("F00F00")].sort())
        compare(lineOf(command[0], "A1B2C3"), tr("LEDManager", "SendSuccess"))
        verify(lineOf(command[0], "F00F00") !== tr("LEDManager", "SendSuccess"), command[0])
        verify(lineOf(command[0], "F00F00") !== tr("LEDManager", "CannotReadBackProgram"), "the read back's is its own")
        var readBack = results.filter(function (r) { return r.indexOf(label("A1B2C3") + ": ") < 0 })
        compare(readBack.length, 1)
        verify(readBack[0].indexOf("F00F00") >= 0, readBack[0])
        wait(500)
        verify(!win.msgDlg.visible, "each told once")
        compare(dialogsSince(mark).length, 3)
    }

    // Over the hotspot, the card silent: the settings read and the version read queued, then
    // gear → Exit. The question stays with Yes and No until it is answered; then each read's
    // failure comes, once.
    function test_2_queuedFailuresAndExit_data() { return [{ tag: "first" }, { tag: "again" }] }
    function test_2_queuedFailuresAndExit(data) {
        if (ledManager.communicationMode !== 0)
            chooseCommunication(0)
        var mark = shown.length
        clickNamed("btnReadBack")
        var popup = win.commands.readBack
        tryCompare(popup, "opened", true)
        clickNamed("readBackPopupOk", popup.contentItem)
        systemMenu(8)
        systemMenu(14)
        tryCompare(win.msgDlg, "opened", true)
        var exit = tr("MainInterface", "ConfirmExit") + "?"
        compare(win.msgDlg.msg, exit)
        shot("reads_2_" + data.tag + "_exit")
        // both reads end while the question stands
        tryVerify(function () { return win.dialogsWaiting >= 2 }, eventWaitMs, "the reads' failures wait")
        compare(win.msgDlg.msg, exit)
        verify(findChild(win.msgDlg.contentItem, "dlgSecond").visible, "No is still there")
        shot("reads_2_" + data.tag + "_exit_kept")
        answerDialog("dlgSecond")
        var first = answerDialog()
        var second = answerDialog()
        wait(500)
        verify(!win.msgDlg.visible)
        compare(harness.quitCount(), 0)
        verify(first.indexOf("192.168.47.1") >= 0, first)
        verify(second.indexOf("192.168.47.1") >= 0, second)
        compare(dialogsSince(mark), [exit, first, second])
    }
}
