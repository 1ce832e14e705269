.pragma library
// The rules and arithmetic of the shared input, list and menu controls. The documents
// only show what these functions decide, so the rules are tested without a window.

// --- password field

// Besides letters and digits a password may hold these 33 marks.
var passwordMarks = "_-.!#$%^&*()+={}[]/,'<>~?:;@\\\"\u00b7`|"
var passwordMaxLength = 12
var passwordMinLength = 8

function passwordCharAllowed(ch) {
    if (typeof ch !== "string" || ch.length !== 1)
        return false
    if ((ch >= "a" && ch <= "z") || (ch >= "A" && ch <= "Z") || (ch >= "0" && ch <= "9"))
        return true
    return passwordMarks.indexOf(ch) >= 0
}

// True when every character is allowed and the text is not too long: the field keeps
// only such texts, whether typed, pasted or committed by an input method.
function passwordAccepts(text) {
    if (text.length > passwordMaxLength)
        return false
    for (var i = 0; i < text.length; ++i) {
        if (!passwordCharAllowed(text.charAt(i)))
            return false
    }
    return true
}

function passwordComplete(text) {
    return passwordAccepts(text) && text.length >= passwordMinLength
}

// The same rule as a pattern for the field's validator: texts shorter than the minimum
// are intermediate (kept, not complete), anything else outside the set is invalid.
function passwordPattern() {
    var cls = passwordMarks.replace(/[\\\]\[\-^]/g, "\\$&")
    return new RegExp("^[A-Za-z0-9" + cls + "]{" + passwordMinLength + "," + passwordMaxLength + "}$")
}

// --- caption and list of a property row

function clamp(v, lo, hi) {
    return Math.min(Math.max(v, lo), hi)
}

// entryWidths: the measured widths of the list's entries; captionWidth: the caption's
// measured width; width: the row's width. Returns the caption's width and the list's.
function propertyItemWidths(entryWidths, captionWidth, width, margin) {
    var widest = 0
    for (var i = 0; i < entryWidths.length; ++i)
        widest = Math.max(widest, entryWidths[i])
    var list = Math.min(Math.max(widest, 70), width * 2 / 3)
    // Whole pixels: a caption a fraction of a pixel short of its text is elided.
    var caption = Math.ceil(captionWidth)
    var room = width - 2 * margin
    if (caption + list > room)
        caption = Math.max(0, Math.floor(room - list - 5))
    return { caption: caption, list: list }
}

// The opened list: as wide as the wider of box and list, never wider than the row.
function propertyItemPopupWidth(boxWidth, listWidth, width) {
    return Math.min(Math.max(boxWidth, listWidth), width)
}

// Captions of the languages at these indices read well only on one line.
function captionWraps(lanIndex) {
    return lanIndex !== 12 && lanIndex !== 13
}

// --- font list, slider, digit lengths

function fontPopupWidth(widestName, boxWidth) {
    return Math.max(widestName, boxWidth)
}

function sliderText(val, fixedLen) {
    if (fixedLen > 0)
        return Number(val).toFixed(fixedLen)
    // drop the noise of binary fractions (0.1 + 0.2) without inventing decimals
    return String(Math.round(Number(val) * 1e6) / 1e6)
}

// Widths of the integer and decimal halves of the digit-length row.
function seatLenWidths(width, showDec) {
    if (!showDec)
        return { integer: width, decimal: 0 }
    var half = (width - 5) / 2
    return { integer: half, decimal: half }
}

// --- menu rows

// "hidden", "separator", "disabled" or "item": how a row of the menu's model is shown.
function menuRowKind(row) {
    if (!row || row.show === false)
        return "hidden"
    if (row.cap === undefined || row.cap === null || String(row.cap) === "")
        return "separator"
    if (row.enb === false)
        return "disabled"
    return "item"
}

// --- colour swatch

// The fill of a swatch for a colour value: palette entries such as "random" or a texture
// "JBZ3" are not colours and show as an empty swatch.
function swatchFill(clr) {
    var s = String(clr || "")
    if (/^#[0-9a-fA-F]{6}([0-9a-fA-F]{2})?$/.test(s) || /^[a-z]+$/.test(s) && s !== "random" && s !== "none")
        return s
    return "white"
}

// --- loaders

// Finishes at once what a Loader is building, so that its item stands. A Loader that starts
// while what holds it is still being built in the background (the main window shows and
// takes clicks before its last parts are finished) builds in the background too, with a
// null item until it is done; it finishes at once when asynchronous goes back to false.
function finishLoading(loader) {
    var loading = 2 // Loader.Loading
    if (loader && loader.status === loading && !loader.asynchronous) {
        loader.asynchronous = true
        loader.asynchronous = false
    }
}
