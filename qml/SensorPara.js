.pragma library
// The sensor panel's arithmetic, as pure functions: the entries of each sensor kind, the
// alarm levels and the self-defined level rows. The panel keeps the entries it shows and
// writes the whole parameter again from them after every edit.

var kindKeys = [
    QT_TRANSLATE_NOOP("SensorProperty", "Thermo-hygrometer"), QT_TRANSLATE_NOOP("SensorProperty", "Counter"),
    QT_TRANSLATE_NOOP("SensorProperty", "Stopwatch"), QT_TRANSLATE_NOOP("SensorProperty", "Modbus"),
    QT_TRANSLATE_NOOP("SensorProperty", "8in1"), QT_TRANSLATE_NOOP("SensorProperty", "ModbusSlave")
]
// the messages the checks below answer with (keys of the panel)
var messageKeys = [
    QT_TRANSLATE_NOOP("SensorProperty", "pleaseInputNum"), QT_TRANSLATE_NOOP("SensorProperty", "maxMustAboveMin"),
    QT_TRANSLATE_NOOP("SensorProperty", "rangeIsOverOther"), QT_TRANSLATE_NOOP("SensorProperty", "minInExistRange"),
    QT_TRANSLATE_NOOP("SensorProperty", "maxInExistRange"), QT_TRANSLATE_NOOP("SensorProperty", "correctValue"),
    QT_TRANSLATE_NOOP("SensorProperty", "baudRateValue"), QT_TRANSLATE_NOOP("SensorProperty", "unitValue")
]

var entryCounts = [15, 13, 15, 12, 9, 11]
var classCount = 8
var classItemCount = 7
var classParamCount = 10

// Whether a parameter read from the item has as many entries as the panel can show.
function fits(kind, count) {
    switch (kind) {
    case 0: return count === 15
    case 1: return count === 13
    case 3: return count === 12
    case 2: return count >= 14
    case 4: case 5: return count >= 9
    default: return count === 4
    }
}

// The entries of a parameter; eight-in-one classes become arrays of their seven items.
function entries(kind, text, paraSep, classSep) {
    var e = text.split(paraSep)
    if (kind === 4)
        for (var i = 1; i < e.length; ++i)
            e[i] = e[i].split(classSep)
    return e
}

// The entries the item adds itself to shorter lists of older versions, added here too so
// that the written list already has them.
function completed(kind, e) {
    var out = e.slice()
    if (kind === 2 && out.length === 14)
        out.push("0")
    if (kind === 5) {
        if (out.length === 8) out.push("1")
        if (out.length === 9) out.push("0")
        if (out.length === 10) out.push("")
    }
    if (kind === 1)
        while (out.length < 13)
            out.push("0")
    return out
}

// The whole parameter again, in the order of the entries. The colour entries are written as
// they were kept: the colour the operator chose stays.
function compose(kind, e, paraSep, classSep) {
    return completed(kind, e).map(function(x) {
        return Array.isArray(x) ? x.join(classSep) : String(x)
    }).join(paraSep)
}

// A copy of e with entry i set to value (for an eight-in-one class: item j of entry i).
function withEntry(e, i, value, j) {
    var out = e.slice()
    if (j === undefined) {
        out[i] = String(value)
    } else {
        var items = out[i].slice()
        items[j] = String(value)
        out[i] = items
    }
    return out
}

// The reading parameters of an eight-in-one class (item 4), ten values.
function classParams(item) {
    var p = String(item).split(",")
    while (p.length < classParamCount)
        p.push("")
    return p
}
// The shown flags of the classes; a class can be switched off only while another is on.
function canSwitchOff(e, classIndex) {
    for (var i = 1; i < e.length; ++i)
        if (i !== classIndex + 1 && Array.isArray(e[i]) && e[i][1] === "1")
            return true
    return false
}

// Texts that would be split apart where they are stored.
var separators = ["-K)P(V-", "-K)C(V-", "-K)S(V-", "-K)d(V-"]
function storable(text) {
    for (var i = 0; i < separators.length; ++i)
        if (String(text).indexOf(separators[i]) >= 0)
            return false
    return true
}
// A text of the eight-in-one reading parameters is joined by ",".
function paramStorable(text) {
    return storable(text) && String(text).indexOf(",") < 0
}
// Unit names of the stopwatch are joined by "-" and the units by ",".
function unitNameStorable(text) {
    return storable(text) && String(text).indexOf("-") < 0 && String(text).indexOf(",") < 0
}

// --- the stopwatch's units: four "flag-name" pairs joined by "," ----------------------------

function units(entry) {
    var out = []
    var parts = String(entry).split(",")
    for (var i = 0; i < 4; ++i) {
        var p = i < parts.length ? parts[i] : ""
        var dash = p.indexOf("-")
        out.push({ shown: p.charAt(0) === "1", name: dash >= 0 ? p.substring(dash + 1) : "" })
    }
    return out
}
function unitsEntry(list) {
    return list.map(function(u) { return (u.shown ? "1" : "0") + "-" + u.name }).join(",")
}

// --- alarm levels: levels joined by ";", their parts by "," ---------------------------------

function warnings(text) {
    if (String(text) === "")
        return []
    return String(text).split(";").map(function(w) { return w.split(",") })
}
function warningsText(rows) {
    return rows.map(function(r) { return r.join(",") }).join(";")
}
function warningStorable(text) {
    return storable(text) && String(text).indexOf(";") < 0 && String(text).indexOf(",") < 0
}

// --- numbers typed into fields ---------------------------------------------------------

function isNumber(text) {
    return /^[-+]?([0-9]+(\.[0-9]*)?|\.[0-9]+)$/.test(String(text))
}

// --- self-defined level rows -----------------------------------------------------------

// Rows of a level text; a row without exactly five values is passed over.
function levelRows(text, rowSep, valSep) {
    var out = []
    if (String(text) === "")
        return out
    var rows = String(text).split(rowSep)
    for (var i = 0; i < rows.length; ++i) {
        var v = rows[i].split(valSep)
        if (v.length !== 5)
            continue
        out.push({ minc: v[0] === "1", min: v[1], maxc: v[2] === "1", max: v[3], text: v[4] })
    }
    return out
}
function levelText(rows, rowSep, valSep) {
    return rows.map(function(r) {
        return [r.minc ? "1" : "0", r.min, r.maxc ? "1" : "0", r.max, r.text].join(valSep)
    }).join(rowSep)
}

// Why row cannot join rows, or "" when it can. Bounds are compared as numbers; every row the
// new range meets is examined, so a range that merely touches one row cannot overlap the next.
function levelRefusal(rows, row) {
    if (!isNumber(row.min) || !isNumber(row.max))
        return "pleaseInputNum"
    var min = Number(row.min), max = Number(row.max)
    if (max < min)
        return "maxMustAboveMin"
    for (var i = 0; i < rows.length; ++i) {
        var r = rows[i]
        if (!isNumber(r.min) || !isNumber(r.max))
            continue
        var lo = Number(r.min), hi = Number(r.max)
        if (min > hi || max < lo)
            continue
        if (min <= lo && max >= hi && lo !== hi)
            return "rangeIsOverOther"
        if (min > lo && min < hi)
            return "minInExistRange"
        if (max > lo && max < hi)
            return "maxInExistRange"
        if ((min === lo && row.minc === r.minc) || (min === hi && row.minc === r.maxc))
            return "minInExistRange"
        if ((max === lo && row.maxc === r.minc) || (max === hi && row.maxc === r.maxc))
            return "maxInExistRange"
    }
    return ""
}

// --- the Modbus setting dialog -----------------------------------------------------------

// The first of correction, baud rate and unit that holds ",", as its message key; "" when none.
function modbusRefusal(correction, baudRate, unit) {
    if (String(correction).indexOf(",") >= 0) return "correctValue"
    if (String(baudRate).indexOf(",") >= 0) return "baudRateValue"
    if (String(unit).indexOf(",") >= 0) return "unitValue"
    return ""
}
