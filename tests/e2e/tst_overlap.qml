import QtQuick 2.15
import QtTest 1.15

// Work that overlaps at the real window, each road twice: a send to four cards of which one
// never answers, to the end of its bound, its popup closed early and another dialog opened
// before it ends; an upgrade of two cards, one stalled after its image, and a brightness
// command meanwhile. Every send and command ends with one line per ticked card, every
// message is shown once, and nothing shown covers a dialog opened later.
OverlapCase {
    name: "OverlapEndToEnd"

    // A send to four cards, Gate accepts the data check and never answers: the other three
    // end at once, Gate's line counts down to the transfer's bound, naming Gate; the popup is
    // closed early and the time command's list opened: the send's result waits for that list.
    function test_1_sendWithASilentCard_data() { return [{ tag: "first" }, { tag: "again" }] }
    function test_1_sendWithASilentCard(data) {
        var mark = shown.length
        clickNamed("btnSend")
        tickOnly(["A1B2C3", "C0FFEE", "D00D42", "E0E0E0"])
        verify(harness.setFakeCardFault(gate, { transport: "lan", kind: "stall", seconds: 20 }))
        clickNamed("clientOk", chooser.contentItem)
        tryCompare(watch, "opened", true)
        tryCompare(watch, "doneCount", 3, eventWaitMs)
        // Gate's line says whom it waits for and how long at most
        var gateLine = -1
        for (var i = 0; i < watch.lines.count; ++i)
            if (watch.lines.get(i).num === "E0E0E0" && watch.lines.get(i).job === watch.shownJob) gateLine = i
        verify(gateLine >= 0)
        var waits = child("sendWatchWait" + gateLine, watch.contentItem)
        var prefix = tr("LEDManager", "waitingForController").split("%2")[0].arg(label("E0E0E0"))
        tryVerify(function () { return waits.text.indexOf(prefix) === 0 }, 5000, waits.text)
        var seconds = Number(waits.text.slice(prefix.length).replace(/[^0-9]/g, ""))
        verify(seconds > 0 && seconds <= Math.ceil((transferBoundMs + 5000) / 1000), waits.text)
        shot("1_" + data.tag + "_waiting")
        clickNamed("sendWatchClose", watch.contentItem)
        tryCompare(watch, "visible", false)
        // a dialog opened since: the list for the time command
        systemMenu(3)
        tryCompare(chooser, "opened", true)
        tryVerify(function () { return !watch.watching }, transferBoundMs + 10000, "Gate's line ends at its bound")
        wait(500)
        verify(!win.msgDlg.visible, "the send's result waits behind the list opened since")
        shot("1_" + data.tag + "_list_over_result")
        chooser.finish()
        tryCompare(chooser, "visible", false)
        var summary = answerDialog()
        shot("1_" + data.tag + "_summary")
        compare(labelsOf(summary), [label("A1B2C3"), label("C0FFEE"), label("D00D42"), label("E0E0E0")].sort())
        compare(lineOf(summary, "A1B2C3"), tr("LEDManager", "SendSuccess"))
        verify(lineOf(summary, "E0E0E0") !== tr("LEDManager", "SendSuccess"), summary)
        compare(dialogsSince(mark), [summary])
    }

    // An upgrade of Hall and Lobby, Lobby stalled after its image; its popup left open, the
    // brightness read of Lobby meanwhile, and its value set: the upgrade's result still
    // comes, with both cards, and the brightness command's with Lobby.
    function test_2_upgradeWithAStalledCard_data() { return [{ tag: "first" }, { tag: "again" }] }
    function test_2_upgradeWithAStalledCard(data) {
        var mark = shown.length
        var file = firmware("fw25.bin", 3000, 0x25)
        verify(file !== "")
        advancedMenu(8)
        tryCompare(win.msgDlg, "opened", true)
        harness.answerFileChooser([file])
        answerDialog()
        tryCompare(chooser, "opened", true)
        compare(chooser.operation, 7)
        tickOnly(["A1B2C3", "C0FFEE"])
        verify(harness.setFakeCardFault(lobby, { transport: "lan", command: "firmware", kind: "stall", seconds: 20 }))
        clickNamed("clientOk", chooser.contentItem)
        tryCompare(watch, "opened", true)
        var upgradeJob = watch.shownJob
        tryCompare(watch, "doneCount", 1, eventWaitMs)
        shot("2_" + data.tag + "_upgrade")
        // the brightness of Lobby, while its upgrade waits
        clickNamed("sendWatchClose", watch.contentItem)
        systemMenu(4)
        tickOnly(["C0FFEE"])
        clickNamed("clientOk", chooser.contentItem)
        var level = win.commands.levelPopup
        tryCompare(level, "opened", true, eventWaitMs + transferBoundMs)
        clickNamed("levelPopupOk", level.contentItem)
        tryCompare(level, "visible", false)
        var results = []
        for (var k = 0; k < 2; ++k)
            results.push(answerDialog())
        shot("2_" + data.tag + "_after")
        var upgrade = results.filter(function (r) { return r.indexOf(label("A1B2C3")) >= 0 })
        compare(upgrade.length, 1, results.join(" / "))
        compare(labelsOf(upgrade[0]), [label("A1B2C3"), label("C0FFEE")])
        compare(lineOf(upgrade[0], "A1B2C3"), tr("LEDManager", "UpgradeSuccess"))
        verify(lineOf(upgrade[0], "C0FFEE") !== tr("LEDManager", "UpgradeSuccess"), upgrade[0])
        var command = results.filter(function (r) { return r.indexOf(label("A1B2C3")) < 0 })
        compare(command.length, 1)
        compare(labelsOf(command[0]), [label("C0FFEE")])
        compare(lineOf(command[0], "C0FFEE"), tr("LEDManager", "SendSuccess"))
        verify(!watch.watching)
        compare(dialogsSince(mark).length, 3) // the question, then the two results
    }
}
