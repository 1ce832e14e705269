import QtQuick 2.15
import QtTest 1.15
import "qrc:/"
import "qrc:/cloud"

// Registering a cloud account from the login popup's register link, with the real
// LEDManager: what the registration popup refuses, then the whole way through the fake SMS
// endpoint (the texted code) and the fake cloud (the Register request and its answer).
Item {
    id: top
    width: 1000
    height: 760

    PopCloudLogin { id: login }

    TestCase {
        name: "Registration"
        when: windowShown

        property var popup: null

        function t(key) { return qsTranslate("PopVerfiCode", key) }
        function field(name) {
            var f = findChild(popup.contentItem, name)
            verify(f, name)
            return f
        }
        function type(name, text) {
            var f = field(name)
            var input = findChild(f, "textInput") || findChild(f, "passwordInput")
            input.text = ""
            input.forceActiveFocus()
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            compare(input.text, text)
        }
        function fill(d) {
            type("registerCode", d.code)
            type("registerName", d.name)
            type("registerPassword", d.pwd)
            type("registerContact", d.contact)
            type("registerPhone", d.phone)
            type("registerVerification", d.verification)
        }
        function ok() {
            mouseClick(findChild(popup.contentItem, "popVerfiCodeOk"))
            wait(0)
        }
        function askCode() {
            mouseClick(field("getVerification"))
            wait(0)
        }
        function problem() { return field("registerProblem").text }

        function initTestCase() {
            login.open()
            tryCompare(login, "opened", true)
            mouseClick(findChild(login.contentItem, "cloudRegisterLink"))
            popup = findChild(login, "popVerfiCode")
            verify(popup)
            tryCompare(popup, "opened", true)
        }
        function init() {
            popup.countdown = 0
            popup.countdownStep = 1000
            if (!popup.opened) {
                popup.open()
                tryCompare(popup, "opened", true)
            }
        }

        // The checks made before anything is sent; the SMS service is not configured yet,
        // so a valid number ends in its failure and the button is free again.
        function test_checks_data() {
            var base = { code: "new7", name: "Ann", pwd: "pw", contact: "Li", verification: "" }
            function row(tag, button, changes, key) {
                var d = { tag: tag, button: button, key: key }
                for (var k in base) d[k] = base[k]
                for (var c in changes) d[c] = changes[c]
                return d
            }
            return [
                row("code: no phone", true, { phone: "" }, "pleaseInputPhoneNum"),
                row("code: second digit 2", true, { phone: "12800138000" }, "phoneNumError"),
                row("code: ten digits", true, { phone: "1380013800" }, "phoneNumError"),
                row("code: not a 1", true, { phone: "23800138000" }, "phoneNumError"),
                row("code: valid, service unset", true, { phone: "19900138000" },
                    "=" + qsTranslate("LEDManager", "GetVerificationCodeFailed")),
                row("ok: no user code", false, { code: "", phone: "13800138000" }, "=" + qsTranslate("PopCloudLogin", "pleaseInputUserCode")),
                row("ok: no password", false, { pwd: "", phone: "13800138000" }, "=" + qsTranslate("PopCloudLogin", "pleaseInputPassword")),
                row("ok: no phone", false, { phone: "" }, "pleaseInputPhoneNum"),
                row("ok: phone rule", false, { phone: "13800", verification: "123456" }, "phoneNumError"),
                row("ok: no code", false, { phone: "13800138000" }, "pleaseGetVerficationCode"),
                row("ok: no code sent", false, { phone: "13800138000", verification: "123456" }, "VerficationCodeError")
            ]
        }
        function test_checks(d) {
            fill(d)
            if (d.button) {
                askCode()
                if (d.key.charAt(0) === "=")
                    tryCompare(popup, "asking", false)
                else
                    verify(!popup.asking)
            } else {
                ok()
            }
            compare(problem(), d.key.charAt(0) === "=" ? d.key.substring(1) : t(d.key))
            compare(popup.countdown, 0)
            verify(field("getVerification").enabled)
            verify(popup.opened)
            verify(!popup.waiting)
        }

        // A registration opened again starts empty; a click anywhere in a field, its caption
        // included, focuses it; typing into a focused password field replaces what it holds.
        function test_a_new_registration_starts_empty() {
            fill({ code: "old1", name: "Old", pwd: "oldpass", contact: "Li", phone: "13800138000", verification: "123456" })
            popup.close()
            tryCompare(popup, "visible", false)
            popup.open()
            tryCompare(popup, "opened", true)
            var names = ["registerCode", "registerName", "registerPassword", "registerContact", "registerPhone",
                         "registerVerification"]
            for (var i = 0; i < names.length; ++i) {
                var f = field(names[i])
                compare((findChild(f, "textInput") || findChild(f, "passwordInput")).text, "", names[i])
            }
            waitForRendering(popup.contentItem)
            var verification = field("registerVerification")
            var caption = findChild(verification, "caption")
            mouseClick(caption, 2, caption.height / 2)
            verify(findChild(verification, "textInput").activeFocus)
            keyClick("4"); keyClick("2")
            compare(findChild(verification, "textInput").text, "42")

            var pwd = field("registerPassword")
            var pwdInput = findChild(pwd, "passwordInput")
            for (var round = 0; round < 2; ++round) {
                mouseClick(field("registerName"))   // the focus leaves the password
                mouseClick(round === 0 ? pwd : pwdInput)
                verify(pwdInput.activeFocus)
                var typed = round === 0 ? "first1" : "second2"
                for (var k = 0; k < typed.length; ++k)
                    keyClick(typed[k])
                compare(pwdInput.text, typed)
            }
        }

        // The login: a password typed after a refused one replaces it; a login the server does
        // not answer shows that it waits, its button rests, and the wait ends.
        function test_login_after_a_refusal_and_a_silent_server() {
            if (!harness.startFakeCloud('{"accounts": [{"code": "u1", "password": "pw", "id": 4660}]}'))
                skip("the fake cloud needs the private network")
            harness.setCloudAnswerMs(1500)
            popup.close()
            tryCompare(popup, "visible", false)
            if (!login.opened)
                login.open()
            tryCompare(login, "opened", true)
            var user = findChild(findChild(login.contentItem, "cloudUser"), "textInput")
            var pwdField = findChild(login.contentItem, "cloudPassword")
            var pwd = findChild(pwdField, "passwordInput")
            var ok = findChild(login.contentItem, "popCloudLoginOk")
            var waitingText = findChild(login.contentItem, "cloudLoginWaiting")
            user.text = "u1"
            function typePassword(text) {
                mouseClick(pwdField)
                verify(pwd.activeFocus)
                for (var i = 0; i < text.length; ++i)
                    keyClick(text[i])
            }
            typePassword("wrong")
            mouseClick(ok)
            tryVerify(function() { return harness.fakeCloudReceived("Login").length === 1 }, 8000)
            tryCompare(login, "waiting", false, 8000)
            compare(ledManager.cloudStatus, 1)
            typePassword("pw")
            compare(pwd.text, "pw")
            mouseClick(ok)
            tryCompare(ledManager, "cloudStatus", 2, 8000)
            ledManager.cloud_Operate(2, "")
            tryCompare(ledManager, "cloudStatus", 0, 8000)

            verify(harness.faultFakeCloud("stall"))
            typePassword("pw")
            mouseClick(ok)
            verify(login.waiting)
            verify(!ok.enabled)
            verify(waitingText.visible)
            // whom it waits for, and how long at most
            verify(waitingText.text.indexOf(ledManager.cloudServerIP) >= 0, waitingText.text)
            compare(waitingText.text, ledManager.cloudWaitText)
            var shot = harness.grab(login.contentItem.parent)
            verify(shot)
            shot.save(harness.sandboxFile("loginwaiting.png"))
            tryCompare(login, "waiting", false, 8000)
            verify(ok.enabled)
            verify(!waitingText.visible)
            harness.setCloudAnswerMs(0)
        }

        // The whole registration against the fakes; the countdown runs on short steps.
        function test_register_through_the_fakes() {
            if (!harness.startFakeSms() || !harness.startFakeCloud('{"accounts": [{"code": "u1", "password": "pw", "id": 4660}]}'))
                skip("the fakes need the private network")
            var d = { code: "new7", name: "Ann", pwd: "secret", contact: "Li Lei", phone: "13800138000", verification: "" }
            fill(d)
            var before = harness.fakeSmsRequests().length
            askCode()
            verify(!field("getVerification").enabled) // waiting for the answer
            tryCompare(popup, "countdown", 120, 8000)
            compare(problem(), "")
            verify(!field("getVerification").enabled)
            compare(field("getVerification").text, t("GetVerification") + " (120)")
            var sent = harness.fakeSmsRequests().slice(before)
            compare(sent.length, 1)
            compare(sent[0].phone, "+8613800138000")
            verify(sent[0].signatureOk)
            compare(sent[0].problems, [])
            var code = sent[0].code
            verify(/^[1-9][0-9]{5}$/.test(code), code)
            // no second request while the countdown runs
            askCode()
            wait(50)
            compare(harness.fakeSmsRequests().length, before + 1)
            // from here on the countdown runs on short steps
            popup.countdownStep = 30
            tryVerify(function() { return popup.countdown < 120 })

            // another number than the one the code went to; then a wrong code
            type("registerPhone", "13900139000")
            type("registerVerification", code)
            ok()
            compare(problem(), t("PhoneNumMissMatch"))
            type("registerPhone", d.phone)
            type("registerVerification", code === "999999" ? "999998" : "999999")
            ok()
            compare(problem(), t("VerficationCodeError"))
            var registered = harness.fakeCloudReceived("Register").length

            // the countdown ends and frees the button
            tryCompare(popup, "countdown", 0, 8000)
            verify(field("getVerification").enabled)
            compare(field("getVerification").text, t("GetVerification"))

            // the right code registers, and the login popup is ready for the new account
            type("registerVerification", code)
            ok()
            tryVerify(function() { return !popup.opened }, 8000)
            var reg = harness.fakeCloudReceived("Register").slice(registered)
            compare(reg.length, 1)
            compare(reg[0].code, "new7")
            compare(reg[0].name, "Ann")
            compare(reg[0].phone, "Li Lei|13800138000")
            compare(reg[0].digest, Qt.md5("secret"))
            compare(popup.message, t("RegisterSuccess"))
            compare(findChild(findChild(login.contentItem, "cloudUser"), "textInput").text, "new7")
            compare(findChild(login.contentItem, "cloudLoginProblem").text, t("RegisterSuccess"))
            verify(login.opened)

            // the new account logs in with the password it was registered with
            var pwdInput = findChild(findChild(login.contentItem, "cloudPassword"), "passwordInput")
            pwdInput.forceActiveFocus()
            for (var i = 0; i < d.pwd.length; ++i)
                keyClick(d.pwd[i])
            mouseClick(findChild(login.contentItem, "popCloudLoginOk"))
            tryCompare(ledManager, "cloudStatus", 2, 8000)
            var logins = harness.fakeCloudReceived("Login")
            compare(logins[logins.length - 1].code, "new7")
            compare(logins[logins.length - 1].digest, Qt.md5("secret"))
            ledManager.cloud_Operate(2, "")
            tryCompare(ledManager, "cloudStatus", 0, 8000)
            compare(harness.fakeCloudProblems(), [])
        }

        // The service's refusals and the cloud's: shown in the popup, which stays open.
        function test_refusals() {
            if (!harness.startFakeSms() || !harness.startFakeCloud('{"accounts": [{"code": "u1", "password": "pw", "id": 4660}]}'))
                skip("the fakes need the private network")
            var d = { code: "u1", name: "Ann", pwd: "secret", contact: "", phone: "13700137000", verification: "" }
            fill(d)
            var before = harness.fakeSmsRequests().length
            harness.fakeSmsVariant("error", "sending limit reached")
            askCode()
            tryCompare(popup, "asking", false, 8000)
            compare(problem(), "sending limit reached")
            compare(popup.countdown, 0)
            verify(field("getVerification").enabled)
            harness.fakeSmsVariant("fee1")
            askCode()
            tryCompare(popup, "countdown", 120, 8000)
            var sent = harness.fakeSmsRequests()
            compare(sent.length, before + 2)
            type("registerVerification", sent[sent.length - 1].code)
            // no cloud server to reach
            var address = ledManager.cloudServerIP
            ledManager.cloudServerIP = ""
            ok()
            compare(popup.waiting, false)
            compare(problem(), qsTranslate("LEDManager", "CloudConnectFailed"))
            verify(popup.opened)
            // an account code that exists already
            ledManager.cloudServerIP = address
            ok()
            tryCompare(popup, "waiting", false, 8000)
            verify(popup.opened)
            var expected = qsTranslate("LEDManager", "Register") + " " + qsTranslate("LEDManager", "Failed") + "\n"
                    + qsTranslate("LEDManager", "Reason") + ":" + qsTranslate("LEDManager", "UserExist")
            compare(problem(), expected)
            compare(harness.fakeCloudReceived("Register").length, 1)
        }

        // An answer of fee 0 with no message: the code was not texted, and the popup says so
        // (not an empty line); the button is free again, twice.
        function test_nothing_texted_is_said_data() {
            return [
                { tag: "with the service's code", variant: "fee0",
                  text: qsTranslate("LEDManager", "smsNotTextedCode").arg("LimitExceeded") },
                { tag: "without a code", variant: "fee0_bare", text: qsTranslate("LEDManager", "smsNotTexted") }
            ]
        }
        function test_nothing_texted_is_said(d) {
            if (!harness.startFakeSms())
                skip("the fake SMS service needs the private network")
            fill({ code: "n1", name: "Ann", pwd: "secret", contact: "", phone: "13500135000", verification: "" })
            harness.fakeSmsVariant(d.variant, "")
            for (var round = 0; round < 2; ++round) {
                askCode()
                tryCompare(popup, "asking", false, 8000)
                compare(problem(), d.text)
                verify(field("registerProblem").visible)
                compare(popup.countdown, 0)
                verify(field("getVerification").enabled)
            }
            harness.fakeSmsVariant("fee1")
        }

        // An SMS service that does not answer: the popup shows that it waits, and for how
        // long, then says that the service did not answer; the button is free again.
        function test_silent_sms_service() {
            if (!harness.startFakeSms())
                skip("the fake SMS service needs the private network")
            fill({ code: "s1", name: "Ann", pwd: "secret", contact: "", phone: "13600136000", verification: "" })
            harness.setSmsAnswerMs(2000)
            harness.fakeSmsVariant("fee1", "", 6)
            askCode()
            verify(popup.asking)
            var waiting = field("registerAsking")
            verify(waiting.visible)
            compare(waiting.text, t("smsWaiting").arg(0))
            tryCompare(waiting, "text", t("smsWaiting").arg(1), 8000)
            tryCompare(popup, "asking", false, 8000)
            verify(!waiting.visible)
            compare(problem(), qsTranslate("LEDManager", "smsServiceSilent").arg(2))
            verify(field("getVerification").enabled)
            compare(popup.countdown, 0)
            harness.setSmsAnswerMs(0)
            harness.fakeSmsVariant("fee1")
        }
    }
}
