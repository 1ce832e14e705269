import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "CommandLogic.js" as Logic

// One typed value sent to the controller: the heartbeat interval, a new Wi-Fi name or a
// new Wi-Fi password. The value is checked here, as it is typed, so the program is never
// handed a text the controller cannot take.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item field: null
    // "heartbeat", "wifiName" or "wifiPwd"
    property string kind: "heartbeat"
    property string currentPwd: ""
    readonly property string text: root.field !== null ? root.field.text : ""
    signal problem(string text)

    caption: kind === "heartbeat" ? qsTr("Heartbeat") : kind === "wifiName" ? qsTr("changeWifiName") : qsTr("changeWifiPwd")

    function openWith(kindName, value, current) {
        kind = kindName
        make()
        root.field.text = value === undefined ? "" : value
        currentPwd = current === undefined ? "" : current
        open()
        root.field.forceActiveFocus()
    }
    function problemText(key) {
        switch (key) {
        case "inputHeartbeat": return qsTr("inputHeartbeat")
        case "heartbeatRange": return qsTr("heartbeatRange")
        case "inputNewWifiName": return qsTr("inputNewWifiName")
        case "wifiNameTooLong": return qsTr("wifiNameTooLong")
        case "inputNewPassword": return qsTr("inputNewPassword")
        case "Password length cannot exceed 8": return qsTr("Password length cannot exceed 8")
        case "passwordCharacters": return qsTr("passwordCharacters")
        case "NoConnected": return qsTr("NoConnected")
        }
        return key
    }

    signal passwordChanged(int result)

    onAccepted: {
        var t = root.field.text
        var p = kind === "heartbeat" ? Logic.heartbeatProblem(t)
              : kind === "wifiName" ? Logic.wifiNameProblem(t) : Logic.wifiPwdProblem(t)
        if (p === "" && kind === "wifiName" && !ledManager.isOnControllerHotspot())
            p = "NoConnected"
        if (p !== "") { problem(problemText(p)); return }
        close()
        if (kind === "heartbeat") {
            ledManager.cmd_setHeratBeat(t)
        } else if (kind === "wifiName") {
            ledManager.cmd_changeWifiName(t)
        } else {
            // the host goes on with a send that waited for the new password, once the
            // controller took it (wifiPasswordSet)
            changingPassword = true
            ledManager.cmd_changeWifiPwd(t, true)
        }
    }
    property bool changingPassword: false
    Connections {
        target: ledManager
        function onWifiPasswordSet(result) {
            if (!root.changingPassword)
                return
            root.changingPassword = false
            root.passwordChanged(result)
        }
    }

    body: Column {
        Component.onCompleted: root.field = field
        spacing: 6
        Label {
            objectName: root.objectName + "Current"
            visible: root.kind === "wifiPwd" && root.currentPwd !== ""
            text: qsTr("currentWiFiPwd") + ": " + root.currentPwd
        }
        TextField {
            id: field
            objectName: root.objectName + "Field"
            width: 240
            placeholderText: root.kind === "heartbeat" ? qsTr("Seconds (0-255)")
                           : root.kind === "wifiName" ? qsTr("inputNewWifiName") : qsTr("inputNewPassword")
            maximumLength: root.kind === "wifiPwd" ? 8 : root.kind === "heartbeat" ? 3 : 32
            inputMethodHints: root.kind === "heartbeat" ? Qt.ImhDigitsOnly : Qt.ImhNone
            onAccepted: root.accepted()
        }
    }
}
