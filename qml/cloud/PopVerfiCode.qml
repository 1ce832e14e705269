import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Registers a cloud account: the account's code, name, password and contact, and a mobile
// phone number proved by a texted verification code. "GetVerification" asks for a code and
// then waits out a countdown before it can ask again; OK checks the typed code and sends
// the registration, whose answer (cloudOperate 18) closes the popup.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item code: null
    property Item name: null
    property Item pwd: null
    property Item contact: null
    property Item phone: null
    property Item verification: null
    property Item problem: null
    objectName: "popVerfiCode"
    caption: qsTranslate("LEDManager", "Register")
    okEnabled: !waiting

    // seconds before another code may be asked for (0: it may now)
    property int countdown: 0
    // length of one countdown step in ms (tests shorten it)
    property int countdownStep: 1000
    // a code was asked for and its answer is still out
    property bool asking: false
    // seconds the answer has been awaited
    property int askedFor: 0
    onAskingChanged: askedFor = 0
    // a registration was sent and its answer is still out
    property bool waiting: false
    // the last result shown ("RegisterSuccess" after a registration)
    readonly property string message: root.problem !== null ? root.problem.text : ""
    // the account was registered with that code
    signal registered(string code)

    // A mainland mobile number: 11 digits, "1", then 3 to 9.
    function isMobileNumber(num) { return /^1[3-9][0-9]{9}$/.test(num) }

    function showProblem(text) {
        make()
        root.problem.color = Theme.danger
        root.problem.text = text
    }
    function askCode() {
        var num = root.phone.text.trim()
        if (num === "") { showProblem(qsTr("pleaseInputPhoneNum")); return }
        if (!isMobileNumber(num)) { showProblem(qsTr("phoneNumError")); return }
        root.problem.text = ""
        asking = true
        // the button rests now: the keys go to where the texted code is typed
        root.verification.focus()
        ledManager.sendVerificationCode(num)
    }

    // A registration starts empty: nothing of the last one (its password least of all)
    // stays in the form.
    onAboutToShow: {
        root.code.text = ""
        root.name.text = ""
        root.pwd.text = ""
        root.contact.text = ""
        root.phone.text = ""
        root.verification.text = ""
        root.problem.text = ""
        waiting = false
    }
    onAccepted: {
        var num = root.phone.text.trim()
        if (root.code.text === "") { showProblem(qsTranslate("PopCloudLogin", "pleaseInputUserCode")); return }
        if (root.pwd.text === "") { showProblem(qsTranslate("PopCloudLogin", "pleaseInputPassword")); return }
        if (num === "") { showProblem(qsTr("pleaseInputPhoneNum")); return }
        if (!isMobileNumber(num)) { showProblem(qsTr("phoneNumError")); return }
        var typed = root.verification.text.trim()
        if (typed === "") { showProblem(qsTr("pleaseGetVerficationCode")); return }
        var v = /^[0-9]{1,9}$/.test(typed) ? parseInt(typed, 10) : 0
        var check = ledManager.isVerificationCode(num, v)
        if (check === 1) { showProblem(qsTr("VerficationCodeError")); return }
        if (check === 2) { showProblem(qsTr("PhoneNumMissMatch")); return }
        root.problem.text = ""
        waiting = true
        ledManager.cloud_Register(root.code.text, root.name.text, root.pwd.text, root.contact.text + "|" + num)
    }

    Timer {
        id: ticker
        interval: root.countdownStep
        repeat: true
        running: root.countdown > 0
        onTriggered: root.countdown = Math.max(0, root.countdown - 1)
    }

    Timer {
        interval: 1000
        repeat: true
        running: root.asking
        onTriggered: root.askedFor += 1
    }

    Connections {
        target: ledManager
        function onCommandResult(cmd, text) {
            if ((cmd & 0xFF) === 0xFC && root.asking) {
                root.asking = false
                if (text === "success") {
                    root.countdown = 120
                } else {
                    root.countdown = 0
                    root.showProblem(text)
                }
            } else if (root.waiting && ((cmd & 0xFF) === 18 || (cmd & 0xFF) === 0)) {
                // the registration was refused, or the cloud could not be reached
                root.waiting = false
                root.showProblem(text)
            }
        }
        function onCloudOperate(type, para) {
            if (type !== 18 || !root.waiting)
                return
            root.waiting = false
            make()
            root.problem.color = Theme.controlText
            root.problem.text = qsTr("RegisterSuccess")
            root.close()
            root.registered(root.code.text)
        }
    }

    body: Column {
        Component.onCompleted: {
            root.code = code
            root.name = name
            root.pwd = pwd
            root.contact = contact
            root.phone = phone
            root.verification = verification
        }
        spacing: 8
        width: 340
        KAVTextInput { id: code; objectName: "registerCode"; caption: qsTranslate("PopCloudLogin", "UserCode") }
        KAVTextInput { id: name; objectName: "registerName"; caption: qsTr("UserName") }
        CloudPasswordField { id: pwd; objectName: "registerPassword"; caption: qsTranslate("PopCloudLogin", "Password") }
        KAVTextInput { id: contact; objectName: "registerContact"; caption: qsTr("Contact") }
        KAVTextInput {
            id: phone
            objectName: "registerPhone"
            caption: qsTr("PhoneNum")
            inputMethod: Qt.ImhDialableCharactersOnly
            maximumLength: 11
        }
        Row {
            spacing: 8
            width: parent.width
            KAVTextInput {
                id: verification
                objectName: "registerVerification"
                width: parent.width - getCode.width - parent.spacing
                caption: qsTr("VerificationCode")
                inputMethod: Qt.ImhDigitsOnly
                maximumLength: 6
            }
            ButtonItem {
                id: getCode
                objectName: "getVerification"
                width: Theme.buttonWidth * 1.6
                enabled: root.countdown === 0 && !root.asking
                text: root.countdown > 0 ? qsTr("GetVerification") + " (" + root.countdown + ")" : qsTr("GetVerification")
                onUserClicked: root.askCode()
            }
        }
    }
    // the wait for a code and the problems, below the buttons: "Get code" stays where it is
    note: Column {
        Component.onCompleted: root.problem = problem
        spacing: 4
        Text {
            objectName: "registerAsking"
            width: parent.width
            visible: root.asking
            wrapMode: Text.Wrap
            color: Theme.controlText
            text: qsTr("smsWaiting").arg(root.askedFor)
        }
        // whom the registration waits for, and for how long at most
        Text {
            objectName: "registerWaiting"
            width: parent.width
            visible: root.waiting && ledManager.cloudWaiting
            wrapMode: Text.Wrap
            color: Theme.controlText
            text: ledManager.cloudWaitText
        }
        Text {
            id: problem
            objectName: "registerProblem"
            width: parent.width
            color: Theme.danger
            wrapMode: Text.Wrap
            visible: text !== ""
        }
    }
}
