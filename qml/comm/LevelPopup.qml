import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "CommandLogic.js" as Logic

// One choice from a list sent to the controller: the brightness and the refresh frequency
// (16 levels, the first the brightest or the default) and the Wi-Fi switch-off delay.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item combo: null
    // "bright", "frequency" or "closeWiFi"
    property string kind: "bright"
    property int row: 0
    signal problem(string text)

    caption: kind === "bright" ? qsTr("setBright") : kind === "frequency" ? qsTr("PointFrequency") : qsTr("CloseHotDot")

    function labels() {
        var out = []
        if (kind === "closeWiFi") {
            out.push(qsTr("AlwaysClose"), qsTr("Never close"))
            for (var n = 1; n <= 254; ++n) out.push(String(n))
            return out
        }
        for (var i = 0; i < Logic.levelCount; ++i) {
            var level = Logic.levelCount - i
            if (kind === "bright") out.push(i === 0 ? qsTr("16(MAX)") : String(level))
            else if (i === 0) out.push("1(" + qsTr("Default") + ")")
            else if (i === Logic.levelCount - 1) out.push(String(i + 1) + "(" + qsTr("Minimum") + ")")
            else out.push(String(i + 1))
        }
        return out
    }
    function value() { return kind === "closeWiFi" ? Logic.closeWiFiValue(row) : Logic.levelValue(row) }
    function openAt(kindName, r) {
        kind = kindName
        typed = ""
        make()
        row = Math.max(0, Math.min(r, root.combo.count > 0 ? root.combo.count - 1 : r))
        open()
    }

    onAccepted: {
        var v = value()
        if (v < 0) { problem(qsTr("ParaError")); return }
        close()
        if (kind === "bright") ledManager.cmd_setBright(v)
        else if (kind === "frequency") ledManager.cmd_setFrequency(v)
        else ledManager.cmd_setCloseWiFi(v)
    }

    // Digits typed within a moment of each other make one number ("1", "6": level 16).
    property string typed: ""
    Timer { id: typing; interval: 800; onTriggered: root.typed = "" }

    body: ComboBox {
        Component.onCompleted: root.combo = combo
        id: combo
        objectName: root.objectName + "Combo"
        width: 220
        model: root.labels()
        currentIndex: root.row
        onActivated: root.row = index
        popup: ComboList { owner: combo; width: combo.width }
        // A typed level is chosen at once and the open list closes: the list covers the
        // popup's buttons, and a level only marked in it would not be the one OK sends.
        Keys.onPressed: {
            if (!/^[0-9]$/.test(event.text))
                return
            var text = root.typed + event.text
            var r = Logic.typedRow(model, text)
            if (r < 0) {
                text = event.text
                r = Logic.typedRow(model, text)
            }
            root.typed = r >= 0 ? text : ""
            typing.restart()
            if (r >= 0) root.row = r
            popup.close()
            event.accepted = true
        }
    }
}
