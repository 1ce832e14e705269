import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "CommandLogic.js" as Logic

// Timed power: two schedules, each switched on by its box, with an on and an off time.
ShellPopup {
    id: root
    caption: qsTr("timerPower")
    property var rows: Logic.parseTimerPower("")
    signal problem(string text)

    function openWith(text) {
        rows = Logic.parseTimerPower(text)
        open()
    }
    function setRow(i, role, v) {
        var r = rows.slice()
        var one = { on: r[i].on, start: r[i].start, end: r[i].end }
        one[role] = v
        r[i] = one
        rows = r
    }
    onAccepted: {
        var t = Logic.timerPowerText(rows)
        if (t.problem !== "") {
            problem(t.problem === "timeFormatError" ? qsTr("timeFormatError") : qsTr("onOffTimeSame"))
            return
        }
        close()
        ledManager.cmd_timerPower(t.text)
    }

    body: Column {
        spacing: 6
        Repeater {
            model: 2
            delegate: Row {
                spacing: 6
                property var r: root.rows[index]
                CheckBox {
                    objectName: "timerPowerOn" + index
                    checked: r.on
                    text: qsTr("Schedule %1").arg(index + 1)
                    onToggled: root.setRow(index, "on", checked)
                    contentItem: Text {
                        // the indicator's side: the right one when mirrored
                        leftPadding: parent.mirrored ? 0 : parent.indicator.width + parent.spacing
                        rightPadding: parent.mirrored ? parent.indicator.width + parent.spacing : 0
                        text: parent.text
                        color: Logic.rowColour(r.on)
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                Label { text: qsTr("PowerOn"); anchors.verticalCenter: parent.verticalCenter }
                TextField {
                    objectName: "timerPowerStart" + index
                    width: 70
                    text: r.start
                    maximumLength: 5
                    onTextEdited: root.setRow(index, "start", text)
                }
                Label { text: qsTr("PowerDown"); anchors.verticalCenter: parent.verticalCenter }
                TextField {
                    objectName: "timerPowerEnd" + index
                    width: 70
                    text: r.end
                    maximumLength: 5
                    onTextEdited: root.setRow(index, "end", text)
                }
            }
        }
    }
}
