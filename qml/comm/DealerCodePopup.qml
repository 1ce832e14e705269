import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The authorisation code that switches the dealer mode on; without it the mode stays off.
ShellPopup {
    id: root
    caption: qsTr("inputAuthorizationCode")
    signal message(string text)

    function openFresh() { codeField.text = ""; open() }
    onAccepted: {
        if (codeField.text === "") return
        if (ledManager.ignoreSimplePassword(codeField.text)) {
            close()
        } else {
            message(qsTr("Password error"))
        }
    }
    body: TextField {
        id: codeField
        objectName: "dealerCode"
        width: 320
        echoMode: TextInput.Password
        validator: RegularExpressionValidator { regularExpression: /[0-9A-Za-z]{0,19}/ }
        placeholderText: qsTr("inputAuthorizationCode")
    }
}
