import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Controllers.js" as Ctl

// A send (or a firmware upgrade) to controllers on the local network, through the program's
// server or the cloud, as the operator follows it: each controller with its status while the data is generated
// and sent; when every controller has its result (or nothing changed for a long while) the
// popup closes and finished() hands on one line per controller. Closed early, it still
// follows the send and hands on the results at its end.
// A command to listed controllers (power, brightness, the time, ...) is followed the same
// way: from the chooser's choice, or from the first frame it sends; a read whose answer
// opens its popup ends without lines, the popup being its result.
LazyPopup {
    id: root
    // rows {num, label, status}
    property ListModel targets: ListModel {}
    // what the generator or the transfer last reported ("35.20%")
    property string progress: ""
    property alias quietLimit: quiet.interval
    // "send", "upgrade" or "command"
    property string kind: "send"
    // the window's controller rows ({num, name}), for the names of a command's controllers
    property var clients: null
    // a command's read: its answer opens a popup, which ends the watch
    property bool awaitsAnswer: false
    // false while a popup sends step after step and shows the value itself (fine adjustment)
    property bool followsCommands: true
    // how long a controller may stay silent before it counts as not answering
    property int sendQuietMs: 90000
    property int commandQuietMs: 15000
    readonly property string sendingText: qsTranslate("LEDManager", "Sending...")
    readonly property var runningTexts: [qsTranslate("ClientChooser", "generateDataing"),
                                         sendingText, qsTranslate("LEDManager", "Uploading")]
    // what is followed: a send, or a firmware upgrade
    readonly property bool upgrade: kind === "upgrade"
    property int doneCount: 0
    // a send is being followed (the popup may have been closed meanwhile)
    property bool watching: false
    // no controller has reported anything yet: a refusal now means nothing was sent
    property bool untouched: false
    signal finished(string summary)

    modal: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.NoAutoClose
    padding: Theme.dialogMargin
    background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: 10 }

    // list: the controllers sent to, each {num, name}; skipped: those left out, each
    // {num, name, why} with the reason already in words.
    function start(list, skipped) { follow(list, skipped, "send") }
    function startUpgrade(list, skipped) { follow(list, skipped, "upgrade") }
    // The ticked controllers the chooser left out of the selection the next commands go to,
    // each {num, name, why}: each command's result gives them their line.
    property var skippedForCommands: []
    // A command that reaches the controllers of list ({num, name}); answer: it is a read
    // whose answer opens a popup.
    function startCommand(list, answer) {
        awaitsAnswer = answer === true
        follow(list, skippedForCommands, "command")
    }
    function labelOf(num) {
        if (clients)
            for (var i = 0; i < clients.count; ++i)
                if (String(clients.get(i).num) === String(num))
                    return Ctl.rowLabel(num, clients.get(i).name)
        return String(num)
    }
    function follow(list, skipped, what) {
        if (what !== "command")
            awaitsAnswer = false
        kind = what
        quiet.interval = what === "command" ? commandQuietMs : sendQuietMs
        targets.clear()
        progress = ""
        for (var i = 0; i < skipped.length; ++i)
            targets.append({ num: String(skipped[i].num), label: Ctl.rowLabel(skipped[i].num, skipped[i].name),
                             status: skipped[i].why, running: false })
        for (var k = 0; k < list.length; ++k)
            targets.append({ num: String(list[k].num), label: Ctl.rowLabel(list[k].num, list[k].name),
                             status: kind === "send" ? qsTranslate("ClientChooser", "generateDataing") : sendingText,
                             running: true })
        count()
        watching = true
        untouched = true
        quiet.restart()
        open()
    }
    function count() {
        var n = 0
        for (var i = 0; i < targets.count; ++i)
            if (!targets.get(i).running) ++n
        doneCount = n
    }
    function statusOf(num, status) {
        num = String(num)
        // a frame to listed controllers outside a send is a command: it is followed
        if (num !== "" && status === sendingText && followsCommands && (!watching || kind === "command")) {
            if (!watching)
                startCommand([], false)
            if (indexOf(num) < 0) {
                targets.append({ num: num, label: labelOf(num), status: status, running: true })
                count()
            }
        }
        if (!watching)
            return
        for (var i = 0; i < targets.count; ++i) {
            var t = targets.get(i)
            if (t.num !== String(num) || !t.running)
                continue
            untouched = false
            targets.setProperty(i, "status", status)
            targets.setProperty(i, "running", Ctl.statusRunning(status, runningTexts))
            quiet.restart()
            count()
            if (doneCount === targets.count)
                end()
            return
        }
    }
    function indexOf(num) {
        for (var i = 0; i < targets.count; ++i)
            if (targets.get(i).num === num)
                return i
        return -1
    }
    // The read was answered: its popup shows the answer.
    function answered() {
        quiet.stop()
        watching = false
        close()
    }
    function end() {
        quiet.stop()
        watching = false
        var lines = []
        for (var i = 0; i < targets.count; ++i) {
            var t = targets.get(i)
            lines.push(t.label + ": " + (t.running ? qsTr("NoAnswerYet") + " (" + t.status + ")" : t.status))
        }
        close()
        finished(lines.join("\n"))
    }

    Connections {
        target: ledManager
        function onSendByNetStateChanged(num, status, ol) { root.statusOf(num, status) }
        function onGetCmdSetting(type, para) {
            if (root.watching && root.kind === "command" && root.awaitsAnswer)
                root.answered()
        }
        // a send refused before it began (one still running): the window says why
        function onCommandResult(type, msg) {
            if (root.watching && root.untouched && (type & 0xFF) === 0) {
                quiet.stop()
                root.watching = false
                root.close()
            }
        }
    }
    // a controller that stops answering does not keep the popup open for ever
    Timer { id: quiet; interval: 90000; onTriggered: root.end() }

    contentItem: Loader {
        active: root.made
        sourceComponent: Column {
            LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
            LayoutMirroring.childrenInherit: true
            spacing: 8
            Text {
                objectName: "sendWatchTitle"
                text: (root.kind === "upgrade" ? qsTranslate("LEDManager", "Upgrade")
                       : root.kind === "command" ? qsTr("ControllerCommand") : qsTranslate("ClientChooser", "Send"))
                      + ": " + root.doneCount + "/" + root.targets.count
                color: Theme.controlText
                font.pixelSize: Theme.titleFontSize
            }
            Repeater {
                model: root.targets
                Text {
                    objectName: "sendWatchRow" + index
                    width: 420
                    wrapMode: Text.Wrap
                    text: model.label + ": " + model.status
                    color: Theme.controlText
                    font.bold: !model.running
                    font.pixelSize: Theme.fontSize
                }
            }
            ProgressBar {
                objectName: "sendWatchBar"
                width: 420
                from: 0
                to: Math.max(1, root.targets.count)
                value: root.doneCount
                indeterminate: root.doneCount === 0
            }
            Text {
                objectName: "sendWatchProgress"
                width: 420
                visible: root.progress !== ""
                text: root.progress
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
