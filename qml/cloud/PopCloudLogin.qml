import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The cloud login: the user code and password, and whether the password is remembered.
// The choice, the code and (when remembered) the password are stored before logging in.
// Its register link opens the registration with a texted verification code.
ShellPopup {
    id: root
    objectName: "popCloudLogin"
    caption: qsTr("CloudLogin")
    // the server that cannot be reached is set where its failure shows
    signal serverAddressAsked()
    okText: qsTranslate("LEDManager", "Login")
    onAboutToShow: {
        problem.text = ""
        problem.color = "red"
        if (user.text === "")
            user.text = ledManager.cloudUser()
        remember.checked = ledManager.cloudSavePwd()
        pwd.text = remember.checked ? ledManager.cloudPwd() : ""
    }
    onAccepted: {
        if (user.text === "") {
            problem.color = "red"
            problem.text = qsTr("pleaseInputUserCode")
            return
        }
        if (pwd.text === "") {
            problem.color = "red"
            problem.text = qsTr("pleaseInputPassword")
            return
        }
        problem.text = ""
        problem.color = "red"
        ledManager.setCloudSavePwd(remember.checked)
        ledManager.setCloudUser(user.text)
        ledManager.setCloudPwd(remember.checked ? pwd.text : "")
        ledManager.cloud_Login(user.text, pwd.text)
    }
    body: Column {
        spacing: 8
        width: 300
        KAVTextInput { id: user; objectName: "cloudUser"; caption: qsTr("UserCode") }
        CloudPasswordField { id: pwd; objectName: "cloudPassword"; caption: qsTr("Password") }
        CheckBox { id: remember; objectName: "cloudRemember"; text: qsTr("RememberPassword") }
        Text { id: problem; objectName: "cloudLoginProblem"; color: Theme.danger; visible: text !== "" }
        Text {
            objectName: "cloudRegisterLink"
            text: qsTranslate("LEDManager", "Register")
            color: Theme.accent
            font.underline: true
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: registration.open()
            }
        }
        Text {
            objectName: "cloudServerLink"
            text: qsTr("CloudServerAddress")
            color: Theme.accent
            font.underline: true
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.serverAddressAsked()
            }
        }
    }
    PopVerfiCode {
        id: registration
        // the new account's code is ready to log in with
        onRegistered: {
            user.text = code
            pwd.text = ""
            problem.color = Theme.controlText
            problem.text = registration.message
        }
    }
}
