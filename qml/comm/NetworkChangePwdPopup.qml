import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Controllers.js" as Ctl

// Sets the network password of one or more controllers of the local network: the new
// password twice (letters and digits), remembered for them unless the box is cleared.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item pwdField: null
    property Item confirmField: null
    property Item rememberBox: null
    caption: qsTr("Please set the password")
    // controller numbers joined by ","
    property string nums: ""
    signal message(string text)

    function openFor(numbers) {
        nums = numbers
        make()
        root.pwdField.text = ""
        root.confirmField.text = ""
        root.rememberBox.checked = true
        open()
    }
    onAccepted: {
        var why = Ctl.newNetworkPasswordProblem(root.pwdField.text, root.confirmField.text)
        if (why !== "") { message(root.problemText(why)); return }
        ledManager.setNetworkPassword(root.pwdField.text, nums, root.rememberBox.checked)
        close()
    }
    function problemText(key) {
        switch (key) {
        case "Please enter a new password": return qsTr("Please enter a new password")
        case "The passwords entered two times are inconsistent": return qsTr("The passwords entered two times are inconsistent")
        case "Password length cannot exceed 8": return qsTr("Password length cannot exceed 8")
        default: return qsTr("Password error")
        }
    }
    body: Column {
        Component.onCompleted: {
            root.pwdField = pwdField
            root.confirmField = confirmField
            root.rememberBox = rememberBox
        }
        spacing: 8
        TextField {
            id: pwdField
            objectName: "newNetworkPwd"
            width: 320
            echoMode: TextInput.Password
            placeholderText: qsTr("Please enter a new password")
            validator: RegularExpressionValidator { regularExpression: Ctl.networkPasswordPattern }
        }
        TextField {
            id: confirmField
            objectName: "confirmNetworkPwd"
            width: 320
            echoMode: TextInput.Password
            placeholderText: qsTr("Confirm password")
            validator: RegularExpressionValidator { regularExpression: Ctl.networkPasswordPattern }
        }
        CheckBox { id: rememberBox; objectName: "rememberNetworkPwd"; text: qsTr("Remember password"); checked: true }
    }
}
