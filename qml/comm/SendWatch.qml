import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Controllers.js" as Ctl

// Sends, firmware upgrades and commands to listed controllers, as the operator follows them.
// Each one started is a watch of its own with one line per controller: its status while it
// runs, how long its answer may still take (counted from when the work with that controller
// began), and its result. A later watch never takes an earlier one's lines: both go on, and
// each ends with one line per controller. The popup shows the watch started last; when it
// ends, its lines are told in one message (finished). A watch whose popup was closed, or that
// a later one took the popup from, tells its lines when it ends, where they cover nothing the
// operator opened since (late).
//
// A controller works through its exchanges one at a time: a status goes to the line whose
// work with that controller has begun (exchangeStarted), else to the one handed on first.
// The program ends every line with the answer, the failure or "no answer" at the bound of its
// transport; the window ends a line itself only a margin after that bound.
// A command's read whose answer opens its popup ends without lines, the popup being its result.
LazyPopup {
    id: root
    // every line of every watch: {job, num, label, status, asked, running, fresh, started,
    // queuedAt, deadline, bound, transfer, hidden}. asked: the controller was chosen (not left
    // out with its reason); fresh: the line waits for the frame that starts its
    // work ("Sending"); hidden: a frame the operator follows elsewhere, whose answer is taken
    // here so that no line takes it for its own.
    property ListModel lines: ListModel {}
    // the watches, each {id, kind, caption, awaitsAnswer}
    property var jobs: []
    property int lastJob: 0
    // the watch the popup shows (-1 none)
    property int shownJob: -1
    // the shown watch: its kind ("send", "upgrade" or "command"), its lines and those done
    readonly property string kind: jobOf(shownJob) ? jobOf(shownJob).kind : "send"
    property int shownTotal: 0
    property int doneCount: 0
    // what the generator or the transfer last reported ("35.20%")
    property string progress: ""
    // the window's controller rows ({num, name}), for the names of a command's controllers
    property var clients: null
    // false while a popup sends step after step and shows the value itself (fine adjustment)
    property bool followsCommands: true
    // how long after its bound the window ends a line the program left running
    property int backstopMarginMs: 5000
    // a watch is running (its popup may have been closed meanwhile)
    readonly property bool watching: jobs.length > 0
    // the clock of the countdowns (ms), moved on every second while a line runs
    property real now: Date.now()
    readonly property string sendingText: qsTranslate("LEDManager", "Sending...")
    readonly property var runningTexts: [qsTranslate("ClientChooser", "generateDataing"),
                                         sendingText, qsTranslate("LEDManager", "Uploading")]
    // the watch started in this turn of the event loop: a refusal of its start (a send still
    // running, ...) comes while it starts, and ends it without lines
    property int starting: -1
    // the command a frame nobody announced started in this turn: the frame's other
    // controllers join it
    property int unannounced: -1
    // summary: one line per controller; title: what the watch was; late: its popup was closed,
    // or another watch took it, before it ended
    signal finished(string summary, string title, bool late)

    modal: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.NoAutoClose
    padding: Theme.dialogMargin
    background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: 10 }

    // list: the controllers sent to, each {num, name}; skipped: those left out, each
    // {num, name, why} with the reason already in words.
    function start(list, skipped) { return follow(list, skipped, "send", "", false) }
    function startUpgrade(list, skipped) { return follow(list, skipped, "upgrade", "", false) }
    // The ticked controllers the chooser left out of the selection the next commands go to,
    // each {num, name, why}: each command's result gives them their line.
    property var skippedForCommands: []
    // A command that reaches the controllers of list ({num, name}); answer: it is a read
    // whose answer opens a popup; caption: what the command does, for its title.
    function startCommand(list, answer, caption) {
        return follow(list, skippedForCommands, "command", caption || "", answer === true)
    }

    function jobOf(id) {
        for (var i = 0; i < jobs.length; ++i)
            if (jobs[i].id === id)
                return jobs[i]
        return null
    }
    function labelOf(num) {
        if (clients)
            for (var i = 0; i < clients.count; ++i)
                if (String(clients.get(i).num) === String(num))
                    return Ctl.rowLabel(num, clients.get(i).name)
        return String(num)
    }
    function kindCaption(what) {
        return what === "upgrade" ? qsTranslate("LEDManager", "Upgrade")
             : what === "command" ? qsTr("ControllerCommand") : qsTranslate("ClientChooser", "Send")
    }
    function titleOf(job) { return job ? (job.caption !== "" ? job.caption : kindCaption(job.kind)) : "" }
    function boundOf(transfer) { return ledManager.answerBoundMs(transfer ? 1 : 0) }

    function newJob(what, caption, answer) {
        var id = ++lastJob
        var all = jobs
        all.push({ id: id, kind: what, caption: caption, awaitsAnswer: answer })
        jobs = all
        return id
    }
    function addLine(job, num, label, status, running, fresh, transfer, hidden) {
        var t = Date.now()
        now = t
        var bound = boundOf(transfer)
        lines.append({ job: job, num: String(num), label: label, status: status, asked: running, running: running,
                       fresh: fresh, started: false, queuedAt: t, deadline: t + bound, bound: bound,
                       transfer: transfer, hidden: hidden })
        ticker.start()
    }
    function follow(list, skipped, what, caption, answer) {
        var id = newJob(what, caption, answer)
        progress = ""
        for (var i = 0; i < skipped.length; ++i)
            addLine(id, skipped[i].num, Ctl.rowLabel(skipped[i].num, skipped[i].name), skipped[i].why,
                    false, false, false, false)
        // a send's lines wait for their data; a command's for its frame, which comes at once
        for (var k = 0; k < list.length; ++k)
            addLine(id, list[k].num, Ctl.rowLabel(list[k].num, list[k].name),
                    what === "send" ? qsTranslate("ClientChooser", "generateDataing") : sendingText, true,
                    (what === "send" || what === "command") && !answer, what === "send" || what === "upgrade", false)
        starting = id
        Qt.callLater(function () { if (root.starting === id) root.starting = -1 })
        show(id)
        return id
    }
    function show(id) {
        shownJob = id
        count()
        open()
    }
    function count() {
        var total = 0, done = 0
        for (var i = 0; i < lines.count; ++i) {
            var l = lines.get(i)
            if (l.job !== shownJob || l.hidden)
                continue
            ++total
            if (!l.running)
                ++done
        }
        shownTotal = total
        doneCount = done
    }

    // --- which line a status is for -----------------------------------------------------
    // The running line of num whose work has begun, else the one handed on first (the line
    // of a watch starting now before all: a refusal of its start). A line never takes a
    // result only another kind of work gives (an upgrade never ends in "Send Success").
    function lineFor(num, status) {
        var best = -1, bestRank = 0
        for (var i = 0; i < lines.count; ++i) {
            var l = lines.get(i)
            if (l.num !== num || !l.running || !mayEndWith(l.job, status))
                continue
            var rank = l.job === starting && starting >= 0 ? 0 : l.started ? 1 : !l.fresh ? 2 : 3
            if (best < 0 || rank < bestRank || (rank === bestRank && l.queuedAt < lines.get(best).queuedAt)) {
                best = i
                bestRank = rank
            }
        }
        return best
    }
    // what a read back reports of its controller: its own message tells it, no watch's line
    readonly property var readBackTexts: [qsTranslate("LEDManager", "CannotReadBackProgram"),
                                          qsTranslate("LEDManager", "SuccessReadProgram"),
                                          qsTranslate("LEDManager", "closeTableEditorFirst"), "ConnectFailed"]
    function mayEndWith(job, status) {
        if (readBackTexts.indexOf(status) >= 0)
            return false
        var j = jobOf(job)
        if (!j)
            return true
        if (j.kind === "upgrade")
            return status !== qsTranslate("LEDManager", "SendSuccess")
        return status !== qsTranslate("LEDManager", "UpgradeSuccess")
    }
    // The line started last that still waits for its frame.
    function freshLine(num) {
        for (var i = lines.count - 1; i >= 0; --i) {
            var l = lines.get(i)
            if (l.num === num && l.running && l.fresh)
                return i
        }
        return -1
    }
    function statusOf(num, status) {
        num = String(num)
        if (num === "")
            return
        var t = Date.now()
        now = t
        if (status === sendingText) {
            var f = freshLine(num)
            if (f >= 0) {
                lines.setProperty(f, "fresh", false)
                lines.setProperty(f, "status", status)
                lines.setProperty(f, "queuedAt", t)
                if (!lines.get(f).started)
                    lines.setProperty(f, "deadline", t + lines.get(f).bound)
                return
            }
            // a frame to listed controllers outside a watch is a command, followed as one
            if (!followsCommands) {
                addLine(-1, num, num, status, true, false, false, true)
                return
            }
            if (!jobOf(unannounced)) {
                unannounced = newJob("command", "", false)
                var id = unannounced
                Qt.callLater(function () { if (root.unannounced === id) root.unannounced = -1 })
                for (var s = 0; s < skippedForCommands.length; ++s)
                    addLine(id, skippedForCommands[s].num,
                            Ctl.rowLabel(skippedForCommands[s].num, skippedForCommands[s].name),
                            skippedForCommands[s].why, false, false, false, false)
                shownJob = id
                open()
            }
            addLine(unannounced, num, labelOf(num), status, true, false, false, false)
            count()
            return
        }
        var i = lineFor(num, status)
        if (i < 0)
            return
        var line = lines.get(i)
        var running = Ctl.statusRunning(status, runningTexts)
        lines.setProperty(i, "fresh", false)
        if (line.hidden) {
            if (!running)
                lines.remove(i)
            return
        }
        lines.setProperty(i, "status", status)
        if (running) {
            // a transfer waits that long for each next reply of its controller
            if (line.transfer)
                lines.setProperty(i, "deadline", Math.max(line.deadline, t + boundOf(true)))
            return
        }
        lines.setProperty(i, "running", false)
        lineEnded(line.job)
    }
    // The work of an exchange with num begins, and may take boundMs from now. A controller
    // works through one exchange at a time: one that begins follows the end of the one before
    // (whose answer may have been for no watch, a read back's), so it is the work of the line
    // of num handed on first that still runs.
    function exchangeBegan(num, boundMs) {
        num = String(num)
        var best = -1
        for (var i = 0; i < lines.count; ++i) {
            var l = lines.get(i)
            if (l.num !== num || !l.running)
                continue
            if (best < 0 || (!l.fresh && lines.get(best).fresh)
                    || (l.fresh === lines.get(best).fresh && l.queuedAt < lines.get(best).queuedAt))
                best = i
        }
        if (best < 0)
            return
        var t = Date.now()
        lines.setProperty(best, "started", true)
        lines.setProperty(best, "bound", boundMs)
        lines.setProperty(best, "deadline", t + boundMs)
        now = t
    }

    // --- the end of a line and of a watch --------------------------------------------------
    function lineEnded(job) {
        count()
        for (var i = 0; i < lines.count; ++i)
            if (lines.get(i).job === job && lines.get(i).running)
                return
        end(job, false)
    }
    // answered: a read whose answer opened its popup; the lines that ended before are told.
    function end(job, answered) {
        var j = jobOf(job)
        if (!j)
            return
        var told = []
        for (var i = lines.count - 1; i >= 0; --i) {
            var l = lines.get(i)
            if (l.job !== job)
                continue
            if (!answered || (l.asked && !l.running))
                told.unshift(l.label + ": " + l.status)
            lines.remove(i)
        }
        var all = jobs
        all.splice(all.indexOf(j), 1)
        jobs = all
        var late = true
        if (shownJob === job) {
            late = !opened
            shownJob = -1
            count()
            close()
        }
        // a read answered tells only the lines that ended before its answer, if any
        if (answered && told.length === 0)
            return
        finished(told.join("\n"), titleOf(j), late || answered)
    }
    // The read was answered: its popup shows the answer.
    function answered() {
        for (var i = 0; i < jobs.length; ++i)
            if (jobs[i].awaitsAnswer) {
                end(jobs[i].id, true)
                return
            }
    }
    // A line the program left running a margin past its bound ends as not answered. A line
    // whose work has not begun waits while the window waits for another exchange, or while
    // an earlier line of its controller runs: its answer may then take until the end of the
    // earlier lines' bounds and its own bound after that, counted down as they run.
    function tick() {
        var t = Date.now()
        now = t
        var lapsed = []
        var running = false
        for (var i = 0; i < lines.count; ++i) {
            var l = lines.get(i)
            if (!l.running)
                continue
            running = true
            var ahead = l.started ? 0 : earlierEnd(i)
            if (!l.started && (ledManager.controllerWaiting || ahead > 0)) {
                lines.setProperty(i, "deadline", Math.max(l.deadline, Math.max(t, ahead) + l.bound))
                continue
            }
            if (t > l.deadline + backstopMarginMs)
                lapsed.push(i)
        }
        var jobsLapsed = []
        for (var k = lapsed.length - 1; k >= 0; --k) {
            var e = lines.get(lapsed[k])
            if (e.hidden) {
                lines.remove(lapsed[k])
                continue
            }
            if (jobsLapsed.indexOf(e.job) < 0)
                jobsLapsed.push(e.job)
            lines.setProperty(lapsed[k], "status", qsTr("NoAnswerWithin").arg(Math.round(e.bound / 1000)))
            lines.setProperty(lapsed[k], "running", false)
        }
        for (var n = 0; n < jobsLapsed.length; ++n)
            lineEnded(jobsLapsed[n])
        if (!running)
            ticker.stop()
    }
    // When the earlier running lines of that line's controller may end at the latest (0: none
    // runs).
    function earlierEnd(index) {
        var l = lines.get(index)
        var end = 0
        for (var i = 0; i < lines.count; ++i) {
            var o = lines.get(i)
            if (i !== index && o.num === l.num && o.running && (o.started || o.queuedAt < l.queuedAt))
                end = Math.max(end, o.deadline)
        }
        return end
    }
    // The seconds a running line's answer may still take.
    function secondsLeft(deadline) { return Math.max(0, Math.ceil((deadline - now) / 1000)) }

    Connections {
        target: ledManager
        function onSendByNetStateChanged(num, status, ol) { root.statusOf(num, status) }
        function onExchangeStarted(num, boundMs) { root.exchangeBegan(num, boundMs) }
        function onGetCmdSetting(type, para) { root.answered() }
        // a send refused as it starts (one still running): the window says why
        function onCommandResult(type, msg) {
            // a read answered with a reply too short to show: that message is its answer
            if (msg === qsTranslate("LEDManager", "settingsReplyTooShort")) {
                root.answered()
                return
            }
            var c = type & 0xFF
            if (root.jobOf(root.starting) && (c === 0 || c === 0xFE)) {
                var id = root.starting
                root.starting = -1
                for (var i = root.lines.count - 1; i >= 0; --i)
                    if (root.lines.get(i).job === id)
                        root.lines.remove(i)
                var all = root.jobs
                all.splice(all.indexOf(root.jobOf(id)), 1)
                root.jobs = all
                if (root.shownJob === id) {
                    root.shownJob = -1
                    root.close()
                }
            }
        }
    }
    Timer { id: ticker; interval: 1000; repeat: true; onTriggered: root.tick() }

    contentItem: Loader {
        active: root.made
        sourceComponent: Column {
            LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
            LayoutMirroring.childrenInherit: true
            spacing: 8
            Text {
                objectName: "sendWatchTitle"
                width: 460
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                text: root.titleOf(root.jobOf(root.shownJob)) + ": " + root.doneCount + "/" + root.shownTotal
                color: Theme.controlText
                font.pixelSize: Theme.titleFontSize
            }
            // each controller's line keeps its height: the texts that change move no button
            Repeater {
                model: root.lines
                Column {
                    objectName: "sendWatchLine" + index
                    visible: model.job === root.shownJob && !model.hidden
                    width: 460
                    Text {
                        objectName: "sendWatchRow" + index
                        width: parent.width
                        height: Math.ceil(fontMetrics.height)
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                        text: model.label + ": " + model.status
                        color: Theme.controlText
                        font.bold: !model.running
                        font.pixelSize: Theme.fontSize
                    }
                    // whom the line waits for, and how long it may still take
                    Text {
                        objectName: "sendWatchWait" + index
                        width: parent.width
                        height: Math.ceil(smallMetrics.height)
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                        text: model.running ? qsTranslate("LEDManager", "waitingForController").arg(model.label)
                                              .arg(root.secondsLeft(model.deadline)) : ""
                        color: Theme.controlText
                        font.pixelSize: Theme.smallFontSize
                    }
                }
            }
            FontMetrics { id: fontMetrics; font.pixelSize: Theme.fontSize }
            FontMetrics { id: smallMetrics; font.pixelSize: Theme.smallFontSize }
            ProgressBar {
                objectName: "sendWatchBar"
                width: 460
                from: 0
                to: Math.max(1, root.shownTotal)
                value: root.doneCount
                indeterminate: root.doneCount === 0
            }
            Text {
                objectName: "sendWatchProgress"
                width: 460
                height: Math.ceil(smallMetrics.height)
                text: root.kind !== "command" ? root.progress : ""
                horizontalAlignment: Text.AlignHCenter
                color: Theme.controlText
                font.pixelSize: Theme.smallFontSize
            }
            Button {
                objectName: "sendWatchClose"
                anchors.right: parent.right
                text: qsTranslate("KAVMessageDialog", "Close")
                onClicked: root.close()
            }
        }
    }
}
