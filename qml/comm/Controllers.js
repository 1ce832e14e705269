.pragma library
// Decisions of the controller list, the send chooser and the password popups that need no
// object, kept apart so that they can be tested.

var defaultPassword = "40719263"

// A dotted IPv4 address: four decimal parts 0-255, no leading zeros, nothing else.
function isIPv4(text) {
    var parts = String(text === undefined || text === null ? "" : text).split(".")
    if (parts.length !== 4)
        return false
    for (var i = 0; i < 4; ++i) {
        if (!/^(0|[1-9][0-9]{0,2})$/.test(parts[i]) || Number(parts[i]) > 255)
            return false
    }
    return true
}

// Characters a network password is typed with: letters and digits, at most 19.
var networkPasswordPattern = /^[0-9A-Za-z]{0,19}$/
var networkPasswordMax = 8

// Why a new network password and its confirmation are refused, or "" when they are taken.
function newNetworkPasswordProblem(pwd, confirm) {
    pwd = String(pwd || "")
    confirm = String(confirm || "")
    if (pwd === "" || confirm === "")
        return "Please enter a new password"
    if (!networkPasswordPattern.test(pwd) || !networkPasswordPattern.test(confirm))
        return "Password error"
    if (pwd !== confirm)
        return "The passwords entered two times are inconsistent"
    if (pwd.length > networkPasswordMax)
        return "Password length cannot exceed 8"
    return ""
}

// Why the one password of the "input a password" popup is refused ("" when taken; an empty
// text is ignored by the caller).
function networkPasswordProblem(pwd) {
    pwd = String(pwd || "")
    if (!networkPasswordPattern.test(pwd))
        return "Password error"
    if (pwd.length > networkPasswordMax)
        return "The maximum password length is 8"
    return ""
}

// A direct-mode password: shorter ones are padded with "~" to 8 characters.
function padPassword(pwd) {
    pwd = String(pwd || "")
    while (pwd.length < 8)
        pwd += "~"
    return pwd
}

// The password link a controller row shows on the local network: "" (none), "set" (the
// controller has no password), "input" (we know none) or "error" (ours differs).
function passwordLink(mode, cardPwd, savedPwd) {
    if (mode !== 1)
        return ""
    cardPwd = String(cardPwd || "")
    savedPwd = String(savedPwd || "")
    if (cardPwd !== "" && cardPwd === savedPwd)
        return ""
    if (cardPwd === "")
        return "set"
    if (savedPwd === "")
        return "input"
    return "error"
}

// Whether operations may reach a row: on line (any row in cloud mode) and, on the local
// network, with a known password that matches the controller's.
function rowUsable(mode, row) {
    if (mode === 3)
        return true
    if (!(row.ol > 0))
        return false
    return mode !== 1 || passwordLink(mode, row.cardPwd, row.savedPwd) === ""
}

// Why a row cannot take an operation, as a key of the chooser ("" when it can): off line,
// or on the local network the password it lacks or that differs.
function skipReason(mode, row) {
    if (rowUsable(mode, row))
        return ""
    if (!(row.ol > 0))
        return "ControllerOffline"
    var link = passwordLink(mode, row.cardPwd, row.savedPwd)
    return link === "set" ? "Please set the password" : link === "input" ? "Please input a password" : "Password error"
}

// The ticked rows the selection leaves out, each {num, name, reason} with the reason key.
function skippedRows(rows, mode) {
    var out = []
    for (var i = 0; i < rows.length; ++i) {
        var r = rows[i]
        if (!r.chk)
            continue
        var why = skipReason(mode, r)
        if (why !== "")
            out.push({ num: r.num, name: shownName(mode, r), reason: why })
    }
    return out
}

// The name the list shows for a row: a cloud device's own name comes in its address column.
function shownName(mode, row) {
    return mode === 3 ? row.ip : row.name
}

// How a controller is named in messages: "name (number)", the number alone when the name is it.
function rowLabel(num, name) {
    name = String(name === undefined || name === null ? "" : name)
    return name === "" || name === String(num) ? String(num) : name + " (" + num + ")"
}

// A controller's screen parameters as it reports them ("full colour flag-scan-width-height",
// "1-16-192-64"): {full, scan, width, height}, or null when they say nothing (a read that
// found no screen gives "0-0-0-0") or are not of that form.
function screenPara(para) {
    var parts = String(para === undefined || para === null ? "" : para).split("-")
    if (parts.length !== 4)
        return null
    var v = []
    for (var i = 0; i < 4; ++i) {
        if (!/^[0-9]+$/.test(parts[i]))
            return null
        v.push(Number(parts[i]))
    }
    if (v[2] === 0 || v[3] === 0)
        return null
    return { full: v[0] === 1, scan: v[1], width: v[2], height: v[3] }
}

// Whether a controller's status text of a send still changes: generating, sending or a
// percentage; every other text is the send's result for that controller.
function statusRunning(status, runningTexts) {
    status = String(status || "")
    if (status === "" || runningTexts.indexOf(status) >= 0)
        return true
    return /%$/.test(status)
}

// The selection of the chooser from its rows ({num, chk, ol, cardPwd, savedPwd, screen}):
// the usable ticked rows, as "number@screen" for sending and as numbers for commands.
function selection(rows, mode, forSending) {
    var nums = []
    var entries = []
    for (var i = 0; i < rows.length; ++i) {
        var r = rows[i]
        if (!r.chk || !rowUsable(mode, r))
            continue
        nums.push(r.num)
        entries.push(forSending ? r.num + "@" + r.screen : r.num)
    }
    return { nums: nums, text: entries.join(",") }
}

// The number of on-line rows.
function onlineCount(rows) {
    var n = 0
    for (var i = 0; i < rows.length; ++i)
        if (rows[i].ol > 0)
            ++n
    return n
}

// What the Send button does first by communication mode and list: "direct" (modes 0 and
// 4), "login" (cloud without login), "empty" with the message key, or "chooser". On the
// local network with fixed addresses nothing is searched: controllers are added.
function sendStart(mode, cloudStatus, rowCount, lanMode) {
    if (mode === 0 || mode === 4)
        return { kind: "direct" }
    if (mode === 3 && cloudStatus < 2)
        return { kind: "login" }
    if (rowCount === 0)
        return { kind: "empty", key: mode !== 1 ? "NoClientConnect" : lanMode === 1 ? "NoControllerAdded" : "NoClientFound" }
    return { kind: "chooser" }
}

// The progress popup's line: "generateDataing" while nothing is counted, else "sended: cur/all".
function progressLine(generating, sended, cur, all) {
    return all === 0 ? generating : sended + ":" + cur + "/" + all
}

// What the direct-mode password check answered, as a message key.
function loginMessage(result) {
    switch (result) {
    case 0: return "LoginSuccess"
    case 1: return "passwordWrong"
    case 3: return "wait10Second"
    default: return "FailedRetry"
    }
}

// The Find button's version read in direct mode: the message keys to join, or none (the
// program said why: a wrong password, a controller that did not answer or answered wrong).
function findResult(result) {
    if (result === 4)
        return ["openWiFiOnWin"]
    if (result === 0)
        return ["connectedTo", "readVersionOK"]
    return []
}

// The password of a usage-record entry: its last line.
function lastLine(entry) {
    var lines = String(entry || "").split("\n")
    return lines[lines.length - 1]
}

// The passwords of one hotspot's history, newest first (the file lists them oldest first).
function historyPasswords(text) {
    var parts = String(text || "").split("|").filter(function (p) { return p !== "" })
    return parts.reverse()
}

// The row of the hotspot-name list to select: the one equal to the Find button's caption,
// else the first.
function historyNameIndex(names, caption) {
    var i = names.indexOf(caption)
    return i >= 0 ? i : 0
}
