import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/comm"

// Sends, upgrades and commands followed side by side: the program's per-controller statuses
// (sendByNetStateChanged) and the starts of its exchanges (exchangeStarted), emitted here as
// the program emits them, reach the watch they belong to; each watch ends with one line per
// controller, also when another started meanwhile, when its popup was closed, and when a
// message of something else came in between.
Item {
    id: root
    width: 1024
    height: 768

    ListModel {
        id: clients
        ListElement { num: "A1"; name: "Hall" }
        ListElement { num: "B2"; name: "Lobby" }
        ListElement { num: "C3"; name: "Yard" }
        ListElement { num: "D4"; name: "Gate" }
    }
    SendWatch { id: watch; clients: clients; parent: Overlay.overlay }
    // each watch's end: {summary, title, late}
    property var ended: []
    Connections {
        target: watch
        function onFinished(summary, title, late) {
            var e = root.ended
            e.push({ summary: summary, title: title, late: late })
            root.ended = e
        }
    }

    SorvaneTestCase {
        name: "SendWatch"
        when: windowShown

        function tr(context, key) { return qsTranslate(context, key) }
        function ok() { return tr("LEDManager", "SendSuccess") }
        function init() {
            harness.setProtocolWaits({ transferReplyMs: 0, connectMs: 0, writeMs: 0, replyMs: 0 })
            margin(5000)
            root.ended = []
        }
        function cleanup() {
            // nothing left running for the next case
            var nums = ["A1", "B2", "C3", "D4"]
            for (var round = 0; round < 4 && watch.watching; ++round)
                for (var i = 0; i < nums.length; ++i)
                    ledManager.sendByNetStateChanged(nums[i], "over", -1)
            verify(!watch.watching)
            watch.close()
            wait(0)
        }
        function list(nums) {
            return nums.map(function (n) { for (var i = 0; i < clients.count; ++i)
                                               if (clients.get(i).num === n) return { num: n, name: clients.get(i).name } })
        }
        function margin(ms) { if (watch.backstopMarginMs !== undefined) watch.backstopMarginMs = ms }
        function status(num, text) { ledManager.sendByNetStateChanged(num, text, -1) }
        // The watches that ended, each "title|late|line;line" with its lines sorted.
        function endings() {
            return root.ended.map(function (e) {
                return e.title + "|" + e.late + "|" + e.summary.split("\n").sort().join(";") })
        }
        function row(index, prefix) {
            var item = findChild(watch.contentItem, (prefix || "sendWatchRow") + index)
            verify(item, "row " + index)
            return item
        }
        // the rows the popup shows, by their texts
        function shownRows() {
            var out = []
            for (var i = 0; i < watch.lines.count; ++i) {
                var line = findChild(watch.contentItem, "sendWatchLine" + i)
                if (line && line.visible)
                    out.push(row(i).text)
            }
            return out.sort()
        }

        // A later watch never takes an earlier one's lines: both end, each with one line per
        // controller, the one whose popup the later took telling its lines late.
        function test_overlapping_watches_data() {
            var upgrade = tr("LEDManager", "Upgrade")
            var command = tr("SendWatch", "ControllerCommand")
            var send = tr("ClientChooser", "Send")
            return [
                { tag: "a command to another card during an upgrade",
                  steps: [["upgrade", ["A1", "B2"]], ["status", "A1", "20/100 20.00%"], ["command", ["C3"]],
                          ["status", "C3", "SendSuccess"], ["status", "A1", "UpgradeSuccess"], ["status", "B2", "UpgradeFailed"]],
                  expect: [command + "|false|Yard (C3): " + ok(),
                           upgrade + "|true|Hall (A1): UpgradeSuccess;Lobby (B2): UpgradeFailed"] },
                // the card's exchanges one after the other: the upgrade's work began first
                { tag: "a command to the card the upgrade waits for",
                  steps: [["upgrade", ["A1", "B2"]], ["started", "A1", 9000], ["started", "B2", 9000],
                          ["status", "A1", "UpgradeSuccess"], ["command", ["B2"]], ["status", "B2", "Sending..."],
                          ["status", "B2", "UpgradeFailed"], ["started", "B2", 3000], ["status", "B2", "SendSuccess"]],
                  expect: [upgrade + "|true|Hall (A1): UpgradeSuccess;Lobby (B2): UpgradeFailed",
                           command + "|false|Lobby (B2): " + ok()] },
                // a frame no chooser announced (a popup's value set) while a send runs
                { tag: "a popup's frame during a send",
                  steps: [["send", ["A1", "B2"]], ["status", "A1", "Sending..."], ["status", "B2", "Sending..."],
                          ["status", "A1", "5/10 50.00%"], ["status", "B2", "Sending..."], ["status", "A1", "SendSuccess"],
                          ["status", "B2", "NotConnected"], ["status", "B2", "SendSuccess"]],
                  expect: [send + "|true|Hall (A1): " + ok() + ";Lobby (B2): NotConnected",
                           command + "|false|Lobby (B2): " + ok()] },
                // a read back of the command's card beside it: its result is its own message
                // (no line's), and its exchange comes before the command's
                { tag: "a read back of the command's card",
                  steps: [["command", ["B2"]], ["status", "B2", "Sending..."], ["started", "B2", 2000],
                          ["status", "B2", tr("LEDManager", "CannotReadBackProgram")], ["started", "B2", 3000],
                          ["status", "B2", "SendFailed"]],
                  expect: [command + "|false|Lobby (B2): SendFailed"] },
                // a read whose answer opens its popup says no more; its controller that did
                // not answer before is told once that popup is closed
                { tag: "a read answered by its second card",
                  steps: [["read", ["A1", "B2"]], ["status", "A1", "readNotAnswered"], ["answered"]],
                  expect: [command + "|true|Hall (A1): readNotAnswered"] }
            ]
        }
        function test_overlapping_watches(data) {
            for (var i = 0; i < data.steps.length; ++i) {
                var s = data.steps[i]
                if (s[0] === "upgrade") watch.startUpgrade(list(s[1]), [])
                else if (s[0] === "send") watch.start(list(s[1]), [])
                else if (s[0] === "command") watch.startCommand(list(s[1]), false)
                else if (s[0] === "read") watch.startCommand(list(s[1]), true)
                else if (s[0] === "started") ledManager.exchangeStarted(s[1], s[2])
                else if (s[0] === "answered") ledManager.getCmdSetting(0, "5")
                else status(s[1], s[2] === "Sending..." ? tr("LEDManager", "Sending...")
                                  : s[2] === "SendSuccess" ? ok() : s[2])
                // each step in a turn of its own, as the program's signals come
                wait(0)
            }
            compare(endings().sort(), data.expect.sort())
            verify(!watch.watching)
        }

        // The read's answer ends the read, not the upgrade running beside it.
        function test_answer_ends_the_read_alone() {
            watch.startUpgrade(list(["A1"]), [])
            wait(0)
            watch.startCommand(list(["B2"]), true)
            wait(0)
            ledManager.getCmdSetting(0, "5")
            compare(root.ended.length, 0)
            verify(watch.watching)
            status("A1", "UpgradeSuccess")
            compare(endings(), [tr("LEDManager", "Upgrade") + "|true|Hall (A1): UpgradeSuccess"])
        }

        // A message about something else (a read back that failed) leaves a running command
        // as it is; a refusal of the start itself ends it without lines.
        function test_messages_of_other_work() {
            watch.startCommand(list(["A1"]), false)
            status("A1", tr("LEDManager", "Sending..."))
            wait(0)
            ledManager.commandResult(0, "No answer from the controller at 192.168.47.1")
            wait(0)
            verify(watch.watching)
            verify(watch.opened)
            status("A1", tr("LEDManager", "readNotAnswered"))
            compare(endings(), [tr("SendWatch", "ControllerCommand") + "|false|Hall (A1): "
                                + tr("LEDManager", "readNotAnswered")])
            verify(!watch.opened)

            root.ended = []
            watch.start(list(["A1"]), [])
            ledManager.commandResult(0, tr("LEDManager", "WaitForUploadFinished"))
            verify(!watch.watching)
            verify(!watch.opened)
            wait(0)
            compare(root.ended.length, 0)
        }

        // Each running line says whom it waits for and how long at most, from when its work
        // began; closed early, the watch still tells the result that comes at the bound.
        function test_line_counts_down_to_its_bound() {
            watch.start(list(["A1", "B2"]), [])
            status("A1", tr("LEDManager", "Sending..."))
            status("B2", tr("LEDManager", "Sending..."))
            status("A1", ok())
            ledManager.exchangeStarted("B2", 3000)
            tryCompare(watch, "opened", true)
            var wait1 = row(1, "sendWatchWait")
            compare(wait1.text, tr("LEDManager", "waitingForController").arg("Lobby (B2)").arg(3))
            // (on a busy machine a second may be skipped)
            tryVerify(function () {
                return [2, 1, 0].some(function (n) {
                    return wait1.text === tr("LEDManager", "waitingForController").arg("Lobby (B2)").arg(n)
                })
            }, 5000, "the seconds count down")
            compare(row(0, "sendWatchWait").text, "")
            watch.close()
            tryCompare(watch, "visible", false)
            wait(1200)
            compare(root.ended.length, 0, "nothing ends before the bound")
            status("B2", "No answer from Lobby (B2) within 3 s")
            compare(endings(), [tr("ClientChooser", "Send") + "|true|Hall (A1): " + ok()
                                + ";Lobby (B2): No answer from Lobby (B2) within 3 s"])
        }

        // A line that waits its turn behind another exchange with its controller counts down
        // that exchange's time and then its own bound; once its own work begins, its own bound.
        function test_line_waiting_its_turn_counts_down() {
            watch.start(list(["B2"]), [])
            status("B2", tr("LEDManager", "Sending..."))
            ledManager.exchangeStarted("B2", 6000)
            wait(0)
            watch.startCommand(list(["B2"]), false)
            wait(0)
            tryCompare(watch, "opened", true)
            var own = watch.boundOf(false)
            function seconds() {
                var w = findChild(watch.contentItem, "sendWatchWait1")
                var m = w ? /(\d+)\D*$/.exec(w.text) : null
                return m ? Number(m[1]) : -1
            }
            var most = Math.ceil((6000 + own) / 1000)
            // (on a busy machine a second may be skipped)
            tryVerify(function () { return seconds() >= most - 2 && seconds() <= most }, 3000,
                      "the send's time and its own: " + seconds() + " s, " + most + " s at most")
            var first = seconds()
            tryVerify(function () { return seconds() < first }, 3000, "the seconds count down")
            status("B2", ok())
            ledManager.exchangeStarted("B2", 2000)
            tryVerify(function () { return seconds() <= 2 }, 3000, "its own bound once its work began")
            status("B2", ok())
            compare(endings().sort(), [tr("ClientChooser", "Send") + "|true|Lobby (B2): " + ok(),
                                       tr("SendWatch", "ControllerCommand") + "|false|Lobby (B2): " + ok()].sort())
        }

        // A line the program leaves running ends a margin past its transport's bound, never
        // before: a send's line waits that long after each reply of its controller.
        function test_line_the_program_leaves_running() {
            harness.setProtocolWaits({ transferReplyMs: 2000 })
            margin(1000)
            var began = Date.now()
            watch.start(list(["C3"]), [])
            status("C3", tr("LEDManager", "Sending..."))
            wait(1500)
            status("C3", "1/10 10.00%")
            var reply = Date.now()
            tryVerify(function () { return root.ended.length === 1 }, 8000)
            verify(Date.now() - reply >= 3000 - 50, "ended " + (Date.now() - reply) + " ms after the last reply")
            compare(endings(), [tr("ClientChooser", "Send") + "|false|Yard (C3): " + tr("SendWatch", "NoAnswerWithin").arg(2)])
        }

        // The popup shows the watch started last; the earlier one goes on behind it.
        function test_popup_shows_the_latest() {
            watch.startUpgrade(list(["A1", "B2"]), [])
            wait(0)
            watch.startCommand(list(["C3"]), false)
            compare(shownRows(), ["Yard (C3): " + tr("LEDManager", "Sending...")])
            compare(findChild(watch.contentItem, "sendWatchTitle").text, tr("SendWatch", "ControllerCommand") + ": 0/1")
        }
    }
}
