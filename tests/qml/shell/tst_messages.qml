import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/Messages.js" as Messages

SorvaneTestCase {
    name: "Messages"

    // The harness runs in English, as the program does: keys reach the operator translated,
    // and a question adds its "?" after the translation.
    function shown(key) {
        if (key === undefined)
            return undefined
        var question = key.slice(-1) === "?"
        return qsTranslate("MainInterface", question ? key.slice(0, -1) : key) + (question ? "?" : "")
    }

    function kinds(actions) {
        return actions.map(function (a) { return a.kind + (a.popup ? ":" + a.popup : "") }).join(",")
    }

    function test_showMsg_data() {
        return [
            { tag: "message", type: 0, auto: false, kind: "message", text: "SendSuccess" },
            { tag: "logged while sending automatically", type: 0, auto: true, kind: "log", text: "SendSuccess" },
            { tag: "question", type: 17, auto: false, kind: "question", text: "SendSuccess?" },
            { tag: "type 7 asks without ?", type: 7, auto: false, kind: "question", text: "SendSuccess" },
            { tag: "sdk popup", type: 0xF3, auto: false, kind: "popup", text: undefined },
            { tag: "progress-closing question", type: 30, auto: false, kind: "question", text: "SendSuccess?" }
        ]
    }
    function test_showMsg(data) {
        var a = Messages.showMsgAction("SendSuccess", data.type, "p", data.auto)
        compare(a.kind, data.kind)
        compare(a.text, data.text)
        if (data.type === 7) {
            compare(a.yes, "Find")
            compare(a.no, "Close")
        }
        if (data.type === 30)
            verify(a.closeProgress)
        if (data.kind === "question")
            compare(a.para, "p")
    }

    function test_commandResult_data() {
        var scan = "0|41|1|128|32|0,1,2|0|0|0|2"
        return [
            { tag: "readback matches (tool bar)", cmd: 0x82, d: scan, st: { readBackFromToolbar: true, simpleScanPara: scan },
              kinds: "closeProgress,message", text: "readbackSuccess" },
            { tag: "readback matches (silent)", cmd: 0x82, d: scan, st: { readBackFromToolbar: false, simpleScanPara: scan },
              kinds: "closeProgress", text: undefined },
            { tag: "readback empty", cmd: 0x82, d: "", st: { simpleScanPara: scan },
              kinds: "closeProgress,message", text: "readbackFailed" },
            { tag: "readback differs", cmd: 0x82, d: "other", st: { simpleScanPara: scan },
              kinds: "closeProgress,question", text: "ScreenScanParaIsDifferent?" },
            { tag: "not connected during silent readback", cmd: 0x82, d: "NoConnectedMsg", st: {},
              kinds: "closeProgress", text: undefined },
            { tag: "not connected", cmd: 0x10, d: "NoConnectedMsg", st: { communicationMode: 1 },
              kinds: "closeProgress,message", text: "openWiFiOnWin" },
            { tag: "not connected, bluetooth", cmd: 0x10, d: "NoConnectedMsg", st: { communicationMode: 4, initPopupActive: true },
              kinds: "closeProgress,question,popup:init", text: "connectToBluetoothDevice?" },
            { tag: "low byte only", cmd: 0x182, d: "", st: {},
              kinds: "closeProgress,message", text: "readbackFailed" },
            { tag: "extended inputs page", cmd: 0, d: "openExtendedIOView", st: {},
              kinds: "closeProgress,push", text: undefined },
            { tag: "password changed", cmd: 0x77, d: "12345678", st: {},
              kinds: "closeProgress,message", text: "The current password is 12345678, which can be viewed in the modification record" },
            { tag: "wrong password", cmd: 3, d: "error_PasswordWrong", st: {},
              kinds: "closeProgress,popup:password", text: undefined },
            { tag: "must change", cmd: 3, d: "PwdMustChange", st: {},
              kinds: "closeProgress,question", text: "PasswordMustChange?" },
            { tag: "send failed", cmd: 3, d: "send_failed", st: {},
              kinds: "closeProgress,message", text: "sendFailedReTry" },
            { tag: "fine adjustment", cmd: 0x87, d: "15|7", st: {},
              kinds: "closeProgress,popup:fineAdjust", text: undefined },
            { tag: "model messages", cmd: 0xFD, d: "a|b|c", st: {},
              kinds: "closeProgress,popup:modelMessage", text: undefined },
            { tag: "bluetooth search ended empty", cmd: 0xF7, d: "B", st: { bluetoothFound: false },
              kinds: "closeProgress,popup:bluetooth,message", text: "Cannot find bluetooth device" },
            { tag: "program needed", cmd: 0, d: "Select a program", st: { mustSelectAProgram: "Select a program" },
              kinds: "closeProgress,popup:programList,message", text: "Select a program" },
            { tag: "anything else", cmd: 0, d: "SendSuccess", st: { autoSend: false },
              kinds: "closeProgress,message", text: "SendSuccess" },
            { tag: "anything else, auto-send", cmd: 0, d: "SendSuccess", st: { autoSend: true },
              kinds: "closeProgress,log", text: "SendSuccess" },
            { tag: "restarted", cmd: 0xF4, d: "x", st: {},
              kinds: "closeProgress,message", text: "x" },
            // the registration that asked shows the SMS service's answer in its own line: once
            { tag: "verification code texted", cmd: 0xFC, d: "success", st: {},
              kinds: "closeProgress,countdown", text: undefined },
            { tag: "verification code refused", cmd: 0xFC, d: "daily limit", st: {},
              kinds: "closeProgress,enableCodeButton", text: undefined }
        ]
    }
    function test_commandResult(data) {
        var actions = Messages.commandResultActions(data.cmd, data.d, data.st)
        compare(kinds(actions), data.kinds)
        var texts = actions.filter(function (a) { return a.text !== undefined })
        compare(texts.length ? texts[0].text : undefined, shown(data.text))
        if (data.cmd === 0x87) {
            compare(actions[1].max, "15")
            compare(actions[1].value, "7")
        }
        if (data.cmd === 0xF4)
            compare(actions[1].countdown, 180)
    }
}
