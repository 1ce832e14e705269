import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../qml/support"

// The tile grids and the file chooser with the keyboard alone, at the real window under X.
// A picture area: Tab to its tiles, Space on "+" opens the program's own file chooser, the
// path is typed through the X server and Enter pressed; nothing of the chooser stays on the
// screen, and the next keys, sent through the X server too, move the frame on the tiles. The
// built-in tile opens the picture picker, whose grid chooses one more picture. An animation
// area takes a style from its grid; its background comes from the background editor's grid.
// A chooser left with Escape gives the keys back to the tiles as well.
//
// SORVANE_E2E_SHOTS=<folder> keeps a picture of the window at each step, and one of the
// window as it stood when a step failed; SORVANE_E2E_LANGUAGE=ar walks it in Arabic, right to
// left, where the arrow towards the next tile is Left.
SorvaneTestCase {
    id: test
    name: "GridKeys"

    property var start: null
    property var win: null
    readonly property string shots: harness.environment("SORVANE_E2E_SHOTS")
    readonly property string language: harness.environment("SORVANE_E2E_LANGUAGE")
    // the arrows towards the next and the previous tile in the reading direction
    readonly property int nextKey: language === "ar" ? Qt.Key_Left : Qt.Key_Right
    readonly property string backX: language === "ar" ? "Right" : "Left"
    readonly property bool xServer: harness.environment("DISPLAY") !== "" && Qt.platform.pluginName === "xcb"
    property int shotCount: 0

    function overlay() { return win.contentItem.parent }
    function find(name, from) {
        var c = findChild(from || overlay(), name)
        if (!c) c = findChild(win.contentItem, name)
        return c
    }
    function child(name, from) {
        var c = null
        tryVerify(function () { c = find(name, from); return c !== null }, eventWaitMs, name)
        return c
    }
    function shot(name) {
        if (shots === "")
            return
        wait(150)
        var image = harness.grab(overlay())
        verify(image, "grab " + name)
        shotCount += 1
        verify(image.save(shots + "/grid_" + (language !== "" ? language : "en") + "_" + ("0" + shotCount).slice(-2)
                          + "_" + name + ".png"), name)
    }

    // --- the focus --------------------------------------------------------------------------
    function focused() { return win.activeFocusItem }
    function within(item, holder) {
        for (var p = item; p; p = p.parent)
            if (p === holder)
                return true
        return false
    }
    function tabTo(pick, what) {
        for (var n = 0; n < 150; ++n) {
            var f = focused()
            if (f && pick(f))
                return f
            keyClick(Qt.Key_Tab)
        }
        fail("Tab never reached " + what)
    }
    function named(name) { return function (f) { return f.objectName === name } }
    // The grid has the keys and frames the tile under them.
    function gridHasKeys(grid, what) {
        compare(focused(), grid, what + ": the keys are on the grid, not " + focused())
        verify(findChild(grid, "tileFocusFrame").visible, what + ": the frame shows")
    }
    function menuRowByKeys(menu, type) {
        tryCompare(menu, "opened", true)
        for (var n = 0; n < 40; ++n) {
            var r = menu.model.get(menu.currentIndex)
            if (r && r.type === type && r.cap !== "")
                break
            keyClick(Qt.Key_Down)
        }
        compare(menu.model.get(menu.currentIndex).type, type)
        keyClick(Qt.Key_Return)
        tryCompare(menu, "visible", false)
    }
    function chooseByKeys(combo, index) {
        verify(index >= 0, "entry in " + combo.objectName)
        keyClick(Qt.Key_Space)
        tryCompare(combo.popup, "opened", true)
        for (var n = 0; n < 80 && combo.highlightedIndex !== index; ++n)
            keyClick(combo.highlightedIndex < index ? Qt.Key_Down : Qt.Key_Up)
        compare(combo.highlightedIndex, index)
        keyClick(Qt.Key_Return)
        tryCompare(combo.popup, "visible", false)
    }
    // A new area of a kind from the tool bar, its division taken by Enter, its tab by Space.
    function areaByKeys(type) {
        var count = ledManager.rectCount
        tabTo(named("btnAddArea"), "the add-area button")
        keyClick(Qt.Key_Space)
        menuRowByKeys(child("rectClassPopup"), type)
        tryCompare(ledManager, "rectCount", count + 1)
        var split = find("splitPopup", win.stack.currentItem)
        if (split && split.visible) {
            tryCompare(split, "opened", true)
            keyClick(Qt.Key_Return)
            tryCompare(split, "visible", false)
        }
        var last = -1
        for (var i = 0; i < ledManager.maxRectCount; ++i)
            if (ledManager.hasRect(i)) last = i
        tabTo(named("areaButton" + last), "the new area's tab")
        keyClick(Qt.Key_Space)
        tryCompare(ledManager, "rectType", type)
    }

    // --- the X server -----------------------------------------------------------------------
    // Keys through the X server to the window that has its input focus.
    function xKeys(keys) {
        verify(harness.startAside("xdotool", ["key", "--delay", "60"].concat(keys)), "xdotool starts")
    }
    // Once the chooser's window is up: the path typed through the X server, then Enter.
    function typeIntoChooser(path) {
        verify(harness.startAside("sh", ["-c",
            "xdotool search --sync --onlyvisible --name '^Open$' >/dev/null && sleep 0.3"
            + " && xdotool type --delay 15 \"$1\" && xdotool key Return", "sh", path]), "xdotool starts")
    }
    function escapeChooser() {
        verify(harness.startAside("sh", ["-c",
            "xdotool search --sync --onlyvisible --name '^Open$' >/dev/null && sleep 0.3 && xdotool key Escape"]),
            "xdotool starts")
    }
    // Nothing of the chooser is on the screen, also while its folder's listing comes in late.
    function chooserGone(what) {
        for (var n = 0; n < 10; ++n) {
            compare(harness.shownWidgetWindows(), [], what + ": a window of the chooser is still on the screen")
            wait(100)
        }
    }

    function initTestCase() {
        if (language === "ar")
            ledManager.languageIndex = 0
        var c = Qt.createComponent("qrc:/winMain.qml")
        compare(c.status, Component.Ready, c.errorString())
        start = c.createObject(null)
        verify(start)
        tryVerify(function () { return start.loader.status === Loader.Ready }, eventWaitMs, "the main window loads")
        win = start.loader.item
        tryCompare(start.splash, "visible", false)
        tryCompare(win, "visible", true)
        win.requestActivate()
        tryVerify(function () { return win.active }, eventWaitMs, "the window takes the keyboard")
        waitForRendering(win.contentItem)
        // a two-colour screen: the animation area then has a background panel
        ledManager.colorType = 1
        ledManager.screenWidth = 256
        ledManager.screenHeight = 64
        harness.answerFileChooser([])
    }
    function cleanup() {
        if (qtest_results.failed && win)
            shot("failed")
        harness.answerFileChooser([])
    }
    function cleanupTestCase() {
        if (start) start.destroy()
    }

    // "+" → the chooser → a typed path and Enter; the next keys land on the tiles.
    function test_01_picture_by_typed_path() {
        if (!xServer)
            skip("needs an X server")
        areaByKeys(1)
        var grid = tabTo(named("thumbnails"), "the picture tiles")
        gridHasKeys(grid, "Tab")
        compare(grid.currentItem.objectName, "addPicture")
        shot("picture_tiles")
        var picture = harness.makePicture("typed.png", 48, 24, "lime")
        harness.useRealFileChooser()
        typeIntoChooser(picture)
        keyClick(Qt.Key_Space)          // back once the chooser closed and the picture is in
        compare(ledManager.rectInfoCount(), 1, "the typed picture is the area's")
        tryCompare(grid, "count", 3)
        chooserGone("after Enter")
        tryVerify(function () { return win.active }, eventWaitMs, "the window has the keys again")
        gridHasKeys(grid, "after the chooser")
        shot("picture_typed")
        xKeys(["End"])
        tryCompare(grid, "currentIndex", 2)
        xKeys([backX])
        tryCompare(grid, "currentIndex", 1)
        compare(grid.currentItem.objectName, "addPicture")
        gridHasKeys(grid, "keys through the X server")

        // left with Escape: the keys come back the same
        escapeChooser()
        keyClick(Qt.Key_Return)
        compare(ledManager.rectInfoCount(), 1, "Escape adds nothing")
        chooserGone("after Escape")
        tryVerify(function () { return win.active }, eventWaitMs, "the window has the keys again")
        gridHasKeys(grid, "after Escape")
        xKeys([backX])
        tryCompare(grid, "currentIndex", 0)
    }

    // The built-in tile: the picture picker's grid takes the keys after its category.
    function test_02_built_in_picture() {
        var grid = child("thumbnails", win.stack.currentItem)
        grid.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_End)
        compare(grid.currentItem.objectName, "builtInPictures")
        keyClick(Qt.Key_Space)
        var picker = win.picturePicker
        tryCompare(picker, "opened", true)
        // the Space that opened it does not open its first list as well
        var category = findChild(child("selectorCategory", picker.contentItem), "propertyBox")
        verify(!category.popup.visible, "the category list stays closed")
        var tiles = child("selectorGrid", picker.contentItem)
        tabTo(function (f) { return f === tiles }, "the picker's pictures")
        gridHasKeys(tiles, "the picker")
        var chosen = picker.refs.length
        keyClick(Qt.Key_Home)
        keyClick(nextKey)
        keyClick(Qt.Key_Space)
        compare(picker.refs.length, chosen + 1, "Space chooses the framed picture")
        shot("picture_picker")
        tabTo(named("selectorOk"), "the picker's OK")
        keyClick(Qt.Key_Return)
        tryCompare(picker, "visible", false)
        compare(ledManager.rectInfoCount(), chosen + 1)
        compare(focused(), grid, "the keys are back on the tiles")
    }

    // An animation style from its grid; a background from the background editor's grid.
    function test_03_animation_and_background() {
        areaByKeys(7)
        var styles = tabTo(named("animationGrid"), "the animation styles")
        gridHasKeys(styles, "Tab")
        var from = ledManager.infoShowStyle
        keyClick(nextKey)
        keyClick(Qt.Key_Space)
        compare(ledManager.infoShowStyle, from + 1)
        shot("animation_styles")

        var panel = child("areaBackground", win.stack.currentItem)
        tryVerify(function () { return panel.visible }, eventWaitMs, "the area's background panel")
        tabTo(function (f) { return f.objectName === "bkSwitch" && within(f, panel) }, "the background switch")
        keyClick(Qt.Key_Space)
        var combo = tabTo(function (f) { return within(f, panel) && f.objectName === "propertyBox"
                                                && within(f, findChild(panel, "bkCategory")) }, "the category")
        chooseByKeys(combo, ledManager.resourceTypesReal().indexOf("gif"))
        tabTo(function (f) { return f.objectName === "bkChoose" && within(f, panel) }, "Choose")
        keyClick(Qt.Key_Space)
        var editor = win.bkEditor
        tryCompare(editor, "opened", true)
        var tiles = child("backgroundGrid", editor.contentItem)
        tryVerify(function () { return focused() === tiles }, eventWaitMs, "the editor's grid has the keys")
        gridHasKeys(tiles, "the background editor")
        keyClick(nextKey)
        keyClick(Qt.Key_Space)
        shot("background_editor")
        tabTo(named("backgroundOk"), "the editor's OK")
        keyClick(Qt.Key_Return)
        tryCompare(editor, "visible", false)
        var bk = ledManager.rectBKPara.split("-")
        compare(bk[0], "gif", "the background is of the pictures chosen")
        verify(bk[1].split(",").indexOf("1") >= 0, "the framed picture is chosen: " + ledManager.rectBKPara)
    }
}
