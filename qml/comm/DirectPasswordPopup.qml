import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Controllers.js" as Ctl

// The password of the controller the computer is joined to (or, in the other modes, the
// password the controllers are asked with): padded with "~" to 8 and tried at once.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item pwdField: null
    caption: qsTr("inputPassword")
    signal message(string text)
    // cloud mode: the password belongs to the cloud account's operation
    signal cloudPassword(string pwd)
    signal historyWanted()

    extraText: qsTr("showPasswordHistory")
    onExtra: historyWanted()

    function openFresh() { make(); root.pwdField.text = ""; open() }
    function fill(pwd) { make(); root.pwdField.text = pwd }
    onAccepted: {
        var text = root.pwdField.text
        if (text === "") return
        var mode = ledManager.communicationMode
        if (mode === 3) { cloudPassword(text); close(); return }
        var pwd = Ctl.padPassword(text)
        if (mode !== 0) { ledManager.checkPwd(pwd); close(); return }
        if (checking !== "") return
        // the controller answers aside (passwordChecked) while the window goes on
        checking = pwd
        ledManager.checkPwd(pwd)
    }
    // the password being tried with the controller, until its answer
    property string checking: ""
    Connections {
        target: ledManager
        function onPasswordChecked(result) {
            if (root.checking === "")
                return
            var pwd = root.checking
            root.checking = ""
            if (result === 0) {
                ledManager.setPassword(pwd)
                root.close()
            }
            root.message(root.loginText(Ctl.loginMessage(result)))
        }
    }
    function loginText(key) {
        switch (key) {
        case "LoginSuccess": return qsTr("LoginSuccess")
        case "passwordWrong": return qsTr("passwordWrong")
        case "wait10Second": return qsTr("wait10Second")
        default: return qsTr("FailedRetry")
        }
    }
    body: Column {
        Component.onCompleted: root.pwdField = pwdField
        KAVPasswordInput {
            id: pwdField
            objectName: "directPassword"
            width: 320
        }
    }
}
