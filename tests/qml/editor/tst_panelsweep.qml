import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// Every area kind's panel, as the add-area list offers the kinds, shown in one main window
// with its border on and off, in Arabic, Uyghur and English, at 1024 x 768 and 800 x 600:
// no layout or binding loop and no type error while it is laid out, and from right to left
// every line of the panel ends at the panel's right edge (from left to right, starts at
// its left edge). The window, the areas and their programs are made once; each case changes
// the language, the size, the area and its border.
SorvaneTestCase {
    id: test
    name: "PanelSweep"

    property var win: null
    // {name, program, slot, type} of each area the sweep shows
    property var kinds: []
    // what a line may keep from the panel's edge: the panel's inner margin and a frame
    readonly property int edgeSlack: 12

    SignalSpy { id: added; target: ledManager; signalName: "rectIndexChanged" }

    function page() { return win.stack.get(0) }
    function canvas() { return findChild(page(), "canvas") }
    function typePanel() { return findChild(page(), "typePanel") }
    // the column under the canvas that holds the type's panel, the border and the background
    function areaColumn() { return typePanel().parent }

    // The areas, one of each kind, made as the add-area list makes them (eight to a program):
    // every row of the list that adds an area, and a picture area that holds a GIF.
    function makeAreas() {
        ledManager.mainViewEdition = 2
        ledManager.colorType = 1
        ledManager.colorCount = 2
        ledManager.screenWidth = 512
        ledManager.screenHeight = 256
        ledManager.programLacePara = "0-0-0"
        ledManager.programPlayMode = 1
        ledManager.clearRect()
        ledManager.setRectRect(16, 16, 96, 96)
        var rows = win.lmRectClass
        var list = [{ name: rows.get(0).cap, type: 0, sub: -1 }]
        for (var r = 1; r < rows.count; ++r) {
            var type = rows.get(r).type
            if (type < 0)
                continue
            list.push({ name: rows.get(r).cap, type: type, sub: type === 11 ? r - 7 : -1 })
            if (type === 1)
                list.push({ name: "GIF", type: 1, sub: -1, gif: true })
        }
        verify(list.length >= 17, "kinds offered: " + list.length)
        var picture = harness.makePicture("sweep.png", 32, 16, "#00ff00")
        var gif = harness.makeGif("sweep.gif", 16, 8, 4)
        verify(gif !== "")
        harness.useFakeVideo(48, 24)
        var out = [{ name: list[0].name, program: 0, slot: 0, type: 0 }]
        for (var i = 1; i < list.length; ++i) {
            // a new program starts with a caption area of its own, which stays
            if (ledManager.rectCount === ledManager.maxRectCount) {
                ledManager.addProgram()
                ledManager.clearRect()
                ledManager.setRectRect(16, 16, 96, 96)
            }
            var k = list[i]
            added.clear()
            verify(ledManager.addRect(k.type, k.sub), k.name)
            // apart, each in its own cell of a 4 x 2 grid, with room for a program border
            var cell = added.signalArguments[0][0]
            ledManager.setRectRect(128 * (cell % 4) + 16, 128 * Math.floor(cell / 4) + 16, 96, 96)
            if (k.gif)
                ledManager.resetImageRect(gif)
            else if (k.type === 1)
                ledManager.resetImageRect(picture)
            else if (k.type === 4) {
                harness.answerFileChooser([picture])
                ledManager.openFileDialog(2)
                harness.answerFileChooser([])
            }
            out.push({ name: k.name, program: ledManager.programIndex, type: k.type,
                       slot: added.signalArguments[0][0] })
        }
        kinds = out
    }

    function initTestCase() {
        win = Qt.createComponent("qrc:/MainInterface.qml").createObject(null)
        verify(win)
        ledManager.communicationMode = 0
        makeAreas()
        // what adding the areas said or offered is out of the way (every message in line)
        win.dropDialogs()
        var split = findChild(page(), "splitPopup")
        if (split)
            split.close()
        ledManager.setShowProgramIndex(0)
        verify(harness.drawn(win.contentItem))
    }
    // Every border off, whatever a failed case left.
    function init() {
        for (var i = 0; i < kinds.length; ++i) {
            ledManager.setShowProgramIndex(kinds[i].program)
            ledManager.setShowRectIndex(kinds[i].slot)
            ledManager.rectLacePara = "0-0-0"
            ledManager.programLacePara = "0-0-0"
        }
    }
    function cleanupTestCase() {
        ledManager.languageIndex = 2
        win.destroy()
    }

    // The area chosen as its tab or a click on the canvas chooses it; its panel made.
    function show(kind) {
        if (ledManager.programIndex !== kind.program)
            ledManager.setShowProgramIndex(kind.program)
        canvas().selectSlot(kind.slot)
        compare(canvas().currentSlot, kind.slot, kind.name)
        compare(ledManager.rectType, kind.type, kind.name)
        tryVerify(function () { return typePanel().status === Loader.Ready && typePanel().item !== null },
                  eventWaitMs, kind.name + ": panel")
    }
    // Scrolls the flickable that holds item until the item is in sight.
    function reveal(item) {
        var f = item.parent
        while (f && !(f.contentY !== undefined && f.contentItem !== undefined && f.flicking !== undefined))
            f = f.parent
        if (!f)
            return
        var y = item.mapToItem(f.contentItem, 0, 0).y
        if (y < f.contentY || y + item.height > f.contentY + f.height)
            f.contentY = Math.max(0, Math.min(y - 10, f.contentHeight - f.height))
    }
    // The border switch of a panel clicked as the operator does; it shows state afterwards.
    // Clicks land on alternate sides of it, so that two in a row never make a double click.
    property int clicks: 0
    // lines found away from the reading edge in the current case, said at its end
    property var misplaced: []
    function clickBorder(what, panel, state) {
        var sw = findChild(panel, "laceSwitch")
        // the pages slide: the panel has come when it stands in the window
        tryVerify(function () {
            var at = panel.mapToItem(win.contentItem, 0, 0)
            return at.x >= -1 && at.x + panel.width <= win.width + 1
        }, eventWaitMs, what + ": the panel in the window")
        verify(harness.drawn(win.contentItem), what + ": laid out")
        reveal(sw)
        verify(harness.drawn(win.contentItem), what + ": in sight")
        var x = sw.width * (++clicks % 2 ? 0.3 : 0.7)
        var at = sw.mapToItem(win.contentItem, x, sw.height / 2)
        verify(at.x > 0 && at.x < win.width && at.y > 0 && at.y < win.height,
               what + ": the border switch in the window, at " + Math.round(at.x) + ", " + Math.round(at.y))
        mouseClick(sw, x, sw.height / 2)
        compare(sw.checked, state, what + ": border switch")
    }
    // The window drawn after a change: loops and type errors show while it is laid out.
    function drawnClean(what, before) {
        verify(harness.drawn(win.contentItem), what + ": a frame drawn")
        var now = harness.engineWarnings()
        if (now.length > before.length)
            fail(what + ": " + now.slice(before.length).join("\n"))
    }
    // The border picture takes the rest of its row, to the panel's far edge.
    function borderFillsRow(what, rtl, column) {
        var col = column || areaColumn()
        var shown = findChild(col, "laceChooser")
        verify(shown.visible, what + ": border picture shown")
        var left = shown.mapToItem(col, 0, 0).x
        var far = rtl ? left : col.width - left - shown.width
        verify(far >= 0 && far <= edgeSlack, what + ": the border picture ends " + Math.round(far)
               + " from the far edge, at " + Math.round(left) + " + " + Math.round(shown.width)
               + " in " + Math.round(col.width))
    }
    // From right to left every line ends at the panel's right edge; else starts at its left.
    function linesAtReadingEdge(what, rtl, column) {
        var col = column || areaColumn()
        var lines = harness.panelLines(col)
        verify(lines.length > 2, what + ": lines found")
        var wrong = []
        for (var i = 0; i < lines.length; ++i) {
            var l = lines[i]
            var gap = rtl ? col.width - l.right : l.left
            if (gap > edgeSlack)
                wrong.push(l.name + " [" + Math.round(l.left) + ", " + Math.round(l.right) + "]")
        }
        if (wrong.length > 0)
            misplaced.push(what + ": lines away from the " + (rtl ? "right" : "left") + " edge of a panel "
                 + Math.round(col.width) + " wide: " + wrong.join("; "))
    }

    // The program panel with the program's border on and off, its timed play shown.
    function programPanel(what, rtl) {
        win.stack.get(0).showProgramPage()
        var loader = findChild(page(), "programPage")
        tryVerify(function () { return loader.status === Loader.Ready && loader.item !== null },
                  eventWaitMs, what + ": program panel")
        var column = findChild(loader.item, "programLace").parent
        var before = harness.engineWarnings()
        clickBorder(what + ", program border on", column, true)
        drawnClean(what + ", program border switched on", before)
        borderFillsRow(what + ", program", rtl, column)
        linesAtReadingEdge(what + ", program border on", rtl, column)
        clickBorder(what + ", program border off", column, false)
        drawnClean(what + ", program border switched off", before)
        linesAtReadingEdge(what + ", program border off", rtl, column)
    }

    function test_panels_data() {
        var out = []
        var languages = [{ tag: "Arabic", language: 0, rtl: true }, { tag: "Uyghur", language: 10, rtl: true },
                         { tag: "English", language: 2, rtl: false }]
        var sizes = [[1024, 768], [800, 600]]
        for (var i = 0; i < languages.length; ++i)
            for (var j = 0; j < sizes.length; ++j)
                out.push({ tag: languages[i].tag + " " + sizes[j][0] + "x" + sizes[j][1],
                           language: languages[i].language, rtl: languages[i].rtl,
                           width: sizes[j][0], height: sizes[j][1] })
        return out
    }
    function test_panels(d) {
        if (ledManager.languageIndex !== d.language)
            ledManager.languageIndex = d.language
        win.width = d.width
        win.height = d.height
        misplaced = []
        var before = harness.engineWarnings()
        drawnClean(d.tag, before)
        compare(areaColumn().LayoutMirroring.enabled, d.rtl)
        // the border switched on over the shown panel, then each panel shown with it on,
        // switched off, and shown off
        for (var i = 0; i < kinds.length; ++i) {
            var k = kinds[i]
            var what = d.tag + ", " + k.name
            show(k)
            // the alarm levels show a row once there is one
            var addWarning = findChild(typePanel().item, "addWarning")
            if (addWarning && addWarning.visible && !findChild(typePanel().item, "warning0"))
                addWarning.userClicked()
            clickBorder(what, areaColumn(), true)
            drawnClean(what + ", border switched on", before)
        }
        for (i = 0; i < kinds.length; ++i) {
            k = kinds[i]
            what = d.tag + ", " + k.name
            show(k)
            compare(findChild(areaColumn(), "laceSwitch").checked, true, what)
            drawnClean(what + ", shown with its border on", before)
            borderFillsRow(what, d.rtl)
            linesAtReadingEdge(what + ", border on", d.rtl)
            clickBorder(what, areaColumn(), false)
            drawnClean(what + ", border switched off", before)
            linesAtReadingEdge(what + ", border off", d.rtl)
        }
        programPanel(d.tag, d.rtl)
        if (misplaced.length > 0)
            fail(misplaced.join("\n"))
    }
}
