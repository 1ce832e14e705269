.pragma library

// The rules of the editor page and its panels that need no QML: typed geometry, preview
// ids, the split popup's size, and the border, background and play-mode texts.

var kIdSeparator = "-K)SP(V-"

// --- typed geometry

// A typed field as a whole number of 0 or more; null for anything else (empty, signs,
// letters, fractions), which the page does not send.
function typedNumber(text) {
    var t = String(text === undefined || text === null ? "" : text).trim()
    if (!/^[0-9]+$/.test(t))
        return null
    return parseInt(t, 10)
}

// The value to send for a typed position or size, or null when nothing is sent.
// kind: "x" or "y" (position, kept so that the area ends inside the screen) or "w" / "h"
// (size, at most the screen); size is the area's extent along that axis.
function typedGeometry(kind, text, size, screenSize) {
    var v = typedNumber(text)
    if (v === null)
        return null
    if (kind === "x" || kind === "y") {
        if (v + size > screenSize)
            v = screenSize - size
    } else if (v > screenSize) {
        v = screenSize
    }
    return Math.max(0, v)
}

// --- preview ids

// The source of an area's picture: the editing state's id plus a nonce beginning with ")".
function areaSource(id, nonce) {
    return "image://ledimage/" + id + kIdSeparator + ")" + nonce
}

// The area slot an id of the editing state names when it belongs to the shown screen and
// program, else -1 (ids of another screen or program are stale).
function areaOfId(id, screenHandle, programIndex) {
    var f = String(id).split(kIdSeparator)
    if (f.length !== 4)
        return -1
    for (var i = 0; i < 4; ++i) {
        if (!/^[0-9]+$/.test(f[i]))
            return -1
    }
    if (parseInt(f[0], 10) !== screenHandle || parseInt(f[1], 10) !== programIndex)
        return -1
    var slot = parseInt(f[2], 10)
    return slot < 8 ? slot : -1
}

function splitThumbSource(description, index, nonce) {
    return "image://ledimage/split-" + description + "-" + index + "-" + nonce
}

// Rows of two thumbnails, 64 high, 10 apart, 20 of margin; never over 316.
function splitPopupHeight(count) {
    var rows = Math.ceil(Math.max(0, count) / 2)
    if (rows <= 0)
        return 0
    return Math.min(316, rows * 64 + (rows - 1) * 10 + 20)
}

// --- border ("lace") parameters

// The text of the border panel's state. border is "lace/<file>" or a catalogue index.
function lacePara(on, border, style, speed) {
    if (!on || border === "" || border === undefined || border === null)
        return "0-0-0"
    return "lace-" + border + "-" + style + "-" + speed
}

// Reads a border parameter in the current grammar (after transformLacePara) against the
// built-in names and the number of catalogue borders: {on, border, style, speed}; anything
// that does not fit reads as off, with the defaults.
function parseLace(para, builtIn, catalogueCount, styleCount, speedCount) {
    var off = { on: false, border: "", style: 0, speed: 2 }
    var f = String(para === undefined || para === null ? "" : para).split("-")
    if (f.length !== 4 || f[0] !== "lace")
        return off
    var style = typedNumber(f[2])
    var speed = typedNumber(f[3])
    if (style === null || style >= styleCount || speed === null || speed >= speedCount)
        return off
    var border = f[1]
    if (border.indexOf("lace/") === 0) {
        if (builtIn.indexOf(border.substring(5)) < 0)
            return off
    } else {
        var n = typedNumber(border)
        if (n === null || n >= catalogueCount)
            return off
        border = String(n)
    }
    return { on: true, border: border, style: style, speed: speed }
}

// --- background parameters

var kSimpleColours = ["red", "lime", "yellow", "blue", "cyan", "magenta"]

function indexList(text, count) {
    var parts = String(text).split(",")
    var out = []
    for (var i = 0; i < parts.length; ++i) {
        var n = typedNumber(parts[i])
        if (n === null || n >= count)
            return null
        if (out.indexOf(n) < 0)
            out.push(n)
    }
    return out.length > 0 ? out : null
}

// The category part of a background parameter: "simple" templates, colours, units, rows;
// "color" colour indexes; a picture category its indexes and scale mode.
function bkPara(on, category, sel) {
    if (!on || !category)
        return "0-0-0"
    if (category === "simple") {
        if (sel.indexes.length === 0 || sel.colours.length === 0)
            return "0-0-0"
        return "simple-" + sel.indexes.join(",") + "-" + sel.colours.join(",") + "-" + sel.units + "-" + sel.rows
    }
    if (sel.indexes.length === 0)
        return "0-0-0"
    if (category === "color")
        return "color-" + sel.indexes.join(",") + "-0"
    return category + "-" + sel.indexes.join(",") + "-" + sel.mode
}

// Reads a background parameter against the categories (type keys) and the item counts
// (counts[type]); {on, category, indexes, colours, units, rows, mode}. A parameter that does
// not fit reads as off.
function parseBK(para, types, counts, maxUnits, maxRows) {
    var off = { on: false, category: "", indexes: [], colours: [], units: 1, rows: 1, mode: 0 }
    var text = String(para === undefined || para === null ? "" : para)
    var cut = text.indexOf("-K)H(V-")
    if (cut >= 0)
        text = text.substring(0, cut)
    var f = text.split("-")
    if (f.length < 3 || types.indexOf(f[0]) < 0)
        return off
    var category = f[0]
    var indexes = indexList(f[1], counts[category] || 0)
    if (indexes === null)
        return off
    var r = { on: true, category: category, indexes: indexes, colours: [], units: 1, rows: 1, mode: 0 }
    if (category === "simple") {
        if (f.length !== 5)
            return off
        var colours = f[2].split(",")
        for (var i = 0; i < colours.length; ++i) {
            if (kSimpleColours.indexOf(colours[i]) < 0)
                return off
        }
        var units = typedNumber(f[3])
        var rows = typedNumber(f[4])
        if (units === null || rows === null || units < 1 || rows < 1)
            return off
        r.colours = colours
        r.units = Math.min(units, Math.max(1, maxUnits))
        r.rows = Math.min(rows, Math.max(1, maxRows))
        return r
    }
    if (f.length !== 3)
        return off
    var mode = typedNumber(f[2])
    if (category === "color")
        return mode === 0 ? r : off
    if (mode === null || mode > 4)
        return off
    r.mode = mode
    return r
}

// --- play modes

// The five fields of a timer-play parameter, or null when it has another number of fields.
function timerFields(para) {
    var f = String(para === undefined || para === null ? "" : para).split("|")
    return f.length === 5 ? f : null
}

function timerPara(beginDate, endDate, beginTime, endTime, week) {
    return [beginDate, endDate, beginTime, endTime, week].join("|")
}

// The weekday mask with day i (0 Monday … 6 Sunday) set or cleared.
function weekWith(mask, i, on) {
    var m = String(mask)
    while (m.length < 7)
        m += "1"
    return m.substring(0, i) + (on ? "1" : "0") + m.substring(i + 1, 7)
}

// A fixed play length is sent only when a number can be read from its start.
function lengthSendable(text) {
    return !isNaN(parseInt(String(text), 10))
}

// "yyyy-MM-dd" or "HH:mm:ss" as numbers; missing parts read as fallback.
function numberParts(text, sep, count, fallback) {
    var f = String(text === undefined || text === null ? "" : text).split(sep)
    var out = []
    for (var i = 0; i < count; ++i) {
        var n = parseInt(f[i], 10)
        out.push(isNaN(n) ? fallback[i] : n)
    }
    return out
}
