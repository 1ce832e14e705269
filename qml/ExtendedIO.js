.pragma library
// The extended-input assignments as the screen stores them and the generator reads them.
// Values are built only from the page's own choices (function rows and program numbers),
// so no separator of the stored text can enter from outside.

// Function rows of the page → the function codes the generator reads; row 0 is "none".
var codes = [0, 1, 3, 4, 5, 6, 7]

// How many programs a function row needs: two (connected and disconnected), one or none.
function programCount(func) {
    if (func === 1) return 2
    if (func === 3 || func === 4) return 1
    return 0
}

function count(text) {
    var t = String(text)
    return /^[0-9]+$/.test(t) ? parseInt(t, 10) : 0
}

// The stored value of a function row with its programs; "" for none.
function value(func, prog, prog2) {
    if (func <= 0 || func >= codes.length)
        return ""
    var code = codes[func]
    if (code === 1) return "1-" + count(prog) + "_" + count(prog2)
    if (code === 4 || code === 5) return code + "-" + count(prog)
    return code + "-0"
}

// A stored value back to { func, prog, prog2 }; unknown codes read as none.
function parseValue(v) {
    var s = String(v)
    var dash = s.indexOf("-")
    var code = count(dash < 0 ? s : s.substring(0, dash))
    var para = dash < 0 ? "" : s.substring(dash + 1)
    var func = codes.indexOf(code)
    if (func <= 0)
        return { func: 0, prog: 0, prog2: 0 }
    if (code === 1) {
        var two = para.split("_")
        return { func: func, prog: count(two[0]), prog2: count(two.length > 1 ? two[1] : "") }
    }
    return { func: func, prog: code === 4 || code === 5 ? count(para) : 0, prog2: 0 }
}

// The power-on function: 0 in order, 1 a program, 2 the program of the last shutdown.
function powerValue(option, prog) {
    if (option === 1) return "1-" + count(prog)
    if (option === 2) return "2-0"
    return "0-0"
}

// A combination key's pin flags, one per pin, pin 0 first.
function fitBits(bits, pins) {
    var out = ""
    for (var i = 0; i < pins; ++i)
        out += String(bits).charAt(i) === "1" ? "1" : "0"
    return out
}

// getIOEnabledPara(): "names;flags" → { names, enabled }
function pinState(text) {
    var parts = String(text).split(";")
    var names = parts[0] === "" ? [] : parts[0].split(",")
    var flags = parts.length > 1 && parts[1] !== "" ? parts[1].split(",") : []
    var enabled = []
    for (var i = 0; i < names.length; ++i)
        enabled.push(flags[i] !== "0")
    return { names: names, enabled: enabled }
}

// The screen's extendedIOPara ("key.value,…;power") → { pins, combos, power, kept }.
// Entries the page cannot show (codes it does not offer, keys that are no pin) are kept
// as they were, and so is a power-on text of another form (power.raw), so that opening
// and closing the page changes nothing it did not show.
function parse(para, pinCount) {
    var out = { pins: {}, combos: [], power: { option: 0, prog: 0, raw: "" }, kept: [] }
    var text = String(para === undefined || para === null ? "" : para)
    var semi = text.lastIndexOf(";")
    var items = semi < 0 ? text : text.substring(0, semi)
    var power = semi < 0 ? "" : text.substring(semi + 1)
    var list = items === "" ? [] : items.split(",")
    for (var i = 0; i < list.length; ++i) {
        var dot = list[i].indexOf(".")
        if (dot <= 0)
            continue
        var key = list[i].substring(0, dot)
        var raw = list[i].substring(dot + 1)
        var a = parseValue(raw)
        var bits = key.substring(1)
        if (a.func > 0 && key.charAt(0) === "+" && /^[01]+$/.test(bits) && bits.length === pinCount) {
            a.bits = bits
            out.combos.push(a)
        } else if (a.func > 0 && /^[0-9]+$/.test(key) && parseInt(key, 10) < pinCount) {
            out.pins[parseInt(key, 10)] = a
        } else {
            out.kept.push({ key: key, value: raw })
        }
    }
    var p = power.split("-")
    var option = /^[0-9]+$/.test(p[0]) ? count(p[0]) : -1
    if (p.length === 2 && option >= 0 && option <= 2 && /^[0-9]+$/.test(p[1]))
        out.power = { option: option, prog: option === 1 ? count(p[1]) : 0, raw: "" }
    else
        out.power.raw = power
    return out
}

// The map entries that closing writes, in order: usable pins with a function under their
// index, then combinations of at least one pin under "+" and their flags, then the kept
// entries of the stored text whose pin was not given a function now.
function entries(pins, combos, kept) {
    var out = []
    var taken = {}
    for (var i = 0; i < pins.length; ++i) {
        var v = pins[i].usable ? value(pins[i].func, pins[i].prog, pins[i].prog2) : ""
        if (v !== "") {
            out.push({ key: String(i), value: v })
            taken[String(i)] = true
        }
    }
    for (var c = 0; c < combos.length; ++c) {
        var cv = value(combos[c].func, combos[c].prog, combos[c].prog2)
        if (cv !== "" && String(combos[c].bits).indexOf("1") >= 0) {
            out.push({ key: "+" + combos[c].bits, value: cv })
            taken["+" + combos[c].bits] = true
        }
    }
    for (var k = 0; kept && k < kept.length; ++k)
        if (!taken[kept[k].key])
            out.push(kept[k])
    return out
}
