import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "CommandLogic.js" as Logic

// Timed automatic sending: the cloud account, the weekdays and the time of day; the
// switch turns it on and off.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item user: null
    property Item pwd: null
    property Item days: null
    property Item time: null
    property Item toggle: null
    caption: qsTr("AutoSend")
    // what is wrong with the form, shown in it: while automatic sending runs the window's
    // messages go to its log, and the operator filling the form must read this
    property string problem: ""
    readonly property var dayNames: [qsTr("Mon"), qsTr("Tue"), qsTr("Wed"), qsTr("Thu"), qsTr("Fri"), qsTr("Sat"), qsTr("Sun")]

    function checkedDays() {
        var out = []
        for (var i = 0; i < 7; ++i) if (root.days.itemAt(i).checked) out.push(i + 1)
        return out
    }
    function problemText(key) {
        switch (key) {
        case "inputUserCode": return qsTr("inputUserCode")
        case "inputPassword": return qsTr("inputPassword")
        case "noComma": return qsTr("noComma")
        case "chooseWeekday": return qsTr("chooseWeekday")
        case "inputTime": return qsTr("inputTime")
        case "timeFormatError": return qsTr("timeFormatError")
        }
        return key
    }
    // The form shows what is stored.
    function openFresh() {
        make()
        var stored = ledManager.autoSendSettings()
        root.user.text = stored.user
        root.pwd.text = stored.pwd
        root.time.text = stored.time
        for (var i = 0; i < 7; ++i) root.days.itemAt(i).checked = stored.days.indexOf(i + 1) >= 0
        problem = ""
        open()
    }
    onAccepted: {
        var p = Logic.autoSendPara(root.user.text, root.pwd.text, checkedDays(), root.time.text)
        if (p.problem !== "") { problem = problemText(p.problem); return }
        problem = ""
        close()
        // OK keeps automatic sending as the switch shows it
        ledManager.setAutoSendPara(p.text, root.toggle.checked)
    }

    body: Column {
        Component.onCompleted: { root.user = user; root.pwd = pwd; root.days = days; root.time = time; root.toggle = toggle }
        spacing: 6
        Switch {
            id: toggle
            objectName: "autoSendSwitch"
            text: qsTr("AutoSend")
            checked: ledManager.autoSend
            onToggled: ledManager.autoSend = checked
        }
        Row {
            spacing: 6
            Label { width: 100; text: qsTr("UserCode:"); anchors.verticalCenter: parent.verticalCenter }
            TextField { id: user; objectName: "autoSendUser"; width: 220 }
        }
        Row {
            spacing: 6
            Label { width: 100; text: qsTr("Password:"); anchors.verticalCenter: parent.verticalCenter }
            TextField {
                id: pwd
                objectName: "autoSendPwd"
                width: 220
                echoMode: TextInput.Password
                // the stored password is hidden: what is typed replaces it
                onActiveFocusChanged: if (activeFocus) selectAll()
            }
        }
        Flow {
            width: 330
            spacing: 2
            Repeater {
                id: days
                model: 7
                CheckBox { objectName: "autoSendDay" + (index + 1); text: root.dayNames[index] }
            }
        }
        Row {
            spacing: 6
            Label { width: 100; text: qsTr("Time:"); anchors.verticalCenter: parent.verticalCenter }
            TextField { id: time; objectName: "autoSendTime"; width: 80; maximumLength: 5; placeholderText: "hh:mm" }
        }
    }
    // below the buttons: a problem that comes and goes moves none of them
    note: Label {
        objectName: "autoSendProblem"
        width: 330
        visible: root.problem !== ""
        wrapMode: Text.WordWrap
        text: root.problem
        color: Theme.danger
    }
}
