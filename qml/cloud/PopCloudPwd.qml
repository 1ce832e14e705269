import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Changes the cloud account's password: the old and the new one, joined by the system's
// separator; the server's answer (cloudOperate 8) is shown here, below the buttons, and so
// is the wait for it.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item oldPwd: null
    property Item newPwd: null
    property Item answer: null
    objectName: "popCloudPwd"
    caption: qsTranslate("LEDManager", "ModifyPwd")
    // the change was asked for here and its answer is still out
    property bool asked: false
    onAboutToShow: {
        asked = false
        root.oldPwd.text = ""
        root.newPwd.text = ""
        root.answer.text = ""
    }
    onClosed: asked = false
    onAccepted: {
        if (root.oldPwd.text === "" || root.newPwd.text === "") {
            root.answer.color = Theme.danger
            root.answer.text = qsTr("pleaseInputPassword")
            return
        }
        root.answer.text = ""
        asked = true
        ledManager.cloud_Operate(0, root.oldPwd.text + ledManager.systemSeparator() + root.newPwd.text)
    }
    Connections {
        target: ledManager
        function onCloudOperate(type, para) {
            if (type !== 8 || !root.made)
                return
            root.asked = false
            root.answer.color = para === qsTranslate("LEDManager", "ChangePwdSuccess") ? Theme.controlText : Theme.danger
            root.answer.text = para
        }
    }
    body: Column {
        Component.onCompleted: { root.oldPwd = oldPwd; root.newPwd = newPwd }
        spacing: 8
        width: 300
        CloudPasswordField { id: oldPwd; objectName: "cloudOldPwd"; caption: qsTr("OldPassword") }
        CloudPasswordField { id: newPwd; objectName: "cloudNewPwd"; caption: qsTr("NewPassword") }
    }
    note: Column {
        Component.onCompleted: root.answer = answer
        spacing: 4
        // the refusals read as the login's problems do
        Text {
            id: answer
            objectName: "cloudPwdAnswer"
            visible: text !== ""
            wrapMode: Text.Wrap
            width: parent.width
            color: Theme.danger
        }
        Text {
            objectName: "cloudPwdWaiting"
            visible: root.asked && ledManager.cloudWaiting
            wrapMode: Text.Wrap
            width: parent.width
            color: Theme.controlText
            text: ledManager.cloudWaitText
        }
    }
}
