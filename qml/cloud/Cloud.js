.pragma library

// The checks of the cloud popups, without any item.

// "" (the deployment's server), or an IPv4 host with an optional port from 1024 to 65535.
function validServerAddress(text) {
    if (text === "")
        return true
    var m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})(?::(\d{1,5}))?$/.exec(text)
    if (!m)
        return false
    for (var i = 1; i <= 4; ++i)
        if (Number(m[i]) > 255 || (m[i].length > 1 && m[i][0] === "0"))
            return false
    if (m[5] !== undefined) {
        var port = Number(m[5])
        if (m[5][0] === "0" || port < 1024 || port > 65535)
            return false
    }
    return true
}

// A new controller's number: "" when it may be added, else the key of the refusal.
// listed holds the numbers already in the list.
function newControllerProblem(number, listed) {
    if (number === "")
        return "pleaseInputNumber"
    if (!/^\d+$/.test(number))
        return "numberMustBeDigits"
    if (listed.indexOf(number) >= 0)
        return "controllerAlreadyListed"
    return ""
}

// The account page's entries: "" when they may be stored, else the key of the refusal.
// The phone number is digits, optionally after a "+"; the statement must be accepted.
function accountProblem(phone, agreed) {
    if (phone === "")
        return "pleaseInputPhoneNumber"
    if (!/^\+?\d{1,20}$/.test(phone))
        return "phoneNumberError"
    if (!agreed)
        return "pleaseAgreeStatement"
    return ""
}

// Whether msg holds one of the texts, each a translated text whose "%1", "%2" … stand for
// any words (the server's address, a number of seconds).
function holdsText(msg, texts) {
    for (var i = 0; i < texts.length; ++i) {
        var pattern = texts[i].replace(/[.*+?^${}()|[\]\\]/g, "\\$&").replace(/%\d/g, "[\\s\\S]*")
        if (texts[i] !== "" && new RegExp(pattern).test(msg))
            return true
    }
    return false
}
