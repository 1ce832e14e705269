import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "CommandLogic.js" as Logic

// The remote control of the screen's counters and stopwatches: the operator ticks the areas
// and chooses what they do, and the controller acts as if their own buttons were pressed.
// It stays open, like a hand-held remote, until closed.
ShellPopup {
    id: root
    caption: qsTr("RemoteControl")
    okText: qsTr("Send")
    cancelText: qsTranslate("MainInterface", "Close")
    okEnabled: counters + stopwatches > 0
    property int counters: 0
    property int stopwatches: 0
    property var tickedCounters: []
    property var tickedStopwatches: []
    property int counterAction: 1
    property int stopwatchAction: 1
    signal problem(string text)

    function openWith(counterCount, stopwatchCount) {
        counters = Math.max(0, counterCount)
        stopwatches = Math.max(0, stopwatchCount)
        tickedCounters = counters > 0 ? [0] : []
        tickedStopwatches = stopwatches > 0 && counters === 0 ? [0] : []
        open()
    }
    function setTicked(kind, index, on) {
        var list = (kind === 1 ? tickedCounters : tickedStopwatches).filter(function (i) { return i !== index })
        if (on) list.push(index)
        list.sort(function (a, b) { return a - b })
        if (kind === 1) tickedCounters = list
        else tickedStopwatches = list
    }
    // What the counter's action moves it by, from the area's own settings.
    function counterHint() {
        if (tickedCounters.length !== 1) return ""
        var i = tickedCounters[0]
        return counterAction === 0 ? qsTr("startsAt %1").arg(ledManager.sensorActionPara(1, i, 1))
                                   : qsTr("stepOf %1").arg(ledManager.sensorActionPara(1, i, 0))
    }
    onAccepted: {
        if (tickedCounters.length + tickedStopwatches.length === 0) {
            problem(qsTr("NoAreaSelected"))
            return
        }
        var text = Logic.remoteControlText(tickedCounters, counterAction, tickedStopwatches, stopwatchAction)
        if (text === "") { problem(qsTranslate("LevelPopup", "ParaError")); return }
        ledManager.sendProgramerCommand(text)
    }

    // Nothing in the body appears or goes: the popup takes its size once.
    body: Column {
        spacing: 8
        width: 500
        Repeater {
            // one row per kind: counters (1) and stopwatches (2)
            model: [1, 2]
            delegate: Row {
                id: kindRow
                readonly property int kind: modelData
                readonly property int count: kind === 1 ? root.counters : root.stopwatches
                enabled: count > 0
                spacing: 6
                Label {
                    width: 100
                    anchors.verticalCenter: parent.verticalCenter
                    text: kindRow.kind === 1 ? qsTr("Counter") : qsTr("Stopwatch")
                }
                Flow {
                    width: 230
                    anchors.verticalCenter: parent.verticalCenter
                    Repeater {
                        model: kindRow.count
                        delegate: CheckBox {
                            objectName: (kindRow.kind === 1 ? "remoteCounter" : "remoteStopwatch") + index
                            text: String(index + 1)
                            checked: (kindRow.kind === 1 ? root.tickedCounters : root.tickedStopwatches).indexOf(index) >= 0
                            onToggled: root.setTicked(kindRow.kind, index, checked)
                        }
                    }
                }
                KAVComboBox {
                    objectName: kindRow.kind === 1 ? "remoteCounterAction" : "remoteStopwatchAction"
                    width: 150
                    anchors.verticalCenter: parent.verticalCenter
                    model: kindRow.kind === 1 ? [qsTr("Reset"), qsTr("Add"), qsTr("Subtract")]
                                              : [qsTr("Reset"), qsTr("Start"), qsTr("Pause")]
                    currentIndex: kindRow.kind === 1 ? root.counterAction : root.stopwatchAction
                    onActivated: {
                        if (kindRow.kind === 1) root.counterAction = index
                        else root.stopwatchAction = index
                    }
                }
            }
        }
        Label {
            objectName: "remoteHint"
            width: parent.width
            wrapMode: Text.WordWrap
            color: Theme.textDim
            text: root.counters + root.stopwatches === 0 ? qsTr("noCounterOrStopwatch") : root.counterHint()
        }
    }
}
