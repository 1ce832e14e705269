import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/"
import "qrc:/cloud"
import "qrc:/comm"
import "qrc:/cloud/Cloud.js" as Cloud

// The account page, the screen group of a cloud device and the service dialog's cloud
// unlock, with the real LEDManager: what each passes and what it refuses.
Item {
    width: 1000
    height: 700

    PopAccount { id: accountPopup }
    PopScreenGroup { id: groupPopup }
    ServicePopup { id: servicePopup; objectName: "servicePopup" }
    SignalSpy { id: serviceProblems; target: servicePopup; signalName: "problem" }
    SignalSpy { id: agreements; target: ledManager; signalName: "showAgreement" }

    SorvaneTestCase {
        name: "CloudAccount"
        when: windowShown

        function tr(key) { return qsTranslate("PopAccount", key) }
        function field(popup, name) {
            var c = findChild(popup.contentItem, name)
            verify(c, name)
            return c
        }
        function type(item, text) {
            var input = findChild(item, "textInput") || item
            input.forceActiveFocus()
            input.text = ""
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }
        function show(popup) {
            popup.open()
            tryCompare(popup, "opened", true)
        }
        function press(popup, suffix) {
            var b = findChild(popup.contentItem, popup.objectName + suffix)
            verify(b && b.visible && b.enabled, popup.objectName + suffix)
            mouseClick(b)
            wait(0)
        }
        function cleanup() {
            for (var p of [accountPopup, groupPopup, servicePopup]) p.close()
            harness.setSystemCountry("")
        }

        // --- the account page ----------------------------------------------------------------

        function test_account_rule_data() {
            return [
                { tag: "empty", phone: "", agreed: true, key: "pleaseInputPhoneNumber" },
                { tag: "letters", phone: "138a", agreed: true, key: "phoneNumberError" },
                { tag: "blank inside", phone: "138 0013", agreed: true, key: "phoneNumberError" },
                { tag: "plus only", phone: "+", agreed: true, key: "phoneNumberError" },
                { tag: "not accepted", phone: "13800138000", agreed: false, key: "pleaseAgreeStatement" },
                { tag: "digits", phone: "13800138000", agreed: true, key: "" },
                { tag: "with +", phone: "+8613800138000", agreed: true, key: "" }
            ]
        }
        function test_account_rule(d) { compare(Cloud.accountProblem(d.phone, d.agreed), d.key) }

        // What the page stores, by clicks: nothing while it refuses; the account text, the
        // acceptance and the derived "openid" once it accepts.
        function test_account_page_data() {
            return [
                { tag: "no number", phone: "", tick: true, refused: "pleaseInputPhoneNumber" },
                { tag: "not a number", phone: "13a", tick: true, refused: "phoneNumberError" },
                { tag: "statement not accepted", phone: "13800138000", tick: false, refused: "pleaseAgreeStatement" },
                { tag: "accepted", phone: "13800138000", tick: true, refused: "" }
            ]
        }
        function test_account_page(d) {
            harness.setSystemCountry("CN")
            harness.setSetting("isAgreeStateMent", 0)
            ledManager.setAccount("")
            harness.setSetting("openid", "")
            show(accountPopup)
            verify(!field(accountPopup, "accountNotOffered").visible)
            compare(field(accountPopup, "accountCurrent").text, tr("CurrentAccount") + ": " + tr("noAccount"))
            // nothing to remove yet
            verify(!findChild(accountPopup.contentItem, "popAccountExtra").visible)
            type(field(accountPopup, "accountPhone"), d.phone)
            if (d.tick) mouseClick(field(accountPopup, "accountAgree"))
            press(accountPopup, "Ok")
            if (d.refused !== "") {
                verify(accountPopup.opened)
                compare(field(accountPopup, "accountProblem").text, tr(d.refused))
                compare(ledManager.account, "")
                compare(harness.setting("openid"), "")
                return
            }
            tryCompare(accountPopup, "opened", false)
            compare(ledManager.account, "手机号码:13800138000")
            compare(Number(harness.setting("isAgreeStateMent")), 1)
            compare(ledManager.openid().length, 12)
            // the page shows it next time, and removes it on request
            show(accountPopup)
            compare(field(accountPopup, "accountCurrent").text, tr("CurrentAccount") + ": 手机号码:13800138000")
            press(accountPopup, "Extra")
            compare(ledManager.account, "")
            compare(field(accountPopup, "accountCurrent").text, tr("CurrentAccount") + ": " + tr("noAccount"))
            verify(!findChild(accountPopup.contentItem, "popAccountExtra").visible)
        }

        // The two legal texts open from the page.
        function test_account_page_links() {
            harness.setSystemCountry("CN")
            show(accountPopup)
            agreements.clear()
            mouseClick(field(accountPopup, "accountTerms"))
            compare(agreements.count, 1)
            compare(agreements.signalArguments[0][0], 1)
        }

        // Where accounts are not offered the page holds no entries and stores nothing.
        function test_account_page_not_offered() {
            harness.setSystemCountry("DE")
            ledManager.setAccount("")
            show(accountPopup)
            verify(field(accountPopup, "accountNotOffered").visible)
            for (var name of ["accountCurrent", "accountPhone", "accountAgreeText"])
                verify(!field(accountPopup, name).visible, name)
            press(accountPopup, "Ok")
            tryCompare(accountPopup, "opened", false)
            compare(ledManager.account, "")
        }

        // --- the screen group of a device ---------------------------------------------------

        function test_screen_group() {
            ledManager.communicationMode = 3
            while (ledManager.allScreenName.length < 3) ledManager.addScreen()
            ledManager.setCloudCardUsedScreenIndex("202", 2)
            var moves = [
                // device, group shown when it opens, group chosen, where the device then is
                { num: "202", shown: 2, chosen: 1 },
                { num: "202", shown: 1, chosen: 1 },   // the same group: still there once
                { num: "303", shown: 0, chosen: 2 }    // an unassigned device shows group 0
            ]
            for (var m of moves) {
                groupPopup.openFor(m.num)
                tryCompare(groupPopup, "opened", true)
                var choice = field(groupPopup, "screenGroupChoice")
                compare(choice.count, ledManager.allScreenName.length)
                compare(choice.currentIndex, m.shown, m.num)
                compare(field(groupPopup, "screenGroupDevice").text,
                        qsTranslate("PopScreenGroup", "ControllerNumber") + ": " + m.num)
                choice.currentIndex = m.chosen
                press(groupPopup, "Ok")
                tryCompare(groupPopup, "opened", false)
                compare(ledManager.cloudCardUsedScreenIndex(m.num), m.chosen)
            }
            // choosing its own group left 202 in group 1 once: two moves on leave no copy there
            ledManager.setCloudCardUsedScreenIndex("202", 0)
            ledManager.setCloudCardUsedScreenIndex("202", 2)
            compare(ledManager.cloudCardUsedScreenIndex("202"), 2)
            // without a device there is nothing to choose for
            groupPopup.openFor("")
            tryCompare(groupPopup, "opened", true)
            verify(!findChild(groupPopup.contentItem, "popScreenGroupOk").enabled)
            ledManager.communicationMode = 0
        }

        // --- the service dialog's unlock in cloud mode ----------------------------------------

        function test_service_unlock_data() {
            return [
                { tag: "cloud, remembered password", mode: 3, kind: 0, text: "saved1", ok: true },
                { tag: "cloud, password of the login", mode: 3, kind: 2, text: "current2", ok: true },
                { tag: "cloud, access code", mode: 3, kind: 0, text: "462", ok: true },
                // where the account's password unlocks too, the field asks for either: "Password error";
                // where only the service code does, the refusal says so
                { tag: "cloud, other text", mode: 3, kind: 2, text: "saved", ok: false, refused: "Password error" },
                { tag: "cloud, password for the server code", mode: 3, kind: 1, text: "current2", ok: false,
                  refused: "serviceCodeWrong" },
                { tag: "network, cloud password", mode: 1, kind: 0, text: "current2", ok: false, refused: "serviceCodeWrong" },
                { tag: "network, access code", mode: 1, kind: 2, text: "462", ok: true }
            ]
        }
        function test_service_unlock(d) {
            ledManager.communicationMode = d.mode
            ledManager.setCloudPwd("current2")
            harness.setSetting("CloudPwd", "saved1")
            compare(ledManager.cloudPwd(), "saved1")
            compare(ledManager.cloudPwd(1), "current2")
            serviceProblems.clear()
            servicePopup.openKind(d.kind)
            tryCompare(servicePopup, "opened", true)
            type(findChild(servicePopup.contentItem, "servicePopupField"), d.text)
            press(servicePopup, "Ok")
            if (d.ok) {
                tryCompare(servicePopup, "opened", false)
                compare(serviceProblems.count, 0)
            } else {
                verify(servicePopup.opened)
                compare(serviceProblems.count, 1)
                compare(serviceProblems.signalArguments[0][0], qsTranslate("ServicePopup", d.refused))
            }
            ledManager.communicationMode = 0
        }

        // Nothing remembered and nothing logged in: an empty text never matches (OK stays off).
        function test_service_unlock_needs_a_password() {
            ledManager.communicationMode = 3
            ledManager.setCloudPwd("")
            servicePopup.openKind(0)
            tryCompare(servicePopup, "opened", true)
            verify(!findChild(servicePopup.contentItem, "servicePopupOk").enabled)
            compare(servicePopup.cloudUnlocks(""), false)
            ledManager.communicationMode = 0
        }
    }
}
