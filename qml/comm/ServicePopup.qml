import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "CommandLogic.js" as Logic

// The service dialog: the service code before the default server is chosen (kind 1), an access code before reading the Wi-Fi switch-off delay (kind 0)
// or the network settings (kind 2; in cloud mode the cloud password does as well), the hotspot password (kind 5), and the controller's
// card password before switching the secondary validation off (kind 8) or on (kind 12); the access code
// before the controller list takes a password for a controller (kind 3).
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item field: null
    property int kind: 0
    // the card passwords of the controllers ticked in the list (kinds 8 and 12)
    property var cardPasswords: []
    signal problem(string text)
    // kind 1: the service code that lets the default server be chosen
    signal defaultServerAllowed()
    // kind 3: the access code that lets a password be given for that controller
    property string controller
    signal passwordEntryAllowed(string num)
    okEnabled: root.field !== null && root.field.text !== ""

    // the kinds that ask for the service code, not a password (in cloud mode the account's
    // password unlocks the access-code kinds too: there the field asks for either)
    readonly property bool asksServiceCode: kind === 1
                                            || ((kind === 0 || kind === 2 || kind === 3) && ledManager.communicationMode !== 3)
    readonly property string wrongText: asksServiceCode ? qsTr("serviceCodeWrong") : qsTr("Password error")
    // kind 3 is the first of two steps: the controller's password follows
    caption: kind === 5 ? qsTr("Set WiFi hotspot password") : kind === 8 || kind === 12 ? qsTr("secondaryValidation")
             : kind === 3 ? qsTr("serviceCodeThenPassword") : qsTr("serviceCode")

    function openKind(k, passwords, num) {
        kind = k
        controller = num || ""
        cardPasswords = passwords || []
        make()
        root.field.text = ""
        open()
        root.field.forceActiveFocus()
    }
    // In cloud mode the account's password also unlocks: the remembered one or the one of
    // the present login.
    function cloudUnlocks(t) {
        return ledManager.communicationMode === 3 && t !== ""
               && (t === ledManager.cloudPwd() || t === ledManager.cloudPwd(1))
    }
    onAccepted: {
        var t = root.field.text
        if (kind === 0 || kind === 2) {
            if (!ledManager.checkServiceCode(2, t) && !cloudUnlocks(t)) { problem(root.wrongText); return }
            close()
            ledManager.readCmdSetting(kind === 0 ? 6 : 4)
        } else if (kind === 3) {
            if (!ledManager.checkServiceCode(2, t) && !cloudUnlocks(t)) { problem(root.wrongText); return }
            close()
            passwordEntryAllowed(controller)
        } else if (kind === 1) {
            if (!ledManager.checkServiceCode(1, t)) { problem(root.wrongText); return }
            close()
            defaultServerAllowed()
        } else if (kind === 5) {
            var p = Logic.hotspotPwdProblem(t)
            if (p !== "") {
                problem(p === "hotspotPasswordTooLong" ? qsTr("hotspotPasswordTooLong")
                                                       : qsTr("The password length must be greater than 8 digits"))
                return
            }
            close()
            ledManager.setWiFiAccessPwd(t)
        } else if (kind === 8 || kind === 12) {
            if (t === "" || cardPasswords.indexOf(t) < 0) { problem(qsTr("Password error")); return }
            close()
            ledManager.networkNeedSecondaryValidation = kind === 12
        }
    }

    body: TextField {
        Component.onCompleted: root.field = field
        id: field
        objectName: root.objectName + "Field"
        width: 240
        echoMode: root.kind === 5 ? TextInput.Normal : TextInput.Password
        placeholderText: root.kind === 5 ? qsTr("inputNewPassword")
                         : root.asksServiceCode ? qsTr("inputServiceCode") : qsTr("inputPassword")
    }
}
