.pragma library
// How the main window answers the program's messages, questions and command results.
// These functions decide what to show; the window shows it. Texts are translated in the
// context of the main window.

function tr(key) { return qsTranslate("MainInterface", key) }

// Keys translated here (listed so that the translation tools find them).
var keys = [
    QT_TRANSLATE_NOOP("MainInterface", "The display has been restarted"),
    QT_TRANSLATE_NOOP("MainInterface", "Change Password"),
    QT_TRANSLATE_NOOP("MainInterface", "Use local password"),
    QT_TRANSLATE_NOOP("MainInterface", "Send success"),
    QT_TRANSLATE_NOOP("MainInterface", "Restore factory password"),
    QT_TRANSLATE_NOOP("MainInterface", "Close"),
    QT_TRANSLATE_NOOP("MainInterface", "Find"),
    QT_TRANSLATE_NOOP("MainInterface", "Cannot find bluetooth device"),
    QT_TRANSLATE_NOOP("MainInterface", "Change succeeded"),
    QT_TRANSLATE_NOOP("MainInterface", "The current password is _data_, which can be viewed in the modification record"),
    QT_TRANSLATE_NOOP("MainInterface", "openWiFiOnWin"),
    QT_TRANSLATE_NOOP("MainInterface", "connectToBluetoothDevice"),
    QT_TRANSLATE_NOOP("MainInterface", "pleaseConnectToInternet"),
    QT_TRANSLATE_NOOP("MainInterface", "initSuccessOn8"),
    QT_TRANSLATE_NOOP("MainInterface", "initMustIn1Min"),
    QT_TRANSLATE_NOOP("MainInterface", "readbackSuccess"),
    QT_TRANSLATE_NOOP("MainInterface", "readbackFailed"),
    QT_TRANSLATE_NOOP("MainInterface", "ScreenScanParaIsDifferent"),
    QT_TRANSLATE_NOOP("MainInterface", "changeSuccessAndReconnect"),
    QT_TRANSLATE_NOOP("MainInterface", "PasswordMustChange"),
    QT_TRANSLATE_NOOP("MainInterface", "sendFailedReTry"),
    QT_TRANSLATE_NOOP("MainInterface", "Try again"),
    QT_TRANSLATE_NOOP("MainInterface", "Leave without saving")
]

// A message: written to the automatic-sending log while automatic sending runs,
// otherwise shown in the message dialog.
function message(text, title, autoSend) {
    if (autoSend)
        return { kind: "log", text: text }
    return { kind: "message", text: text, title: title || "" }
}

// A question with Yes and No; type 7 asks with "Find" and "Close" and no "?", type 41 with
// "Try again", "Leave without saving" and "Close".
// Questions whose Yes deletes, wipes or overwrites something (areas laid out again or divided,
// firmware, a screen's settings, the programs read back over the open ones, a controller, a
// screen, a picture, a controller's address or password, a saved project).
var overwritingQuestions = [1, 3, 5, 8, 11, 14, 17, 18, 21, 25, 33, 35, 36, 37, 40]

// The answer that has the keys when a question opens: the one that changes nothing where Yes
// would delete or overwrite ("no"; "cancel" where No itself throws work away), else "yes".
function safeAnswer(type) {
    if (type === 41)
        return "cancel"
    return overwritingQuestions.indexOf(type) >= 0 ? "no" : "yes"
}

function question(text, type, para) {
    var q = { kind: "question", type: type, para: para || "", text: text + "?", yes: "", no: "",
              focus: safeAnswer(type) }
    if (type === 7) {
        q.text = text
        q.yes = tr("Find")
        q.no = tr("Close")
    }
    if (type === 41) {
        // Leaving, and the project could not be saved: try again, leave without saving, or
        // stay (Close, and Escape). Asked even while automatic sending runs.
        q.text = text
        q.yes = tr("Try again")
        q.no = tr("Leave without saving")
        q.cancel = true
    }
    return q
}

// What showMsgCalled(content, type, para) opens.
function showMsgAction(content, type, para, autoSend) {
    switch (type) {
    case 0: return message(content, "", autoSend)
    case 0xF3: return { kind: "popup", popup: "sdkInfo" }
    case 0xF4: return { kind: "popup", popup: "personalInfo" }
    case 30: {
        var q = question(content, type, para)
        q.closeProgress = true
        return q
    }
    default: return question(content, type, para)
    }
}

// What commandResult(cmd, data) does, as a list of actions (first the progress popup
// closes and the busy indicator hides). state: autoSend, readBackFromToolbar,
// communicationMode, simpleScanPara, mustSelectAProgram (that key's translated text),
// initPopupActive, bluetoothFound, btnFindCaption.
function commandResultActions(cmd, data, state) {
    cmd = cmd & 0xFF
    data = data === undefined || data === null ? "" : String(data)
    var s = state || {}
    var out = [{ kind: "closeProgress" }]
    var say = function (text, title) { out.push(message(text, title, s.autoSend)) }

    if (cmd === 0xF5) { out.push({ kind: "popup", popup: "init", step: 0 }); return out }
    if (cmd === 0xF4) {
        var m = message(data, "", s.autoSend)
        m.no = tr("The display has been restarted")
        m.countdown = 180
        out.push(m)
        return out
    }
    if (cmd === 34) {
        var q34 = question(data, 34, "")
        q34.yes = tr("Change Password"); q34.no = tr("Use local password")
        out.push(q34); return out
    }
    if (cmd === 35) {
        var q35 = question(data, 35, "")
        q35.title = tr("Send success"); q35.yes = tr("Restore factory password"); q35.no = tr("Close")
        out.push(q35); return out
    }
    if (cmd === 36) { say(data, tr("Send success")); return out }
    if (data === "NoConnectedMsg") {
        if (!(cmd === 0x82 && !s.readBackFromToolbar)) {
            if (s.communicationMode === 4)
                out.push(question(tr("connectToBluetoothDevice"), 23, ""))
            else
                say(tr("openWiFiOnWin"))
            if (s.initPopupActive)
                out.push({ kind: "popup", popup: "init", step: 1 })
        }
        return out
    }
    if (data === "openExtendedIOView") { out.push({ kind: "push", page: "ExtendedIOSetting.qml" }); return out }
    if (data === "pleaseConnectToInternet") { say(tr("pleaseConnectToInternet")); return out }
    if (data === "initSuccessOn8") {
        out.push({ kind: "popup", popup: "init", close: true })
        say(tr("initSuccessOn8")); return out
    }
    if (data === "initMustIn1Min") {
        out.push({ kind: "popup", popup: "init", reset: true })
        say(tr("initMustIn1Min")); return out
    }
    if (s.mustSelectAProgram !== undefined && data === s.mustSelectAProgram) {
        out.push({ kind: "popup", popup: "programList" })
        say(data)
        // the rows below are still tried
    }
    if (cmd === 0x82) {
        if (data === s.simpleScanPara) {
            if (s.readBackFromToolbar)
                say(tr("readbackSuccess"))
        } else if (data === "") {
            say(tr("readbackFailed"))
        } else {
            out.push(question(tr("ScreenScanParaIsDifferent"), 11, data))
        }
        return out
    }
    if (cmd === 0x87) {
        var v = data.split("|")
        out.push({ kind: "popup", popup: "fineAdjust", max: v[0] || "", value: v[1] || "" })
        return out
    }
    if (cmd === 0xF9) { out.push({ kind: "popup", popup: "download", busy: false }); say(data); return out }
    if (cmd === 0xF8) return out
    if (cmd === 0xFA) { out.push({ kind: "popup", popup: "download", type: data === "1" ? 1 : 0 }); return out }
    if (cmd === 0xFE) { out.push(question(data, 5, "")); return out }
    if (cmd === 0xFD) { out.push({ kind: "popup", popup: "modelMessage", lines: data.split("|") }); return out }
    if (cmd === 0xF7) {
        if (data === "A") out.push({ kind: "popup", popup: "bluetooth", close: true })
        else if (data === "B") {
            out.push({ kind: "popup", popup: "bluetooth", searching: false })
            if (!s.bluetoothFound)
                say(tr("Cannot find bluetooth device"))
        } else if (data === "C") out.push({ kind: "popup", popup: "bluetooth", clearSelection: true })
        return out
    }
    if (cmd === 0xF6) { out.push(question(s.btnFindCaption || "", 7, "")); return out }
    if (cmd === 0xFC) {
        // the registration that asked for the code shows the answer in its own line
        if (data === "success") out.push({ kind: "countdown", seconds: 120 })
        else out.push({ kind: "enableCodeButton" })
        return out
    }
    if (data === "error_PasswordWrong") { out.push({ kind: "popup", popup: "password" }); return out }
    if (cmd === 0x77) {
        say(tr("The current password is _data_, which can be viewed in the modification record").replace("_data_", data),
            tr("Change succeeded"))
        return out
    }
    if (cmd === 0x80) { say(tr("changeSuccessAndReconnect")); return out }
    if (data === "PwdMustChange") { out.push(question(tr("PasswordMustChange"), 15, "")); return out }
    if (data === "send_failed") { say(tr("sendFailedReTry")); return out }
    if (!(s.mustSelectAProgram !== undefined && data === s.mustSelectAProgram))
        say(data) // already shown above otherwise
    return out
}
