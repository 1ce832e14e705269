import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"
import "qrc:/cloud"

// The cloud account's popups from the keyboard, in English and in Arabic: Tab reaches every
// field in order, each showing its focus; a password typed after Tab lands in the password;
// Modify Password opens on its first field. What a popup says of the last action stands below
// its buttons, readable (4.5 : 1 on the popup), and moves none of its controls as it comes
// and goes.
// (The popups stand in a window of their own, and the cases start when the test is made: a
// change of language re-evaluates every binding, and a test started by its "when" would loop.)
SorvaneTestCase {
    id: keys
    name: "CloudKeys"

    property var stage: null
    property var loginPopup: null
    property var pwdPopup: null
    property var registerPopup: null
    property var newPopup: null
    property var serverPopup: null
    Component {
        id: stageComponent
        Window {
            width: 1000
            height: 700
            visible: true
            property alias login: login
            property alias password: password
            property alias registration: registration
            property alias newController: newController
            property alias server: server
            PopCloudLogin { id: login }
            PopCloudPwd { id: password }
            PopVerfiCode { id: registration }
            PopCloudNewController { id: newController }
            PopCloudServerIP { id: server }
        }
    }

    function initTestCase() {
        stage = stageComponent.createObject(null)
        verify(stage)
        loginPopup = stage.login
        pwdPopup = stage.password
        registerPopup = stage.registration
        newPopup = stage.newController
        serverPopup = stage.server
        stage.requestActivate()
        tryVerify(function () { return stage.active }, eventWaitMs, "the window takes the keyboard")
        waitForRendering(stage.contentItem)
    }
    function cleanupTestCase() { stage.destroy() }
    function init() {
        harness.setSetting("CloudServerIP", "")
        harness.setSetting("CloudUser", "")
        harness.setSetting("CloudSavePwd", 0)
    }
    function cleanup() {
        for (var p of [loginPopup, pwdPopup, registerPopup, newPopup, serverPopup]) p.close()
        ledManager.languageIndex = 2
    }
    function show(popup) {
        popup.open()
        tryCompare(popup, "opened", true)
        waitForRendering(popup.contentItem)
    }
    function field(popup, name) { return findChild(popup.contentItem, name) }
    // The named control the keyboard focus is in (the focus is on an inner input).
    function focusedControl(popup, names) {
        for (var p = stage.activeFocusItem; p; p = p.parent)
            if (names.indexOf(p.objectName) >= 0)
                return p
        return null
    }
    // The focus shows: a field's frame turns to the focus colour, a button or a box its
    // own visual focus, a framed button its frame, a link its ring.
    function focusShown(item) {
        if (item.typing !== undefined)
            return item.typing && Qt.colorEqual(item.border.color, Theme.focusRing)
                    && item.border.width >= Theme.focusRingWidth
        if (item.visualFocus !== undefined)
            return item.visualFocus
        if (item.border !== undefined) // a framed button
            return item.activeFocus && Qt.colorEqual(item.border.color, Theme.focusRing)
        var ring = findChild(item, "linkFocusRing")
        return ring !== null && ring.visible
    }

    function test_stops_data() {
        var rows = []
        var chains = [
            { popup: "login", names: ["cloudUser", "cloudPassword", "cloudRemember", "cloudRegisterLink",
                                      "cloudServerLink", "popCloudLoginOk", "popCloudLoginCancel"] },
            { popup: "password", names: ["cloudOldPwd", "cloudNewPwd", "popCloudPwdOk", "popCloudPwdCancel"] },
            { popup: "register", names: ["registerCode", "registerName", "registerPassword", "registerContact",
                                         "registerPhone", "registerVerification", "getVerification",
                                         "popVerfiCodeOk", "popVerfiCodeCancel"] }
        ]
        for (var language of [2, 0])
            for (var c of chains)
                rows.push({ tag: c.popup + (language === 0 ? ", Arabic" : ""), popup: c.popup,
                            names: c.names, language: language })
        return rows
    }
    // Each popup twice: Tab goes round its controls in order, every one showing its focus,
    // and comes back to the first; the popup opens on its first field.
    function test_stops(d) {
        ledManager.languageIndex = d.language
        var popup = { login: loginPopup, password: pwdPopup, register: registerPopup }[d.popup]
        for (var round = 0; round < 2; ++round) {
            show(popup)
            var at = focusedControl(popup, d.names)
            verify(at, "the focus is in a control when " + d.popup + " opens")
            compare(at.objectName, d.names[0], "the first field has the focus")
            for (var i = 1; i <= d.names.length; ++i) {
                keyClick(Qt.Key_Tab)
                var expected = d.names[i % d.names.length]
                at = focusedControl(popup, d.names)
                verify(at, "Tab " + i + " left the controls")
                compare(at.objectName, expected, "Tab " + i)
                verify(focusShown(at), expected + " shows its focus")
            }
            popup.close()
            tryCompare(popup, "visible", false)
        }
    }

    // A password typed after Tab lands in the password field, and Enter logs in with it.
    function test_password_typed_after_tab() {
        harness.setSetting("CloudSavePwd", 1)
        show(loginPopup)
        for (var ch of "u7") keyClick(ch)
        keyClick(Qt.Key_Tab)
        for (ch of "s3cret") keyClick(ch)
        compare(findChild(field(loginPopup, "cloudPassword"), "passwordInput").text, "s3cret")
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Space) // remember it
        keyClick(Qt.Key_Return)
        compare(ledManager.cloudUser(), "u7")
        compare(ledManager.cloudSavePwd(), false)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        compare(ledManager.cloudSavePwd(), true)
        compare(ledManager.cloudPwd(), "s3cret")
    }

    function luminance(c) {
        function f(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b)
    }
    function ratio(a, b) {
        var la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }
    // Where the buttons (and a button inside the form) stand in the window.
    function places(popup, names) {
        var out = {}
        for (var n of names) {
            var item = field(popup, n)
            var at = item.mapToItem(null, 0, 0)
            out[n] = Math.round(at.x) + "," + Math.round(at.y)
        }
        return JSON.stringify(out)
    }

    function test_messages_data() {
        var rows = [
            { tag: "login", popup: "login", line: "cloudLoginProblem" },
            // (the server's answer first: the popup's first line has no colour set by a refusal before it)
            { tag: "password answer", popup: "password", line: "cloudPwdAnswer", answer: true },
            { tag: "password refused", popup: "password", line: "cloudPwdAnswer" },
            { tag: "registration", popup: "register", line: "registerProblem" },
            { tag: "registration, code", popup: "register", line: "registerProblem", code: true },
            { tag: "new controller", popup: "newController", line: "cloudNewProblem" },
            { tag: "server address", popup: "server", line: "cloudServerProblem" }
        ]
        var out = []
        for (var language of [2, 0])
            for (var r of rows) {
                var row = Object.assign({}, r)
                row.language = language
                row.tag = r.tag + (language === 0 ? ", Arabic" : "")
                out.push(row)
            }
        return out
    }
    // The message line comes and goes: no button moves, and it reads at 4.5 : 1 or more.
    function test_messages(d) {
        ledManager.languageIndex = d.language
        var popup = { login: loginPopup, password: pwdPopup, register: registerPopup, newController: newPopup,
                      server: serverPopup }[d.popup]
        var buttons = [popup.objectName + "Ok", popup.objectName + "Cancel"]
        if (d.popup === "register")
            buttons.push("getVerification")
        show(popup)
        if (d.popup === "server")
            findChild(field(popup, "cloudServerAddress"), "textInput").text = "1.2.3.4:80"
        var before = places(popup, buttons)
        var line = field(popup, d.line)
        verify(!line.visible)
        if (d.answer)
            ledManager.cloudOperate(8, qsTranslate("LEDManager", "ModifyPwd") + " " + qsTranslate("LEDManager", "Failed")
                                    + "\n" + qsTranslate("LEDManager", "Reason") + ":" + qsTranslate("LEDManager", "PwdWrong"))
        else if (d.code)
            mouseClick(field(popup, "getVerification"))
        else
            mouseClick(field(popup, popup.objectName + "Ok"))
        tryCompare(line, "visible", true)
        waitForRendering(popup.contentItem)
        var contrast = ratio(line.color, popup.background.color)
        verify(contrast >= 4.5, d.line + " reads at " + contrast.toFixed(2) + " : 1")
        compare(places(popup, buttons), before, "the buttons stay where they were")
        // and it goes
        line.text = ""
        waitForRendering(popup.contentItem)
        compare(places(popup, buttons), before, "the buttons stay when the line goes")
        popup.close()
        tryCompare(popup, "visible", false)
    }

    // The login's links stand at the form's starting edge: the left one, or the right one in
    // Arabic, as the fields' captions and the check box do.
    function test_links_at_starting_edge_data() { return [{ tag: "English", language: 2 }, { tag: "Arabic", language: 0 }] }
    function test_links_at_starting_edge(d) {
        ledManager.languageIndex = d.language
        show(loginPopup)
        var form = field(loginPopup, "cloudUser")
        var formLeft = form.mapToItem(null, 0, 0).x
        for (var name of ["cloudRegisterLink", "cloudServerLink"]) {
            var link = field(loginPopup, name)
            var left = link.mapToItem(null, 0, 0).x
            if (d.language === 0)
                compare(Math.round(left + link.width), Math.round(formLeft + form.width), name + " at the right edge")
            else
                compare(Math.round(left), Math.round(formLeft), name + " at the left edge")
        }
    }

    // The new controller's caption of the group reads on the popup too (a text without a
    // colour of its own is black).
    function test_caption_readable() {
        show(newPopup)
        var caption = field(newPopup, "cloudGroupCaption")
        var contrast = ratio(caption.color, newPopup.background.color)
        verify(contrast >= 4.5, "the caption reads at " + contrast.toFixed(2) + " : 1")
    }
}
