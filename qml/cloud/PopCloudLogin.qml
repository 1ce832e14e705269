import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The cloud login: the user code and password, and whether the password is remembered.
// The choice, the code and (when remembered) the password are stored before logging in.
// Its register link opens the registration with a texted verification code. Problems and
// the wait for the server are told below the buttons.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item user: null
    property Item pwd: null
    property Item remember: null
    property Item problem: null
    objectName: "popCloudLogin"
    caption: qsTr("CloudLogin")
    // the server that cannot be reached is set where its failure shows
    signal serverAddressAsked()
    okText: qsTranslate("LEDManager", "Login")
    // a login was sent from here and its answer is still out: the button rests meanwhile
    property bool asked: false
    readonly property bool waiting: asked && ledManager.cloudWaiting
    okEnabled: !waiting
    // what the login is opened for (the link to the server was lost or dropped), shown in it
    property string notice: ""
    // the problem line shows such notices (each one that comes is added to it)
    property bool noticeShown: false
    onNoticeChanged: if (visible && notice !== "") showNotice()
    function tell(text) { notice = notice === "" ? text : notice + "\n" + text }
    function showNotice() {
        root.problem.color = Theme.danger
        root.problem.text = noticeShown && root.problem.text !== "" ? root.problem.text + "\n" + notice : notice
        noticeShown = true
        notice = ""
    }
    // Each opening starts from what is stored: the user code, the choice and the password.
    // The form is filled once it exists (the first opening makes it).
    onAboutToShow: {
        asked = false
        make()
        if (formMade())
            fill()
    }
    // the body and the note are made one after the other
    function formMade() { return root.user !== null && root.problem !== null }
    function fill() {
        noticeShown = false
        root.problem.text = ""
        root.problem.color = Theme.danger
        if (notice !== "") showNotice()
        if (root.user.text === "")
            root.user.text = ledManager.cloudUser()
        root.remember.checked = ledManager.cloudSavePwd()
        root.pwd.text = root.remember.checked ? ledManager.cloudPwd() : ""
    }
    onAccepted: {
        noticeShown = false
        if (root.user.text === "") {
            root.problem.color = Theme.danger
            root.problem.text = qsTr("pleaseInputUserCode")
            return
        }
        if (root.pwd.text === "") {
            root.problem.color = Theme.danger
            root.problem.text = qsTr("pleaseInputPassword")
            return
        }
        root.problem.text = ""
        root.problem.color = Theme.danger
        ledManager.setCloudSavePwd(root.remember.checked)
        ledManager.setCloudUser(root.user.text)
        ledManager.setCloudPwd(root.remember.checked ? root.pwd.text : "")
        ledManager.cloud_Login(root.user.text, root.pwd.text)
        asked = true
    }
    body: Column {
        Component.onCompleted: {
            root.user = user
            root.pwd = pwd
            root.remember = remember
            // made while the popup was already showing
            if (root.visible && root.formMade())
                root.fill()
        }
        spacing: 8
        width: 300
        KAVTextInput { id: user; objectName: "cloudUser"; caption: qsTr("UserCode") }
        CloudPasswordField { id: pwd; objectName: "cloudPassword"; caption: qsTr("Password") }
        CheckBox {
            id: remember
            objectName: "cloudRemember"
            anchors.left: parent.left // (the right edge, right to left)
            text: qsTr("RememberPassword")
        }
        LinkText {
            objectName: "cloudRegisterLink"
            anchors.left: parent.left // (the right edge, right to left)
            text: qsTranslate("LEDManager", "Register")
            color: Theme.link
            font.underline: true
            onUserClicked: registration.open()
        }
        LinkText {
            objectName: "cloudServerLink"
            anchors.left: parent.left // (the right edge, right to left)
            text: qsTr("CloudServerAddress")
            color: Theme.link
            font.underline: true
            onUserClicked: root.serverAddressAsked()
        }
    }
    note: Column {
        Component.onCompleted: {
            root.problem = problem
            if (root.visible && root.formMade())
                root.fill()
        }
        spacing: 4
        Text {
            id: problem
            objectName: "cloudLoginProblem"
            width: parent.width
            wrapMode: Text.Wrap
            color: Theme.danger
            visible: text !== ""
        }
        // whom the login waits for, and for how long at most
        Text {
            objectName: "cloudLoginWaiting"
            visible: root.waiting
            width: parent.width
            wrapMode: Text.Wrap
            text: ledManager.cloudWaitText
            color: Theme.controlText
        }
    }
    PopVerfiCode {
        id: registration
        // the new account's code is ready to log in with
        onRegistered: {
            root.user.text = code
            root.pwd.text = ""
            root.problem.color = Theme.controlText
            root.problem.text = registration.message
        }
    }
}
