import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Controllers.js" as Ctl

// The password of the controller the computer is joined to (or, in the other modes, the
// password the controllers are asked with): padded with "~" to 8 and tried at once.
ShellPopup {
    id: root
    caption: qsTr("inputPassword")
    signal message(string text)
    // cloud mode: the password belongs to the cloud account's operation
    signal cloudPassword(string pwd)
    signal historyWanted()

    extraText: qsTr("showPasswordHistory")
    onExtra: historyWanted()

    function openFresh() { pwdField.text = ""; open() }
    function fill(pwd) { pwdField.text = pwd }
    onAccepted: {
        var text = pwdField.text
        if (text === "") return
        var mode = ledManager.communicationMode
        if (mode === 3) { cloudPassword(text); close(); return }
        var pwd = Ctl.padPassword(text)
        var result = ledManager.checkPwd(pwd)
        if (mode !== 0) { close(); return }
        if (result === 0) {
            ledManager.setPassword(pwd)
            close()
        }
        message(root.loginText(Ctl.loginMessage(result)))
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
        KAVPasswordInput {
            id: pwdField
            objectName: "directPassword"
            width: 320
        }
    }
}
