import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// Every text the window shows reaches a contrast of 4.5 : 1 against what it is drawn on,
// read from the picture of the window: the main window with a caption area, its menus and
// the message dialog, the settings page with its scan list open, the About page, and the
// selection assistant's controllers (names and notes coloured by the catalogue, read from the
// colours their text names).
SorvaneTestCase {
    id: test
    name: "Contrast"
    when: windowShown

    property var win: null

    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        ledManager.mainViewEdition = 2
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() { win.destroy() }
    function cleanup() {
        while (win.stack.depth > 1) win.stack.pop(null, StackView.Immediate)
        win.msgDlg.close()
        if (win.modelSelector)
            win.modelSelector.close()
    }

    function luminance(c) {
        function f(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b)
    }
    function ratio(a, b) {
        var la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }
    function shown(item) {
        for (var p = item; p; p = p.parent) {
            if (!p.visible || p.opacity < 0.99)
                return false
        }
        return item.enabled !== false
    }
    // Texts: items with a text and a colour of their own (Text, Label, the controls' labels).
    function texts(item, out) {
        if (!item || !item.visible)
            return out
        if (typeof item.text === "string" && item.text.trim() !== "" && item.color !== undefined
                && item.contentWidth !== undefined && item.width > 4 && item.height > 4 && shown(item))
            out.push(item)
        for (var i = 0; i < item.children.length; ++i)
            texts(item.children[i], out)
        return out
    }
    // The colour most of the text's box shows is what it is drawn on; a box over a picture
    // (no colour covers a third of it) is left out.
    function background(image, x, y, w, h) {
        var counts = {}, best = "", total = 0
        for (var i = 1; i < 12; ++i) {
            for (var j = 1; j < 6; ++j) {
                var px = Math.floor(x + w * i / 12), py = Math.floor(y + h * j / 6)
                if (px < 0 || py < 0 || px >= image.width || py >= image.height)
                    continue
                var c = image.pixel(px, py)
                var key = Math.round(c.r * 255) + "," + Math.round(c.g * 255) + "," + Math.round(c.b * 255)
                counts[key] = (counts[key] || 0) + 1
                total += 1
                if (best === "" || counts[key] > counts[best])
                    best = key
            }
        }
        if (total === 0 || counts[best] * 3 < total)
            return null
        var v = best.split(",")
        return Qt.rgba(v[0] / 255, v[1] / 255, v[2] / 255, 1)
    }
    // within: the part of the scene to read (a modal popup's own texts: the window behind
    // it is dimmed on purpose)
    function lowContrast(scene, within) {
        waitForRendering(win.contentItem)
        wait(100)
        var image = harness.grab(scene)
        verify(image && image.width > 100, "a picture of the window")
        var bad = []
        var list = texts(within || scene, [])
        for (var i = 0; i < list.length; ++i) {
            var t = list[i]
            var w = Math.min(t.width, Math.max(t.contentWidth, 8))
            var h = Math.min(t.height, Math.max(t.contentHeight, 8))
            var at = t.mapToItem(scene, 0, 0)
            var bg = background(image, at.x, at.y, w, h)
            if (bg === null)
                continue
            var r = ratio(t.color, bg)
            if (r < 4.5)
                bad.push("\"" + t.text.substring(0, 30) + "\" " + t.color + " on " + bg + ": " + r.toFixed(2))
        }
        return bad
    }
    function scene() { return win.contentItem.parent }
    // a row of the system menu, clicked
    function fromMenu(type) {
        var menu = findChild(scene(), "systemMenu")
        menu.open()
        tryCompare(menu, "opened", true)
        wait(50)
        mouseClick(findChild(menu.contentItem, "menuRow" + win.rowOfType(win.lmSystemMenu, type)))
    }

    function test_main_window_and_caption_panel() {
        if (ledManager.rectCount === 0)
            verify(ledManager.addRect(0, -1))
        var bad = lowContrast(scene())
        compare(bad.join("\n"), "")
    }
    function test_menus_and_message_dialog() {
        var menu = findChild(scene(), "systemMenu")
        menu.open()
        tryCompare(menu, "opened", true)
        compare(lowContrast(scene(), menu.contentItem).join("\n"), "")
        menu.close()
        tryCompare(menu, "visible", false)
        win.showQuestion("Initialize password", 36)
        tryCompare(win.msgDlg, "opened", true)
        compare(lowContrast(scene(), win.msgDlg.contentItem).join("\n"), "")
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)
    }
    function test_pages_data() {
        return [ { tag: "settings", row: 0 }, { tag: "About", row: 12 } ]
    }
    function test_pages(d) {
        win.systemMenuClicked(d.row)
        tryCompare(win.stack, "depth", 2)
        tryCompare(win.stack, "busy", false)
        compare(lowContrast(scene()).join("\n"), "")
        win.stack.pop(null, StackView.Immediate)
        compare(win.stack.depth, 1)
    }

    // The scan list's rows, open over the settings page.
    function test_scan_list() {
        fromMenu(0)
        tryCompare(win.stack, "depth", 2)
        tryCompare(win.stack, "busy", false)
        var combo = findChild(win.stack.currentItem, "scanCombo")
        verify(combo && combo.enabled, "the scan list")
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        verify(combo.count > 1)
        compare(lowContrast(scene(), combo.popup.contentItem).join("\n"), "")
        combo.popup.close()
        tryCompare(combo.popup, "visible", false)
    }
    // Each controller the assistant lists: its name, its lines and its note (the catalogue's
    // blue and red) in colours that read on the list's face, as the list shows them.
    QtObject { id: named; property color colour }
    function test_assistant_controllers() {
        // (its menu row asks for a controller on the hotspot)
        win.systemMenuClicked(15)
        var assistant = win.modelSelector
        tryCompare(assistant, "opened", true)
        mouseClick(findChild(assistant.contentItem, "selectButton"))
        var list = findChild(assistant.contentItem, "resultList")
        tryVerify(function () { return list.count > 0 })
        waitForRendering(list)
        wait(100)
        var image = harness.grab(scene())
        var bad = [], notes = 0
        for (var i = 0; i < list.count && i < 4; ++i) {
            var entry = list.itemAtIndex(i)
            if (!entry || entry.y + entry.height > list.contentY + list.height)
                break
            var at = entry.mapToItem(scene(), 0, 0)
            var ground = background(image, at.x, at.y, entry.width, entry.height)
            verify(ground !== null, "the face under entry " + i)
            // the entry's own colour, then each colour its text names (name, note)
            var marks = entry.text.match(/<font color="[^"]*">/g) || []
            notes += marks.length > 1 ? 1 : 0
            for (var m = -1; m < marks.length; ++m) {
                named.colour = m < 0 ? entry.color : marks[m].split('"')[1]
                var r = ratio(named.colour, ground)
                if (r < 4.5)
                    bad.push("entry " + i + " " + (m < 0 ? "lines" : m === 0 ? "name" : "note") + " "
                             + named.colour + " on " + ground + ": " + r.toFixed(2))
            }
        }
        verify(notes > 0, "an entry with a note was read")
        compare(bad.join("\n"), "")
        assistant.close()
        tryCompare(assistant, "visible", false)
    }
}
