import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Controllers.js" as Ctl

// The password we keep for controllers of the local network: for one controller, or for
// every listed controller that has none yet ("not logged in").
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item pwdField: null
    // "" for every listed controller without a password, else one controller number
    property string num: ""
    // for one controller it is the step after the service code
    caption: num === "" ? qsTr("controllerPassword") : qsTr("controllerPasswordAfterServiceCode")
    signal message(string text)
    // the password was taken for these numbers
    signal taken(var nums, string pwd)

    function openFor(number) {
        num = number
        make()
        root.pwdField.text = ""
        open()
    }
    onAccepted: {
        var pwd = root.pwdField.text
        if (pwd === "") return
        var why = Ctl.networkPasswordProblem(pwd)
        if (why !== "") {
            message(why === "Password error" ? qsTr("controllerPasswordChars") : qsTr("The maximum password length is 8"))
            return
        }
        taken(num === "" ? [] : [num], pwd)
        close()
    }
    body: TextField {
        Component.onCompleted: root.pwdField = pwdField
        id: pwdField
        objectName: "networkPwd"
        // the hint stays whole in every language (the popup gives the field its implicit width)
        implicitWidth: Math.max(320, hintText.advanceWidth + leftPadding + rightPadding + 2)
        TextMetrics { id: hintText; font: pwdField.font; text: pwdField.placeholderText }
        echoMode: TextInput.Password
        placeholderText: qsTr("inputControllerPassword")
        validator: RegularExpressionValidator { regularExpression: Ctl.networkPasswordPattern }
    }
}
