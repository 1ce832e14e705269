import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Changes the cloud account's password: the old and the new one, joined by the system's
// separator; the server's answer (cloudOperate 8) is shown here.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item oldPwd: null
    property Item newPwd: null
    property Item answer: null
    objectName: "popCloudPwd"
    caption: qsTranslate("LEDManager", "ModifyPwd")
    onAboutToShow: {
        root.oldPwd.text = ""
        root.newPwd.text = ""
        root.answer.text = ""
    }
    onAccepted: {
        if (root.oldPwd.text === "" || root.newPwd.text === "") {
            root.answer.text = qsTr("pleaseInputPassword")
            return
        }
        ledManager.cloud_Operate(0, root.oldPwd.text + ledManager.systemSeparator() + root.newPwd.text)
    }
    Connections {
        target: ledManager
        function onCloudOperate(type, para) {
            if (type === 8 && root.made)
                root.answer.text = para
        }
    }
    body: Column {
        Component.onCompleted: { root.oldPwd = oldPwd; root.newPwd = newPwd; root.answer = answer }
        spacing: 8
        width: 300
        CloudPasswordField { id: oldPwd; objectName: "cloudOldPwd"; caption: qsTr("OldPassword") }
        CloudPasswordField { id: newPwd; objectName: "cloudNewPwd"; caption: qsTr("NewPassword") }
        Text { id: answer; objectName: "cloudPwdAnswer"; visible: text !== ""; wrapMode: Text.Wrap; width: parent.width }
    }
}
