.pragma library
// The choice lists several area panels share. A list's position is what the item stores
// unless the function says otherwise.

var effectKeys = [
    QT_TRANSLATE_NOOP("PanelLists", "shinning"), QT_TRANSLATE_NOOP("PanelLists", "Static"),
    QT_TRANSLATE_NOOP("PanelLists", "Random"), QT_TRANSLATE_NOOP("PanelLists", "Curtain_Up"),
    QT_TRANSLATE_NOOP("PanelLists", "Curtain_Down"), QT_TRANSLATE_NOOP("PanelLists", "Curtain_Left"),
    QT_TRANSLATE_NOOP("PanelLists", "Curtain_Right"), QT_TRANSLATE_NOOP("PanelLists", "Close_UpDown"),
    QT_TRANSLATE_NOOP("PanelLists", "Open_UpDown"), QT_TRANSLATE_NOOP("PanelLists", "Close_LeftRight"),
    QT_TRANSLATE_NOOP("PanelLists", "Open_LeftRight"), QT_TRANSLATE_NOOP("PanelLists", "Shutter_UpDown"),
    QT_TRANSLATE_NOOP("PanelLists", "Shutter_LeftRight"), QT_TRANSLATE_NOOP("PanelLists", "Up_Per"),
    QT_TRANSLATE_NOOP("PanelLists", "Down_Per"), QT_TRANSLATE_NOOP("PanelLists", "Left_Per"),
    QT_TRANSLATE_NOOP("PanelLists", "Right_Per"), QT_TRANSLATE_NOOP("PanelLists", "Up_Continue"),
    QT_TRANSLATE_NOOP("PanelLists", "Down_Continue"), QT_TRANSLATE_NOOP("PanelLists", "Left_Continue"),
    QT_TRANSLATE_NOOP("PanelLists", "Right_Continue"), QT_TRANSLATE_NOOP("PanelLists", "Laser_Down"),
    QT_TRANSLATE_NOOP("PanelLists", "Laser_Up"), QT_TRANSLATE_NOOP("PanelLists", "Laser_Left"),
    QT_TRANSLATE_NOOP("PanelLists", "Laser_Right")
]

function tr(key) { return qsTranslate("PanelLists", key) }

function effects() {
    return effectKeys.map(tr)
}
function range(from, to) {
    var out = []
    for (var i = from; i <= to; ++i)
        out.push(String(i))
    return out
}
// 64 positions, 0 the fastest
function captionSpeeds() {
    var out = range(1, 64)
    out[0] = qsTranslate("PanelLists", "1(Max)")
    out[63] = qsTranslate("PanelLists", "64(Min)")
    return out
}
function richSpeeds() { return range(1, 32) }
function pictureSpeeds() { return range(1, 31) }
// the position is the pause in seconds
function pauses() {
    var unit = qsTranslate("PanelLists", "Second")
    var out = []
    for (var i = 0; i <= 255; ++i)
        out.push(i + unit)
    return out
}
// position 0 fits the size to the area; position p is the size p + 7
function captionFontSizes() {
    var out = range(8, 299)
    out.unshift(qsTranslate("PanelLists", "Adaptive"))
    return out
}
// clocks store the size itself, shown at position size - 8
function clockFontSizes(max) { return range(8, max) }
function clockSizeIndex(size) { return Math.max(0, size - 8) }
function charSpacings() { return range(-20, 50) }
function rowSpacings() { return range(-10, 20) }
