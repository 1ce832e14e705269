import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/comm/Controllers.js" as Ctl

// What the controller popups accept and refuse, and how the chooser builds its selection.
SorvaneTestCase {
    name: "ControllerRules"

    function test_addresses_data() {
        return [
            { tag: "plain", ip: "10.47.0.1", ok: true },
            { tag: "edges", ip: "0.0.0.0", ok: true },
            { tag: "top", ip: "255.255.255.255", ok: true },
            { tag: "part over 255", ip: "10.0.0.256", ok: false },
            { tag: "three parts", ip: "10.0.0", ok: false },
            { tag: "five parts", ip: "10.0.0.1.2", ok: false },
            { tag: "empty part", ip: "10..0.1", ok: false },
            { tag: "leading zero", ip: "10.0.0.01", ok: false },
            { tag: "blank", ip: "", ok: false },
            { tag: "letters", ip: "a.b.c.d", ok: false }
        ]
    }
    function test_addresses(d) { compare(Ctl.isIPv4(d.ip), d.ok) }

    function test_new_network_password_data() {
        return [
            { tag: "empty", p: "", c: "", why: "Please enter a new password" },
            { tag: "confirmation empty", p: "abc", c: "", why: "Please enter a new password" },
            { tag: "different", p: "abc1", c: "abc2", why: "The passwords entered two times are inconsistent" },
            { tag: "nine characters", p: "abcd12345", c: "abcd12345", why: "Password length cannot exceed 8" },
            { tag: "marks", p: "ab-12", c: "ab-12", why: "Password error" },
            { tag: "eight", p: "abcd1234", c: "abcd1234", why: "" },
            { tag: "one", p: "Z", c: "Z", why: "" }
        ]
    }
    function test_new_network_password(d) { compare(Ctl.newNetworkPasswordProblem(d.p, d.c), d.why) }

    function test_network_password_data() {
        return [
            { tag: "eight", p: "abcd1234", why: "" },
            { tag: "nine", p: "abcd12345", why: "The maximum password length is 8" },
            { tag: "space", p: "ab 12", why: "Password error" }
        ]
    }
    function test_network_password(d) { compare(Ctl.networkPasswordProblem(d.p), d.why) }

    function test_password_links_data() {
        return [
            { tag: "agreed", mode: 1, card: "abc", saved: "abc", link: "" },
            { tag: "controller has none", mode: 1, card: "", saved: "abc", link: "set" },
            { tag: "both empty", mode: 1, card: "", saved: "", link: "set" },
            { tag: "we know none", mode: 1, card: "abc", saved: "", link: "input" },
            { tag: "ours differs", mode: 1, card: "abc", saved: "abd", link: "error" },
            { tag: "server mode", mode: 2, card: "", saved: "", link: "" }
        ]
    }
    function test_password_links(d) { compare(Ctl.passwordLink(d.mode, d.card, d.saved), d.link) }

    function test_selection_data() {
        var rows = [
            { num: "A1", chk: true, ol: 1, cardPwd: "p", savedPwd: "p", screen: 0 },
            { num: "B2", chk: true, ol: 0, cardPwd: "p", savedPwd: "p", screen: 1 },
            { num: "C3", chk: false, ol: 1, cardPwd: "p", savedPwd: "p", screen: 0 },
            { num: "D4", chk: true, ol: 1, cardPwd: "p", savedPwd: "", screen: 2 },
            { num: "E5", chk: true, ol: 1, cardPwd: "", savedPwd: "", screen: 1 }
        ]
        return [
            { tag: "local network, sending", rows: rows, mode: 1, send: true, text: "A1@0" },
            { tag: "local network, command", rows: rows, mode: 1, send: false, text: "A1" },
            { tag: "server: on line and ticked", rows: rows, mode: 2, send: true, text: "A1@0,D4@2,E5@1" },
            { tag: "cloud: every ticked row", rows: rows, mode: 3, send: true, text: "A1@0,B2@1,D4@2,E5@1" },
            { tag: "nothing ticked", rows: [], mode: 1, send: true, text: "" }
        ]
    }
    function test_selection(d) { compare(Ctl.selection(d.rows, d.mode, d.send).text, d.text) }

    function test_screen_para_data() {
        return [
            { tag: "full colour", para: "1-16-192-64", want: { full: true, scan: 16, width: 192, height: 64 } },
            { tag: "single or dual colour", para: "0-8-64-32", want: { full: false, scan: 8, width: 64, height: 32 } },
            { tag: "a read that found nothing", para: "0-0-0-0", want: null },
            { tag: "empty", para: "", want: null },
            { tag: "three parts", para: "1-16-192", want: null },
            { tag: "not numbers", para: "a-b-c-d", want: null }
        ]
    }
    function test_screen_para(d) { compare(Ctl.screenPara(d.para), d.want) }

    function test_send_start_data() {
        return [
            { tag: "direct", mode: 0, cloud: 0, rows: 0, kind: "direct", key: undefined },
            { tag: "bluetooth", mode: 4, cloud: 0, rows: 0, kind: "direct", key: undefined },
            { tag: "cloud without login", mode: 3, cloud: 1, rows: 3, kind: "login", key: undefined },
            { tag: "no controller found", mode: 1, cloud: 0, rows: 0, kind: "empty", key: "NoClientFound" },
            { tag: "no controller added (fixed addresses)", mode: 1, lan: 1, cloud: 0, rows: 0, kind: "empty",
              key: "NoControllerAdded" },
            { tag: "fixed addresses, one added", mode: 1, lan: 1, cloud: 0, rows: 1, kind: "chooser", key: undefined },
            { tag: "none connected", mode: 2, cloud: 0, rows: 0, kind: "empty", key: "NoClientConnect" },
            { tag: "cloud, logged in, none", mode: 3, cloud: 2, rows: 0, kind: "empty", key: "NoClientConnect" },
            { tag: "list", mode: 1, cloud: 0, rows: 2, kind: "chooser", key: undefined }
        ]
    }
    function test_send_start(d) {
        var s = Ctl.sendStart(d.mode, d.cloud, d.rows, d.lan === undefined ? 0 : d.lan)
        compare(s.kind, d.kind)
        compare(s.key, d.key)
    }

    function test_small_rules() {
        compare(Ctl.padPassword("123"), "123~~~~~")
        compare(Ctl.padPassword("1234567890"), "1234567890")
        compare(Ctl.progressLine("gen", "sent", 0, 0), "gen")
        compare(Ctl.progressLine("gen", "sent", 2, 5), "sent:2/5")
        compare(Ctl.loginMessage(0), "LoginSuccess")
        compare(Ctl.loginMessage(1), "passwordWrong")
        compare(Ctl.loginMessage(3), "wait10Second")
        compare(Ctl.loginMessage(2), "FailedRetry")
        compare(Ctl.loginMessage(4), "FailedRetry")
        compare(Ctl.findResult(4), ["openWiFiOnWin"])
        compare(Ctl.findResult(2), []) // the program said why
        compare(Ctl.findResult(1), [])
        compare(Ctl.findResult(0), ["connectedTo", "readVersionOK"])
        compare(Ctl.lastLine("2026-01-02 10:00:00\nabc12345"), "abc12345")
        compare(Ctl.historyPasswords("abc|def|"), ["def", "abc"])
        compare(Ctl.historyNameIndex(["x", "Hall"], "Hall"), 1)
        compare(Ctl.historyNameIndex(["x", "Hall"], "Find"), 0)
    }
}
