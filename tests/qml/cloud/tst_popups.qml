import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/"
import "qrc:/cloud"
import "qrc:/cloud/Cloud.js" as Cloud

// The cloud popups with the real LEDManager: what each passes and what it refuses.
Item {
    width: 1000
    height: 700

    PopCloudServerIP { id: serverPopup }
    PopCloudLogin { id: loginPopup }
    PopCloudNewController { id: newPopup }
    PopCloudPwd { id: pwdPopup }

    SorvaneTestCase {
        name: "CloudPopups"
        when: windowShown

        function field(popup, name) { return findChild(popup.contentItem, name) }
        function type(item, text) {
            var input = findChild(item, "textInput") || findChild(item, "passwordInput")
            input.forceActiveFocus()
            input.text = ""
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }
        function show(popup) {
            popup.open()
            tryCompare(popup, "opened", true)
        }
        function ok(popup) {
            mouseClick(findChild(popup.contentItem, popup.objectName + "Ok"))
            wait(0)
        }
        function cleanup() {
            for (var p of [serverPopup, loginPopup, newPopup, pwdPopup]) p.close()
        }

        function test_server_address_rule_data() {
            return [
                { tag: "empty", text: "", ok: true },
                { tag: "host", text: "1.2.3.4", ok: true },
                { tag: "port 1023", text: "1.2.3.4:1023", ok: false },
                { tag: "port 1024", text: "1.2.3.4:1024", ok: true },
                { tag: "port 65535", text: "10.0.0.1:65535", ok: true },
                { tag: "port 65536", text: "10.0.0.1:65536", ok: false },
                { tag: "octet 256", text: "1.2.3.256", ok: false },
                { tag: "name", text: "cloud.example", ok: false },
                { tag: "three parts", text: "1.2.3.4:80:90", ok: false }
            ]
        }
        function test_server_address_rule(d) { compare(Cloud.validServerAddress(d.text), d.ok) }

        function test_server_popup_data() {
            return [
                { tag: "refused", text: "1.2.3.4:1023", stored: "127.0.0.5:2000" },
                { tag: "port", text: "1.2.3.4:1024", stored: "1.2.3.4:1024" },
                { tag: "empty", text: "", stored: "" }
            ]
        }
        function test_server_popup(d) {
            ledManager.cloudServerIP = "127.0.0.5:2000"
            show(serverPopup)
            compare(findChild(field(serverPopup, "cloudServerAddress"), "textInput").text, "127.0.0.5:2000")
            type(field(serverPopup, "cloudServerAddress"), d.text)
            ok(serverPopup)
            compare(ledManager.cloudServerIP, d.stored)
            compare(serverPopup.opened, d.text === "1.2.3.4:1023")
            compare(field(serverPopup, "cloudServerProblem").visible, d.text === "1.2.3.4:1023")
        }

        function test_new_controller_rule_data() {
            return [
                { tag: "empty", number: "", key: "pleaseInputNumber" },
                { tag: "letters", number: "12AB", key: "numberMustBeDigits" },
                { tag: "listed", number: "101", key: "controllerAlreadyListed" },
                { tag: "new", number: "303", key: "" }
            ]
        }
        function test_new_controller_rule(d) { compare(Cloud.newControllerProblem(d.number, ["101", "202"]), d.key) }

        function test_new_controller_popup() {
            newPopup.listed = ["101"]
            show(newPopup)
            type(field(newPopup, "cloudNumber"), "12ab")
            ok(newPopup)
            verify(newPopup.opened)
            compare(field(newPopup, "cloudNewProblem").text, qsTranslate("PopCloudNewController", "numberMustBeDigits"))
            type(field(newPopup, "cloudNumber"), "101")
            ok(newPopup)
            compare(field(newPopup, "cloudNewProblem").text, qsTranslate("PopCloudNewController", "controllerAlreadyListed"))
            type(field(newPopup, "cloudNumber"), "303")
            ok(newPopup)
            tryCompare(newPopup, "opened", false)
        }

        function test_login_popup() {
            harness.setSetting("CloudServerIP", "")
            harness.setSetting("CloudUser", "u7")
            harness.setSetting("CloudPwd", "remembered")
            harness.setSetting("CloudSavePwd", 1)
            show(loginPopup)
            compare(findChild(field(loginPopup, "cloudUser"), "textInput").text, "u7")
            compare(findChild(field(loginPopup, "cloudPassword"), "passwordInput").text, "remembered")
            compare(field(loginPopup, "cloudRemember").checked, true)
            type(field(loginPopup, "cloudPassword"), "")
            ok(loginPopup)
            compare(field(loginPopup, "cloudLoginProblem").text, qsTranslate("PopCloudLogin", "pleaseInputPassword"))
            type(field(loginPopup, "cloudUser"), "u8")
            type(field(loginPopup, "cloudPassword"), "pw8")
            mouseClick(field(loginPopup, "cloudRemember"))
            ok(loginPopup)
            // stored before the login was asked for; a password not remembered is not kept
            compare(ledManager.cloudUser(), "u8")
            compare(ledManager.cloudSavePwd(), false)
            compare(ledManager.cloudPwd(), "")
        }

        function test_password_popup() {
            show(pwdPopup)
            ok(pwdPopup)
            compare(field(pwdPopup, "cloudPwdAnswer").text, qsTranslate("PopCloudPwd", "pleaseInputPassword"))
            type(field(pwdPopup, "cloudOldPwd"), "old1")
            type(field(pwdPopup, "cloudNewPwd"), "new2")
            ok(pwdPopup)
            // the new password became the current one: the text was split at the separator
            compare(ledManager.cloudPwd(1), "new2")
            ledManager.cloudOperate(8, "answer")
            compare(field(pwdPopup, "cloudPwdAnswer").text, "answer")
        }
    }
}
