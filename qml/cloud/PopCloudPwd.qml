import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Changes the cloud account's password: the old and the new one, joined by the system's
// separator; the server's answer (cloudOperate 8) is shown here.
ShellPopup {
    id: root
    objectName: "popCloudPwd"
    caption: qsTranslate("LEDManager", "ModifyPwd")
    onAboutToShow: {
        oldPwd.text = ""
        newPwd.text = ""
        answer.text = ""
    }
    onAccepted: {
        if (oldPwd.text === "" || newPwd.text === "") {
            answer.text = qsTr("pleaseInputPassword")
            return
        }
        ledManager.cloud_Operate(0, oldPwd.text + ledManager.systemSeparator() + newPwd.text)
    }
    Connections {
        target: ledManager
        function onCloudOperate(type, para) {
            if (type === 8)
                answer.text = para
        }
    }
    body: Column {
        spacing: 8
        width: 300
        CloudPasswordField { id: oldPwd; objectName: "cloudOldPwd"; caption: qsTr("OldPassword") }
        CloudPasswordField { id: newPwd; objectName: "cloudNewPwd"; caption: qsTr("NewPassword") }
        Text { id: answer; objectName: "cloudPwdAnswer"; visible: text !== ""; wrapMode: Text.Wrap; width: parent.width }
    }
}
