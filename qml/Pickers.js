.pragma library
// Rules and arithmetic of the pickers, the message dialog, the crop view and the resize
// frame. Pure functions: the documents show what these compute.

var firstYear = 1970
var lastYear = 2099

function pad2(n) {
    n = Math.floor(Number(n))
    return (n < 10 ? "0" : "") + n
}

// --- dates (month 1..12)

function isLeapYear(year) {
    return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0
}

function daysInMonth(year, month) {
    if (month === 2)
        return isLeapYear(year) ? 29 : 28
    return (month === 4 || month === 6 || month === 9 || month === 11) ? 30 : 31
}

// A day the month does not have becomes its last day.
function clampDay(year, month, day) {
    return Math.max(1, Math.min(day, daysInMonth(year, month)))
}

// One month back or forward across year ends; the year list ends the stepping.
function stepMonth(year, month, delta) {
    var n = year * 12 + (month - 1) + delta
    var y = Math.floor(n / 12)
    var m = n - y * 12 + 1
    if (y < firstYear || y > lastYear)
        return { year: year, month: month }
    return { year: y, month: m }
}

function dateText(year, month, day) {
    return year + "-" + pad2(month) + "-" + pad2(clampDay(year, month, day))
}

// --- time

function timeText(hour, minute, second, withSeconds) {
    var t = pad2(hour) + ":" + pad2(minute)
    return withSeconds ? t + ":" + pad2(second) : t
}

// --- message dialog

// As wide as the text, at least 300, at most two thirds of the window (the minimum wins).
function messageWidth(textWidth, parentWidth) {
    return Math.max(300, Math.min(textWidth, parentWidth * 2 / 3))
}

// --- moving and resizing an item inside a region {left, top, right, bottom}

function clampAxis(pos, size, low, high) {
    // the low edge wins when the region is smaller than the item
    return Math.max(low, Math.min(pos, high - size))
}

// The item kept at least min and inside the region (at its top left when the region is too small).
function normalize(g, minW, minH, r) {
    var w = Math.max(g.width, minW)
    var h = Math.max(g.height, minH)
    return { x: clampAxis(g.x, w, r.left, r.right), y: clampAxis(g.y, h, r.top, r.bottom),
             width: w, height: h }
}

function moveBy(g, dx, dy, minW, minH, r) {
    return normalize({ x: g.x + dx, y: g.y + dy, width: g.width, height: g.height }, minW, minH, r)
}

// Offset of a leading edge (left or top): not beyond the region, not below the minimum size.
function leadingOffset(pos, size, d, minSize, low) {
    d = Math.max(d, low - pos)
    return Math.min(d, size - minSize)
}

// Size at a trailing edge (right or bottom): at least the minimum, then within the region.
function trailingSize(pos, size, d, minSize, high) {
    return Math.max(minSize, Math.min(size + d, high - pos))
}

// handle: "topLeft", "bottomRight", "top" or "bottom"
function resizeBy(g, handle, dx, dy, minW, minH, r) {
    var n = { x: g.x, y: g.y, width: g.width, height: g.height }
    if (handle === "topLeft") {
        var ox = leadingOffset(g.x, g.width, dx, minW, r.left)
        n.x += ox; n.width -= ox
    }
    if (handle === "topLeft" || handle === "top") {
        var oy = leadingOffset(g.y, g.height, dy, minH, r.top)
        n.y += oy; n.height -= oy
    }
    if (handle === "bottomRight")
        n.width = trailingSize(g.x, g.width, dx, minW, r.right)
    if (handle === "bottomRight" || handle === "bottom")
        n.height = trailingSize(g.y, g.height, dy, minH, r.bottom)
    return normalize(n, minW, minH, r)
}

// --- crop view: image pixels <-> view pixels

// Where the fitted image lies in the view (bars of 50 above and below); null while nothing is drawn.
function drawnLayout(viewWidth, viewHeight, paintedWidth, paintedHeight) {
    if (!(paintedWidth > 0) || !(paintedHeight > 0))
        return null
    return { hLeft: (viewWidth - paintedWidth) / 2, vLeft: (viewHeight - 100 - paintedHeight) / 2 + 50,
             hDraw: paintedWidth, vDraw: paintedHeight }
}

// The crop {left, top, width, height} in image pixels as a rectangle of the view; a crop with
// a negative value means the whole image.
function cropToView(c, imgW, imgH, l) {
    if (c.left < 0 || c.top < 0 || c.width < 0 || c.height < 0 || !(imgW > 0) || !(imgH > 0))
        return { x: l.hLeft, y: l.vLeft, width: l.hDraw, height: l.vDraw }
    return { x: c.left / imgW * l.hDraw + l.hLeft, y: c.top / imgH * l.vDraw + l.vLeft,
             width: c.width / imgW * l.hDraw, height: c.height / imgH * l.vDraw }
}

// A rectangle of the view in image pixels, rounded; null while nothing is drawn.
function viewToCrop(rc, imgW, imgH, l) {
    if (!l || !(l.hDraw > 0) || !(l.vDraw > 0))
        return null
    return { left: Math.round((rc.x - l.hLeft) / l.hDraw * imgW),
             top: Math.round((rc.y - l.vLeft) / l.vDraw * imgH),
             width: Math.round(rc.width / l.hDraw * imgW),
             height: Math.round(rc.height / l.vDraw * imgH) }
}

// The text handed back by "OK": left-top-width-height; empty while nothing is drawn.
function cropText(rc, imgW, imgH, l) {
    var c = viewToCrop(rc, imgW, imgH, l)
    return c ? c.left + "-" + c.top + "-" + c.width + "-" + c.height : ""
}

function drawnRegion(l) {
    return { left: l.hLeft, top: l.vLeft, right: l.hLeft + l.hDraw, bottom: l.vLeft + l.vDraw }
}

// Dragging the crop frame whole: it stays on the drawn image.
function moveCrop(rc, dx, dy, l) {
    var r = drawnRegion(l)
    return { x: clampAxis(rc.x + dx, rc.width, r.left, r.right),
             y: clampAxis(rc.y + dy, rc.height, r.top, r.bottom), width: rc.width, height: rc.height }
}

// Dragging a corner (0 top left, 1 top right, 2 bottom left, 3 bottom right) moves the two sides
// that meet there, within the drawn image and at least minSize from the opposite sides.
function dragCropCorner(rc, corner, dx, dy, l, minSize) {
    var r = drawnRegion(l)
    var left = rc.x, top = rc.y, right = rc.x + rc.width, bottom = rc.y + rc.height
    if (corner === 0 || corner === 2)
        left = Math.max(r.left, Math.min(left + dx, right - minSize))
    else
        right = Math.min(r.right, Math.max(right + dx, left + minSize))
    if (corner === 0 || corner === 1)
        top = Math.max(r.top, Math.min(top + dy, bottom - minSize))
    else
        bottom = Math.min(r.bottom, Math.max(bottom + dy, top + minSize))
    return { x: left, y: top, width: right - left, height: bottom - top }
}

// --- colour picker

function isTexture(value) {
    return String(value).indexOf("JBZ") === 0
}

// The texture number of "JBZ" + n, or -1.
function textureIndex(value) {
    if (!isTexture(value))
        return -1
    var n = parseInt(String(value).substring(3), 10)
    return isNaN(n) ? -1 : n
}

// Until "more" is clicked only the first row of the palette shows.
function visibleColors(colors, showAll, columns) {
    var list = colors ? Array.prototype.slice.call(colors) : []
    return showAll ? list : list.slice(0, columns)
}

function colorName(r, g, b) {
    function hex(v) { v = Math.max(0, Math.min(255, Math.round(v))); return (v < 16 ? "0" : "") + v.toString(16) }
    return "#" + hex(r) + hex(g) + hex(b)
}

// A picture path as an address the image element can open.
function imageUrl(path) {
    path = String(path || "")
    return path.charAt(0) === "/" ? "file://" + path : path
}

// A day moved by delta days across month and year ends; the year list ends the stepping.
function stepDay(year, month, day, delta) {
    var d = new Date(Date.UTC(year, month - 1, clampDay(year, month, day) + delta))
    var y = d.getUTCFullYear()
    if (y < firstYear || y > lastYear)
        return { year: year, month: month, day: clampDay(year, month, day) }
    return { year: y, month: d.getUTCMonth() + 1, day: d.getUTCDate() }
}
