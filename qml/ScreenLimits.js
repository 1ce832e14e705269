.pragma library
// The screen parameter page's arithmetic: the width and height lists, row selection and
// the area limit of the controller card. Pure functions; the page shows what they decide.

var widthBound = 8192
var heightBound = 640
// The catalogue's steps when a scan type names none (a downloaded catalogue may not).
var widthFallbackStep = 32
var heightFallbackStep = 16
// The smallest side a date area can be drawn on.
var dateMinimum = 16

// Every multiple of step from step up to bound; a step below 1 takes the fallback.
function sizeList(step, bound, fallback) {
    step = Math.floor(Number(step))
    if (!(step >= 1))
        step = fallback
    var out = []
    for (var v = step; v <= bound && out.length < bound; v += step)
        out.push(v)
    return out
}

// The first row whose value is at least value; row 0 when none is.
function rowIndex(list, value) {
    for (var i = 0; i < list.length; ++i)
        if (list[i] >= value)
            return i
    return 0
}

// The row kept when a choice exceeds limit: the row before the first row above it (row 0
// when that is the first row); when no row is above it, the row limit / step - 1.
function rowWithin(list, limit) {
    for (var i = 0; i < list.length; ++i)
        if (list[i] > limit)
            return Math.max(0, i - 1)
    var step = list.length > 0 ? list[0] : 1
    return Math.max(0, Math.min(list.length - 1, Math.floor(limit / step) - 1))
}

function isCount(text) {
    return /^[0-9]+$/.test(String(text).trim())
}

// The (height, width) pairs of one work mode of a full-colour card, or null when the
// text is not of that form (then no limit applies).
function fullColourPairs(maxArea, workMode) {
    var modes = String(maxArea === undefined || maxArea === null ? "" : maxArea).split(";")
    if (workMode < 0 || workMode >= modes.length || modes[workMode].trim() === "")
        return null
    var pairs = []
    var entries = modes[workMode].split(".")
    for (var i = 0; i < entries.length; ++i) {
        var p = entries[i].split("*")
        if (p.length !== 2 || !isCount(p[0]) || !isCount(p[1]))
            return null
        pairs.push({ h: parseInt(p[0], 10), w: parseInt(p[1], 10) })
    }
    return pairs
}

// The usable area and widest width of a single- or dual-colour card, or null when the
// text lacks a positive number of either.
function areaPair(maxArea, colorCount) {
    var parts = String(maxArea === undefined || maxArea === null ? "" : maxArea).split(",")
    if (parts.length !== 2 || !isCount(parts[0]) || !isCount(parts[1]))
        return null
    var area = parseInt(parts[0], 10), widest = parseInt(parts[1], 10)
    if (area <= 0 || widest <= 0)
        return null
    return { area: Math.floor(area / (Math.max(0, colorCount) + 1)), widest: widest }
}

// The card's limits as the page reads them: { colorType, workMode, colorCount, card }.
// Both functions give -1 when no limit applies.
function maxWidth(maxArea, s, h) {
    if (s.colorType === 1) {
        if (s.card === 0)
            return -1
        var pairs = fullColourPairs(maxArea, s.workMode)
        if (!pairs)
            return -1
        // the pair of the smallest height that still holds h
        var best = null
        for (var i = 0; i < pairs.length; ++i)
            if (pairs[i].h >= h && (best === null || pairs[i].h < best.h
                                    || (pairs[i].h === best.h && pairs[i].w > best.w)))
                best = pairs[i]
        return best === null ? 0 : best.w
    }
    var a = areaPair(maxArea, s.colorCount)
    if (!a || !(h > 0))
        return -1
    return Math.min(Math.floor(a.area / h), a.widest)
}

function maxHeight(maxArea, s, w) {
    if (s.colorType === 1) {
        if (s.card === 0)
            return -1
        var pairs = fullColourPairs(maxArea, s.workMode)
        if (!pairs)
            return -1
        // the greatest height whose width still holds w
        var best = 0
        for (var i = 0; i < pairs.length; ++i)
            if (pairs[i].w >= w && pairs[i].h > best)
                best = pairs[i].h
        return best
    }
    var a = areaPair(maxArea, s.colorCount)
    if (!a || !(w > 0))
        return -1
    return Math.floor(a.area / w)
}

// Where a choice of value from list ends up: { row, message } with message "" (taken),
// "hasDateRect" or "AreaOutOfMax". limit is -1 for none.
function choose(list, row, limit, hasDateArea) {
    var message = ""
    if (row < 0 || row >= list.length)
        row = 0
    if (list.length > 0 && list[row] < dateMinimum && hasDateArea) {
        row = rowIndex(list, dateMinimum)
        message = "hasDateRect"
    }
    if (limit >= 0 && list.length > 0 && list[row] > limit) {
        row = rowWithin(list, limit)
        message = "AreaOutOfMax"
    }
    return { row: row, message: message }
}
