.pragma library
// Decisions of the main window that need no object, kept apart so they can be tested.

// Why a project name typed in the save popup is refused, or "" when it is a plain name:
// the name becomes a file of the data folder, so nothing that reads as a path or an
// extension is taken.
function projectNameProblem(name) {
    var n = String(name === undefined || name === null ? "" : name)
    if (n.length === 0)
        return "emptyName"
    if (n.trim() !== n)
        return "projectNameInvalid"
    if (n.indexOf("/") >= 0 || n.indexOf("\\") >= 0 || n.indexOf(".") >= 0)
        return "projectNameInvalid"
    return ""
}

// Rows of the add-area popup that need room for one line of text: the dial, date, lunar,
// timer and every sensor row.
function needsHeight(row) { return row >= 3 && row <= 12 }

// The sensor sub-type of an add-area row: rows from 7 on are the sensor kinds.
function subTypeOf(row) { return row >= 7 ? row - 7 : -1 }

// Whether a sensor of sub-type st clashes with the master or slave sensors already there
// (hasSpecial(st) tells whether an area of that sub-type exists).
function masterSlaveClash(st, hasSpecial) {
    if (st === 5)
        return hasSpecial(3) || hasSpecial(4)
    if (st === 3 || st === 4)
        return hasSpecial(5)
    return false
}

// The communication mode and LAN mode the settings page leaves, as question 10's para.
function commPara(mode, lan) { return String(mode) + "|" + String(mode === 1 ? lan : 0) }

// The four pages of the maker: Chinese pages for the two Chinese languages.
var pages = {
    download: "https://sorvane.example/download",
    downloadChinese: "https://sorvane.example/zh/download",
    help: "https://sorvane.example/help",
    helpChinese: "https://sorvane.example/zh/help"
}
function downloadPage(languageIndex) { return languageIndex >= 12 ? pages.downloadChinese : pages.download }
function helpPage(languageIndex) { return languageIndex >= 12 ? pages.helpChinese : pages.help }

// The operation the controller chooser is opened with for sendCommand's cmd.
function chooserOperation(cmd) {
    if (cmd === 4) return 14
    if (cmd === 8) return 15
    return cmd + 1
}

// How the window follows a chooser operation's controllers until each has answered:
// "command" (a frame goes at once), "read" (a read whose answer opens a popup) or ""
// (the operation opens a popup of its own first).
function followedOperation(op) {
    if ([1, 2, 3, 16, 17].indexOf(op) >= 0) return "command"
    if ([4, 5, 6, 9, 14, 15].indexOf(op) >= 0) return "read"
    return ""
}

// The top of a menu opened from a row: under the row when the menu fits below it in the
// area, else above it (never above the area's top).
function menuTop(rowTop, rowHeight, menuHeight, areaHeight) {
    var below = rowTop + rowHeight
    if (below + menuHeight <= areaHeight)
        return below
    return Math.max(0, rowTop - menuHeight)
}

// min + random × (max − min), rounded.
function randomBetween(max, min, random) { return Math.round(min + random * (max - min)) }

// Where the main window opens: at its own size (w x h) where the available part of the
// screen (ax, ay, aw, ah) holds it with a title bar and borders (frameW wide, frameH high
// together), else as large as that part holds and centred in it, so that its title-bar
// buttons stay on the screen. {width, height, x, y, move}; move is false where the window
// fits and the system places it.
function windowPlacement(w, h, ax, ay, aw, ah, frameW, frameH) {
    var fw = frameW === undefined ? 16 : frameW
    var fh = frameH === undefined ? 48 : frameH
    if (!(aw > 0) || !(ah > 0) || (w + fw <= aw && h + fh <= ah))
        return { width: w, height: h, x: ax, y: ay, move: false }
    var width = Math.max(1, Math.min(w, aw - fw))
    var height = Math.max(1, Math.min(h, ah - fh))
    // the frame's side borders are fw / 2 each; the bottom border as one of them, the rest
    // of fh is the title bar above the window's content
    var titleBar = fh - fw / 2
    return { width: width, height: height, x: ax + Math.floor((aw - width) / 2),
             y: ay + titleBar + Math.max(0, Math.floor((ah - fh - height) / 2)), move: true }
}

// Where a text read in a view of viewHeight scrolls to for a key: the arrows by a line, Page Up
// and Page Down by a view less a line, Home and End to the ends; -1 for a key that does not
// scroll.
function scrolledTo(key, contentY, viewHeight, contentHeight, line) {
    var last = Math.max(0, contentHeight - viewHeight)
    var page = Math.max(line, viewHeight - line)
    var to
    switch (key) {
    case 0x01000013: to = contentY - line; break          // Up
    case 0x01000015: to = contentY + line; break          // Down
    case 0x01000016: to = contentY - page; break          // Page Up
    case 0x01000017: to = contentY + page; break          // Page Down
    case 0x01000010: to = 0; break                        // Home
    case 0x01000011: to = last; break                     // End
    default: return -1
    }
    return Math.max(0, Math.min(last, to))
}
