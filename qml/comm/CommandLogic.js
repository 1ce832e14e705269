.pragma library
// What the controller command popups pass and refuse, and how the texts read back from a
// controller fill them. Nothing here talks to the program; the popups call it and then
// hand the result to ledManager.

var levelCount = 16

// The value a brightness or frequency level row passes: the brightest (row 0) gives 255.
function levelValue(row) {
    row = Number(row)
    if (!isFinite(row) || row < 0 || row >= levelCount || Math.floor(row) !== row)
        return -1
    return 255 - row
}

// The row of a number read back for brightness or frequency, kept inside the list.
function levelRow(text) {
    var n = parseInt(text, 10)
    if (isNaN(n) || n < 0) return 0
    return Math.min(levelCount - 1, n)
}

// The row of a list of levels that a number typed on the keyboard names: the first label
// that is that number (its leading digits), else the first that begins with the typed text;
// -1 when none does.
function typedRow(labels, typed) {
    typed = String(typed)
    if (!/^[0-9]+$/.test(typed)) return -1
    var n = parseInt(typed, 10)
    for (var i = 0; i < labels.length; ++i)
        if (parseInt(labels[i], 10) === n) return i
    for (var k = 0; k < labels.length; ++k)
        if (String(labels[k]).indexOf(typed) === 0) return k
    return -1
}

// Wi-Fi switch-off: row 0 "AlwaysClose" (0), row 1 "Never close" (255), then 1 … 254.
var closeWiFiRows = 256
function closeWiFiValue(row) {
    row = Number(row)
    if (!isFinite(row) || row < 0 || row >= closeWiFiRows || Math.floor(row) !== row)
        return -1
    if (row === 0) return 0
    if (row === 1) return 255
    return row - 1
}
// The row of a delay read back: 255 is "Never close", 0 "AlwaysClose", n the row n + 1.
function closeWiFiRow(text) {
    var n = parseInt(text, 10)
    if (isNaN(n) || n <= 0) return 0
    n = Math.min(255, n)
    return n === 255 ? 1 : n + 1
}

// A time of day as the controller takes it: two-digit hour and minute.
function validTime(t) { return /^([01][0-9]|2[0-3]):[0-5][0-9]$/.test(String(t)) }

// Timer power: two rows {on, start, end}. The text, or "" with problem set when refused.
var powerDefaults = [{ on: false, start: "06:00", end: "12:00" }, { on: false, start: "14:00", end: "18:00" }]
function timerPowerText(rows) {
    var parts = []
    for (var i = 0; i < rows.length; ++i) {
        var r = rows[i]
        if (!validTime(r.start) || !validTime(r.end))
            return { text: "", problem: "timeFormatError" }
        if (r.on && r.start === r.end)
            return { text: "", problem: "onOffTimeSame" }
        parts.push((r.on ? "1" : "0") + "," + r.start + "," + r.end)
    }
    return { text: parts.join("|"), problem: "" }
}
// The rows of a timer power text read back ("1,06:00,12:00|0,14:00,18:00"); the defaults
// stand where a part is missing or malformed.
function parseTimerPower(text) {
    var rows = [], parts = String(text).split("|")
    for (var i = 0; i < powerDefaults.length; ++i) {
        var d = powerDefaults[i], f = (parts[i] || "").split(",")
        var ok = f.length === 3 && validTime(f[1]) && validTime(f[2])
        rows.push({ on: ok && f[0] === "1", start: ok ? f[1] : d.start, end: ok ? f[2] : d.end })
    }
    return rows
}
// The colour a schedule row is drawn in: ticked rows "blue", others "gray".
function rowColour(on) { return on ? "blue" : "gray" }

// Timer brightness: four rows {on, time, level}; level is a row of the brightness list.
var brightDefaults = [{ on: false, time: "06:00", level: 7 }, { on: false, time: "12:00", level: 2 },
                      { on: false, time: "18:00", level: 0 }, { on: false, time: "21:00", level: 7 }]
function timerBrightText(rows) {
    var flags = "", times = [], levels = []
    for (var i = 0; i < rows.length; ++i) {
        var r = rows[i]
        if (!validTime(r.time))
            return { text: "", problem: "timeFormatError" }
        if (levelValue(r.level) < 0)
            return { text: "", problem: "ParaError" }
        flags += r.on ? "1" : "0"
        times.push(r.time)
        levels.push(String(r.level))
    }
    return { text: flags + "|" + times.join(",") + "|" + levels.join(","), problem: "" }
}
function parseTimerBright(text) {
    var p = String(text).split("|")
    var flags = p[0] || "", times = (p[1] || "").split(","), levels = (p[2] || "").split(",")
    var rows = []
    for (var i = 0; i < brightDefaults.length; ++i) {
        var d = brightDefaults[i]
        var t = validTime(times[i]) ? times[i] : d.time
        var l = parseInt(levels[i], 10)
        rows.push({ on: flags.charAt(i) === "1", time: t,
                    level: isNaN(l) ? d.level : Math.max(0, Math.min(levelCount - 1, l)) })
    }
    return rows
}

// Heartbeat interval in seconds: a whole number the controller's byte holds.
function heartbeatProblem(text) {
    var t = String(text)
    if (t === "") return "inputHeartbeat"
    if (!/^[0-9]{1,3}$/.test(t) || Number(t) > 255) return "heartbeatRange"
    return ""
}
// The interval read back: 255 (never set) shows as 0.
function heartbeatShown(text) { return String(text) === "255" ? "0" : String(text) }

// Wi-Fi name: not empty and at most the 32 bytes a Wi-Fi network name holds.
function utf8Length(s) { return unescape(encodeURIComponent(String(s))).length }
function wifiNameProblem(name) {
    var n = String(name)
    if (n.trim() === "") return "inputNewWifiName"
    if (utf8Length(n) > 32) return "wifiNameTooLong"
    return ""
}
// Wi-Fi password of the controller: 1 to 8 letters or digits (shorter ones are padded).
function wifiPwdProblem(pwd) {
    var p = String(pwd)
    if (p === "") return "inputNewPassword"
    if (p.length > 8) return "Password length cannot exceed 8"
    if (!/^[0-9A-Za-z]+$/.test(p)) return "passwordCharacters"
    return ""
}
// Hotspot password of the service dialog: longer than 8 characters.
function hotspotPwdProblem(pwd) {
    var p = String(pwd)
    if (p.length <= 8) return "The password length must be greater than 8 digits"
    if (utf8Length(p) > 63) return "hotspotPasswordTooLong"
    return ""
}

// Remote control: the controller acts on the screen's counter and stopwatch areas as their
// own buttons do. One programmer item per ticked area, "(2)code_(2)number_action": code 129
// for a counter and 130 for a stopwatch (2 bytes), number the 1-based position of the area
// among the screen's areas of its kind (2 bytes), then the action (1 byte): counters 0
// reset to the start value, 1 add one step, 2 take one step away; stopwatches 0 reset,
// 1 start, 2 pause. "" for what cannot be an item.
var remoteActions = 3
function programmerItem(kind, index, action) {
    index = Number(index)
    action = Number(action)
    if ((kind !== 1 && kind !== 2) || !isFinite(index) || index < 0 || index > 65534 || Math.floor(index) !== index
            || !isFinite(action) || action < 0 || action >= remoteActions || Math.floor(action) !== action)
        return ""
    return "(2)" + (kind === 2 ? 130 : 129) + "_(2)" + (index + 1) + "_" + action
}
// The command text of the ticked areas (counters first): "" when none is ticked.
function remoteControlText(counters, counterAction, stopwatches, stopwatchAction) {
    var items = []
    for (var i = 0; i < counters.length; ++i) items.push(programmerItem(1, counters[i], counterAction))
    for (var j = 0; j < stopwatches.length; ++j) items.push(programmerItem(2, stopwatches[j], stopwatchAction))
    if (items.indexOf("") >= 0) return ""
    return programmerText(items)
}
function programmerText(items) { return items.join(";") }

// The module-information entries of a configuration read.
function moduleLines(text) {
    var out = [], parts = String(text).split("|")
    for (var i = 0; i < parts.length; ++i)
        if (parts[i] !== "") out.push(parts[i])
    return out
}

// The network settings text read back (types 4 and 8) as fields; null when it has fewer
// than 7 parts. Parts: type, mask, gateway, ip, dns, server, port, then for type 8 the
// router name and password, IMEI, router status, controller address and server state.
function networkFields(text) {
    var p = String(text).split("|")
    if (p.length < 7) return null
    return { type: p[0], mask: p[1], gateway: p[2], ip: p[3], dns: p[4], server: p[5], port: p[6],
             route: p[7] || "", routePwd: p[8] || "", imei: p[9] || "", routeState: p[10] || "",
             address: p[11] || "", serverState: p[12] || "" }
}

// Automatic sending: user code, password, weekdays (1 = Monday … 7 = Sunday) and time,
// joined as the program stores them; "," would split a part, so it is refused where typed.
function autoSendPara(user, pwd, days, time) {
    user = String(user); pwd = String(pwd); time = String(time)
    if (user.trim() === "") return { text: "", problem: "inputUserCode" }
    if (pwd === "") return { text: "", problem: "inputPassword" }
    if (user.indexOf(",") >= 0 || pwd.indexOf(",") >= 0) return { text: "", problem: "noComma" }
    if (days.length === 0) return { text: "", problem: "chooseWeekday" }
    if (time === "") return { text: "", problem: "inputTime" }
    if (!validTime(time)) return { text: "", problem: "timeFormatError" }
    var d = days.slice().sort()
    return { text: user + "," + pwd + "," + d.join("|") + "," + time, problem: "" }
}

// A dotted IPv4 address of four decimal parts 0 … 255 (no leading zeros but "0").
function validIPv4(text) {
    var p = String(text).split(".")
    if (p.length !== 4) return false
    for (var i = 0; i < 4; ++i)
        if (!/^(0|[1-9][0-9]{0,2})$/.test(p[i]) || Number(p[i]) > 255) return false
    return true
}

// The server a controller in client mode connects to, typed as an address or as address,
// ":" and port; {host, port, problem}. Ports at or below 128 and above 65535 are refused;
// an address alone takes defaultPort.
function serverOf(text, defaultPort) {
    var t = String(text).trim()
    var parts = t.split(":")
    if (parts.length > 2 || !validIPv4(parts[0])) return { host: "", port: 0, problem: "serverAddressError" }
    if (parts.length === 1) return { host: parts[0], port: defaultPort, problem: "" }
    if (!/^[0-9]{1,5}$/.test(parts[1])) return { host: "", port: 0, problem: "serverPortError" }
    var port = Number(parts[1])
    if (port <= 128 || port > 65535) return { host: "", port: 0, problem: "serverPortError" }
    return { host: parts[0], port: port, problem: "" }
}

// The arguments of setClientIP(mode, type, ip, mask, gateway, dns, server, port, "", "") for
// the client IP setter: f holds type (0 DHCP, 1 static), ip, mask, gateway, dns, useServer,
// useDefault, server (typed), defaultHost. {args, problem}.
var serverPort = 36998
function clientIPArgs(mode, f) {
    var ip = "", mask = "", gate = "", dns = ""
    if (f.type === 1) {
        if (!validIPv4(f.ip)) return { args: [], problem: "ipAddressError" }
        if (!validIPv4(f.mask)) return { args: [], problem: "maskError" }
        if (!validIPv4(f.gateway)) return { args: [], problem: "gatewayError" }
        if (f.dns !== "" && !validIPv4(f.dns)) return { args: [], problem: "dnsError" }
        ip = f.ip; mask = f.mask; gate = f.gateway; dns = f.dns
    }
    var server = "", port = 0
    if (f.useServer) {
        if (f.useDefault) {
            if (!validIPv4(f.defaultHost)) return { args: [], problem: "noDefaultServer" }
            server = f.defaultHost; port = serverPort
        } else {
            var s = serverOf(f.server, serverPort)
            if (s.problem !== "") return { args: [], problem: s.problem }
            server = s.host; port = s.port
        }
    }
    return { args: [mode, f.type, ip, mask, gate, dns, server, port, "", ""], problem: "" }
}

// The four addresses of the static-IP popup; the problem key or "".
function staticIPProblem(ip, mask, gateway, dns) {
    if (!validIPv4(ip)) return "ipAddressError"
    if (!validIPv4(mask)) return "maskError"
    if (!validIPv4(gateway)) return "gatewayError"
    if (!validIPv4(dns)) return "dnsError"
    return ""
}

// A controller's alias: not empty, and within the 49 bytes the controller keeps.
function aliasProblem(text) {
    var t = String(text)
    if (t.trim() === "") return "inputAlias"
    if (utf8Length(t) > 49) return "aliasTooLong"
    return ""
}
