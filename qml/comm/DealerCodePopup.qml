import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The authorisation code that switches the dealer mode on; without it the mode stays off.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item codeField: null
    caption: qsTr("inputAuthorizationCode")
    signal message(string text)

    function openFresh() { make(); root.codeField.text = ""; open() }
    onAccepted: {
        if (root.codeField.text === "") return
        if (ledManager.ignoreSimplePassword(root.codeField.text)) {
            close()
        } else {
            message(qsTr("Password error"))
        }
    }
    body: TextField {
        Component.onCompleted: root.codeField = codeField
        id: codeField
        objectName: "dealerCode"
        width: 320
        echoMode: TextInput.Password
        validator: RegularExpressionValidator { regularExpression: /[0-9A-Za-z]{0,19}/ }
        placeholderText: qsTr("inputAuthorizationCode")
    }
}
