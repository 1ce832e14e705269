import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "CommandLogic.js" as Logic

// Timed brightness: four steps, each switched on by its box, with a time and a level.
ShellPopup {
    id: root
    caption: qsTr("timerBright")
    property var rows: Logic.parseTimerBright("")
    signal problem(string text)

    function openWith(text) {
        rows = Logic.parseTimerBright(text)
        open()
    }
    function setRow(i, role, v) {
        var r = rows.slice()
        var one = { on: r[i].on, time: r[i].time, level: r[i].level }
        one[role] = v
        r[i] = one
        rows = r
    }
    function levelLabels() {
        var out = [qsTr("16(MAX)")]
        for (var i = 1; i < Logic.levelCount; ++i) out.push(String(Logic.levelCount - i))
        return out
    }
    onAccepted: {
        var t = Logic.timerBrightText(rows)
        if (t.problem !== "") {
            problem(t.problem === "timeFormatError" ? qsTr("timeFormatError") : qsTr("ParaError"))
            return
        }
        close()
        ledManager.cmd_timerBright(t.text)
    }

    body: Column {
        spacing: 6
        Repeater {
            model: 4
            delegate: Row {
                spacing: 6
                readonly property int step: index
                property var r: root.rows[index]
                CheckBox {
                    objectName: "timerBrightOn" + index
                    checked: r.on
                    text: qsTr("Step %1").arg(index + 1)
                    onToggled: root.setRow(index, "on", checked)
                }
                TextField {
                    objectName: "timerBrightTime" + index
                    width: 70
                    text: r.time
                    maximumLength: 5
                    onTextEdited: root.setRow(index, "time", text)
                }
                KAVComboBox {
                    id: level
                    objectName: "timerBrightLevel" + index
                    // as wide as its longest entry, "16 (max)", with the arrow beside it
                    // (the field inside the box keeps a margin of its own on either side)
                    width: Math.max(110, Math.ceil(widest.advanceWidth) + 2 + level.leftPadding + level.rightPadding
                                         + level.contentItem.leftPadding + level.contentItem.rightPadding)
                    model: root.levelLabels()
                    currentIndex: r.level
                    TextMetrics { id: widest; font: level.font; text: root.levelLabels()[0] }
                    onActivated: root.setRow(parent.step, "level", index)
                }
            }
        }
    }
}
