import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import tool.kav.textink 1.0

// The window at 1024 x 768 in the languages that try its layout hardest: in Arabic and Uyghur
// the lists of combo boxes, the caption editor's buttons, Latin labels, the selection
// assistant's values and About's last line read from the right; in Tibetan the assistant's
// last row can be reached; long German, Russian and English texts are shown whole.
SorvaneTestCase {
    id: test
    name: "Languages"

    property var win: null

    function initTestCase() {
        win = Qt.createComponent("qrc:/MainInterface.qml").createObject(null)
        verify(win)
        win.width = 1024
        win.height = 768
        ledManager.communicationMode = 0
        harness.drawn(win.contentItem)
    }
    function cleanupTestCase() {
        ledManager.languageIndex = 2
        win.destroy()
    }
    function cleanup() {
        win.width = 1024
        win.height = 768
        // the division offered for an area a test added stays out of the next test's pictures
        var split = findChild(win.stack.get(0), "splitPopup")
        if (split && split.visible)
            split.close()
        if (win.stack.depth > 1)
            win.stack.pop(null)
        tryCompare(win.stack, "busy", false)
    }

    function overlay() { return win.contentItem.parent }
    function child(name, from) {
        var c = null
        tryVerify(function () {
            c = findChild(from || overlay(), name) || findChild(win.contentItem, name)
            return c !== null
        }, eventWaitMs, name)
        return c
    }
    function left(item) { return item.mapToItem(null, 0, 0).x }
    function inLanguage(language) {
        if (ledManager.languageIndex !== language)
            ledManager.languageIndex = language
        harness.drawn(win.contentItem)
    }
    function rtlLanguages() { return [ { tag: "Arabic", language: 0 }, { tag: "Uyghur", language: 10 } ] }

    // The columns of a picture that hold ink, as counts of inked pixels, from the first inked
    // column to the last: what a reader sees from left to right.
    function inkColumns(item) {
        var image = harness.grab(item)
        var bg = image.pixel(0, 0)
        var columns = []
        for (var x = 0; x < image.width; ++x) {
            var n = 0
            for (var y = 0; y < image.height; ++y) {
                var p = image.pixel(x, y)
                if (Math.abs(p.r - bg.r) + Math.abs(p.g - bg.g) + Math.abs(p.b - bg.b) > 0.5)
                    ++n
            }
            columns.push(n)
        }
        var first = 0, last = columns.length - 1
        while (first <= last && columns[first] === 0) ++first
        while (last >= first && columns[last] === 0) --last
        return columns.slice(first, last + 1)
    }
    // A text drawn alone in the font, colour and background of a label beside it.
    function sample(label, text) {
        var t = Qt.createQmlObject("import QtQuick 2.15; Rectangle { property alias text: t.text; property alias font: t.font;"
                                   + " property alias textColor: t.color; width: t.implicitWidth + 8; height: t.implicitHeight + 4;"
                                   + " Text { id: t; x: 4; y: 2 } }", overlay())
        t.color = "black"
        t.z = 1000
        t.textColor = "white"
        t.font = label.font
        t.text = text
        harness.drawn(t)
        var columns = inkColumns(t)
        t.destroy()
        return columns
    }
    function startsWith(columns, part) { return part.length > 0 && columns.slice(0, part.length).join() === part.join() }
    // Whether the columns end in the ink of part, drawn a fraction of a pixel apart: at one of
    // the last few offsets the ink differs by at most a fifth of part's.
    function endsLike(columns, part) {
        var total = 0
        for (var i = 0; i < part.length; ++i)
            total += part[i]
        for (var shift = 0; shift <= 2; ++shift) {
            var from = columns.length - part.length - shift
            if (from < 0 || total === 0)
                continue
            var off = 0
            for (var k = 0; k < part.length; ++k)
                off += Math.abs(columns[from + k] - part[k])
            if (off * 5 <= total)
                return true
        }
        return false
    }
    // The label as a reader sees it: its own ink, drawn white on black.
    function labelColumns(label) {
        var box = Qt.createQmlObject("import QtQuick 2.15; Rectangle { color: 'black'; property alias text: t.text;"
                                     + " property alias font: t.font; property alias align: t.horizontalAlignment;"
                                     + " width: t.implicitWidth + 8; height: t.implicitHeight + 4;"
                                     + " Text { id: t; x: 4; y: 2; color: 'white' } }", overlay())
        box.z = 1000
        box.font = label.font
        box.text = label.text
        harness.drawn(box)
        var columns = inkColumns(box)
        box.destroy()
        return columns
    }

    // --- right to left ---------------------------------------------------------------------

    // The list of a combo box reads from the right, as the box does.
    function test_combo_lists_read_from_the_right_data() { return rtlLanguages() }
    function test_combo_lists_read_from_the_right(d) {
        inLanguage(d.language)
        win.systemMenuClicked(0)
        tryCompare(win.stack, "busy", false)
        var page = win.stack.currentItem
        page.advOpen = true
        var combo = child("oeCombo", page)
        tryVerify(function () { return combo.visible })
        combo.popup.open()
        tryCompare(combo.popup, "opened", true)
        var list = combo.popup.contentItem
        var entry = list.itemAtIndex ? list.itemAtIndex(0) : list.contentItem.children[0]
        var mirrored = entry.mirrored
        combo.popup.close()
        tryCompare(combo.popup, "visible", false)
        verify(mirrored, "the list's entries read from the left")
    }

    // The caption editor's Copy, Cut, Paste and Save stand from the right.
    function test_caption_editor_buttons_data() { return rtlLanguages() }
    function test_caption_editor_buttons(d) {
        inLanguage(d.language)
        ledManager.mainViewEdition = 2
        if (ledManager.rectCount === 0)
            ledManager.addRect(0, -1)
        ledManager.setShowRectIndex(0)
        win.stack.currentItem.selectArea(0)
        var panel = null
        tryVerify(function () {
            var holder = findChild(win.contentItem, "typePanel")
            panel = holder ? holder.item : null
            return panel !== null && findChild(panel, "textPopup") !== null
        })
        var popup = findChild(panel, "textPopup")
        popup.open()
        tryCompare(popup, "opened", true)
        var copy = child("copyText", popup.contentItem)
        var save = child("saveText", popup.contentItem)
        harness.drawn(copy)
        var order = [left(copy), left(save)]
        popup.close()
        tryCompare(popup, "visible", false)
        verify(order[0] > order[1], "Copy at " + order[0] + ", Save at " + order[1])
    }

    // A label of Latin letters reads from the right too: its colon beside the field.
    function test_latin_labels_data() { return rtlLanguages() }
    function test_latin_labels(d) {
        inLanguage(d.language)
        win.systemMenuClicked(0)
        tryCompare(win.stack, "busy", false)
        var page = win.stack.currentItem
        page.advOpen = true
        var combos = ["oeCombo", "smspSwitch"]
        var wrong = []
        for (var i = 0; i < combos.length; ++i) {
            var field = child(combos[i], page)
            tryVerify(function () { return field.visible })
            // the label is the one before the field in the form
            var kids = field.parent.children
            var label = null
            for (var k = 1; k < kids.length; ++k)
                if (kids[k] === field)
                    label = kids[k - 1]
            verify(label, "the label of " + combos[i])
            harness.drawn(label)
            var seen = labelColumns(label)
            if (!startsWith(seen, sample(label, ":")))
                wrong.push(combos[i] + " (" + label.text + ")")
        }
        compare(wrong.join(", "), "", "labels whose colon is away from the field")
    }

    // The selection assistant's scan type and scan number start on the right.
    function test_assistant_values_data() { return rtlLanguages() }
    function test_assistant_values(d) {
        inLanguage(d.language)
        win.systemMenuClicked(15)
        var scanType = child("scanType")
        var scanNum = child("scanNum")
        tryVerify(function () { return scanNum.visible && scanNum.width > 0 })
        var aligned = [scanType.effectiveHorizontalAlignment, scanNum.effectiveHorizontalAlignment]
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !scanNum.visible }, eventWaitMs, "Escape leaves the assistant")
        compare(aligned[0], Text.AlignRight, "scan type")
        compare(aligned[1], Text.AlignRight, "scan number")
    }

    // About's last line reads from the right though it begins with the program's name.
    // The first run of Latin text stands at the right end: "Sorvane", or "Sorvane، LED"
    // where the comma stands between two Latin words (its last word then ends the line).
    function test_about_last_line_data() {
        return [ { tag: "Arabic", language: 0, first: "Sorvane" },
                 { tag: "Uyghur", language: 10, first: "LED" } ]
    }
    function test_about_last_line(d) {
        inLanguage(d.language)
        win.systemMenuClicked(12)
        tryCompare(win.stack, "busy", false)
        var line = child("bottomLine", win.stack.currentItem)
        harness.drawn(line)
        verify(line.text.indexOf("Sorvane") >= 0, line.text)
        verify(endsLike(labelColumns(line), sample(line, d.first)), "the line starts on the left: " + line.text)
    }

    // --- Tibetan ---------------------------------------------------------------------------

    // The assistant's rows are taller than a low window: the wheel brings the last one, the
    // scan number, into sight, whole.
    function test_assistant_scrolls_in_tibetan() {
        inLanguage(9)
        // lower than a 1024 x 768 screen leaves it, as on an 800 x 600 one
        win.height = 600
        win.systemMenuClicked(15)
        var scanNum = child("scanNum")
        var back = child("closeButton")
        tryVerify(function () { return scanNum.visible && back.visible })
        harness.drawn(scanNum)
        for (var i = 0; i < 10; ++i)
            mouseWheel(scanNum.parent, 10, 10, 0, -120)
        wait(100)
        harness.drawn(scanNum)
        var bottom = scanNum.mapToItem(null, 0, scanNum.height).y
        // whole, below the scan type, not pressed onto it
        var scanType = child("scanType")
        var gap = scanNum.mapToItem(null, 0, 0).y - scanType.mapToItem(null, 0, scanType.height).y
        var squeezed = scanNum.height < scanNum.implicitHeight - 0.5
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !scanNum.visible }, eventWaitMs, "Escape leaves the assistant")
        verify(bottom <= win.height, "the scan number ends at " + bottom + " of " + win.height)
        verify(gap >= 0 && !squeezed, "the scan number overlaps the scan type by " + (-gap) + " px")
    }

    // The first and last rows a text inks within its box, between the box's frame lines, and
    // the middle of them.
    function inkRows(box, text) {
        var img = harness.grab(box)
        var p = text.mapToItem(box, 0, 0)
        var x0 = Math.max(3, Math.floor(p.x)), x1 = Math.min(img.width - 3, Math.ceil(p.x + text.width))
        var bg = img.pixel(x0, 3)
        var top = -1, bottom = -1
        for (var y = 2; y < img.height - 2; ++y) {
            for (var x = x0; x < x1; ++x) {
                var c = img.pixel(x, y)
                if (Math.abs(c.r - bg.r) + Math.abs(c.g - bg.g) + Math.abs(c.b - bg.b) > 0.3) {
                    if (top < 0) top = y
                    bottom = y
                    break
                }
            }
        }
        return { top: top, bottom: bottom }
    }
    function inkMiddle(box, text) {
        var rows = inkRows(box, text)
        return rows.top < 0 ? -1 : (rows.top + rows.bottom + 1) / 2
    }

    // A field's Tibetan caption stands in the middle of the field, not at its top.
    function test_tibetan_text_centred() {
        inLanguage(9)
        ledManager.mainViewEdition = 2
        ledManager.clearRect()
        verify(ledManager.addRect(3))
        ledManager.setShowRectIndex(ledManager.rectCount - 1)
        win.stack.currentItem.selectArea(ledManager.rectCount - 1)
        var panel = null
        tryVerify(function () {
            var holder = findChild(win.contentItem, "typePanel")
            panel = holder ? holder.item : null
            return panel !== null && findChild(panel, "staticText") !== null
        })
        var field = findChild(panel, "staticText")
        var caption = findChild(field, "caption")
        harness.drawn(field)
        var off = []
        var fieldInk = inkMiddle(field, caption)
        if (fieldInk < 0 || Math.abs(fieldInk - field.height / 2) > 2)
            off.push("field caption: \"" + caption.text + "\" middle " + fieldInk + ", box middle " + field.height / 2)
        ledManager.clearRect()
        compare(off.join("; "), "", "Tibetan off the middle")
    }

    // Text typed into a Tibetan field stands whole in the middle of the field: the Tibetan
    // line box is deeper than the field, and a text input draws such a line high and cuts it.
    function test_tibetan_typed_text_centred_data() {
        return [ { tag: "Tibetan words", text: "\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66\u0F0B\u0F56\u0F51\u0F7A\u0F0B\u0F63\u0F7A\u0F42\u0F66\u0F0D" },
                 { tag: "Tibetan digits", text: "\u0F21\u0F22\u0F28" },
                 { tag: "digits", text: "128" } ]
    }
    function test_tibetan_typed_text_centred(data) {
        inLanguage(9)
        ledManager.mainViewEdition = 2
        ledManager.clearRect()
        verify(ledManager.addRect(3))
        ledManager.setShowRectIndex(ledManager.rectCount - 1)
        win.stack.currentItem.selectArea(ledManager.rectCount - 1)
        var panel = null
        tryVerify(function () {
            var holder = findChild(win.contentItem, "typePanel")
            panel = holder ? holder.item : null
            return panel !== null && findChild(panel, "staticText") !== null
        })
        var field = findChild(panel, "staticText")
        var input = findChild(field, "textInput")
        var before = field.text
        field.text = data.text
        harness.drawn(field)
        var ink = inkRows(field, input)
        field.text = before
        ledManager.clearRect()
        // the room the input shows its text in: its own box, or the box that cuts it
        var room = input.parent !== field ? input.parent : input
        var p = room.mapToItem(field, 0, 0)
        verify(ink.top >= 0, "no ink")
        verify(ink.top > Math.floor(p.y) && ink.bottom < Math.ceil(p.y + room.height) - 1,
               "ink rows " + ink.top + ".." + ink.bottom + " cut by the input's rows " + p.y + ".." + (p.y + room.height))
        var middle = (ink.top + ink.bottom + 1) / 2
        verify(Math.abs(middle - field.height / 2) <= 2, "typed text's middle " + middle + ", box middle " + field.height / 2)
    }

    // A combo box of the area panel shows its Tibetan value in the middle of the box.
    function test_tibetan_box_value_centred_data() {
        return [ { tag: "list", item: "effect", box: "propertyBox" },
                 { tag: "font", item: "font", box: "fontBox" } ]
    }
    function test_tibetan_box_value_centred(data) {
        inLanguage(9)
        ledManager.mainViewEdition = 2
        ledManager.clearRect()
        verify(ledManager.addRect(0))
        ledManager.setShowRectIndex(ledManager.rectCount - 1)
        win.stack.currentItem.selectArea(ledManager.rectCount - 1)
        var panel = null
        tryVerify(function () {
            var holder = findChild(win.contentItem, "typePanel")
            panel = holder ? holder.item : null
            return panel !== null && findChild(panel, data.item) !== null
        })
        var box = findChild(findChild(panel, data.item), data.box)
        harness.drawn(box)
        var middle = inkMiddle(box, box.contentItem)
        var shown = box.displayText
        ledManager.clearRect()
        verify(Math.abs(middle - box.height / 2) <= 1.5, "\"" + shown + "\" middle " + middle + ", box middle " + box.height / 2)
    }

    // The lists of the settings page show a Tibetan value whole in the middle of the box: the
    // Tibetan line box is deeper than the box, and the list's field drew it high and cut the
    // vowels above the letters.
    function test_tibetan_setting_values_centred() {
        inLanguage(9)
        win.systemMenuClicked(0)
        tryCompare(win.stack, "busy", false)
        var page = win.stack.currentItem
        page.advOpen = true
        var flick = child("settingFlick", page)
        var names = ["colorCombo", "cardCombo", "scanTypeCombo", "scanCombo", "workCombo", "widthCombo", "heightCombo",
                     "oeCombo", "polarityCombo", "colorOrderCombo", "qhxyCombo", "hhxyCombo", "commModeCombo"]
        var off = []
        for (var i = 0; i < names.length; ++i) {
            var box = child(names[i], page)
            if (!box.visible)
                continue
            // the box in sight: a picture holds only what the page shows
            var y = box.mapToItem(flick.contentItem, 0, 0).y
            flick.contentY = Math.max(0, Math.min(y - 20, flick.contentHeight - flick.height))
            harness.drawn(box)
            var ink = inkRows(box, box.contentItem)
            var middle = (ink.top + ink.bottom + 1) / 2
            // as tall as the glyphs are: no vowel cut off above the letters
            var whole = TextInk.inkHeight(box.displayText, box.font, box.font.pixelSize)
            if (ink.top < 0 || Math.abs(middle - box.height / 2) > 1.5 || ink.bottom - ink.top + 1 < whole - 1.5)
                off.push(names[i] + " \"" + box.displayText + "\" rows " + ink.top + ".." + ink.bottom + " of " + box.height
                         + " (glyphs " + whole.toFixed(1) + " tall)")
        }
        flick.contentY = 0
        compare(off.join("; "), "", "Tibetan values off the middle")
    }

    // --- whole texts -----------------------------------------------------------------------

    // The date panel's "Wochentag" is not cut.
    function test_german_date_switches() {
        inLanguage(1)
        ledManager.mainViewEdition = 2
        ledManager.clearRect()
        verify(ledManager.addRect(3))
        ledManager.setShowRectIndex(ledManager.rectCount - 1)
        win.stack.currentItem.selectArea(ledManager.rectCount - 1)
        var panel = null
        tryVerify(function () {
            var holder = findChild(win.contentItem, "typePanel")
            panel = holder ? holder.item : null
            return panel !== null && findChild(panel, "showWeek") !== null
        })
        var cut = []
        var names = ["showDate", "showWeek", "showTime"]
        for (var i = 0; i < names.length; ++i) {
            var sw = findChild(panel, names[i])
            harness.drawn(sw)
            if (sw.contentItem.truncated)
                cut.push(sw.text)
        }
        ledManager.clearRect()
        compare(cut.join(", "), "", "cut names")
    }

    // The language list keeps every name clear of its scroll bar where the window is low.
    function test_language_names_beside_the_scroll_bar() {
        inLanguage(9)
        win.height = 560
        win.systemMenuClicked(10)
        var languages = child("languagePopup")
        tryCompare(languages, "opened", true)
        var scroller = child("languagePopupScroller", languages.contentItem)
        harness.drawn(scroller)
        var under = []
        if (scroller.interactive) {
            var bar = scroller.ScrollBar.vertical
            var barLeft = bar.mapToItem(null, 0, 0).x
            for (var i = 0; i < 14; ++i) {
                var b = child("language" + i, languages.contentItem)
                var end = b.mapToItem(null, b.width, 0).x
                if (end > barLeft + 0.5)
                    under.push(b.text + " ends at " + end)
            }
        }
        languages.close()
        tryCompare(languages, "visible", false)
        verify(scroller.interactive, "the list scrolls in a low window")
        compare(under.join(", "), "", "names under the scroll bar at " + barLeft)
    }

    // The controller password's hint is whole.
    function test_password_hint() {
        inLanguage(2)
        var pwd = Qt.createComponent("qrc:/comm/NetworkPwdPopup.qml").createObject(win.contentItem, { parent: overlay() })
        verify(pwd)
        pwd.open()
        tryCompare(pwd, "opened", true)
        var field = child("networkPwd", pwd.contentItem)
        var hint = null
        for (var i = 0; i < field.children.length; ++i)
            if (field.children[i].text === field.placeholderText)
                hint = field.children[i]
        verify(hint, "the hint")
        harness.drawn(field)
        var hintCut = hint.truncated
        pwd.close()
        pwd.destroy()
        verify(!hintCut, "the hint is cut: " + field.placeholderText)
    }

    // The timed brightness's "16 (max)" is whole.
    function test_brightest_level() {
        inLanguage(2)

        var bright = Qt.createComponent("qrc:/comm/TimerBrightPopup.qml").createObject(win.contentItem, { parent: overlay() })
        verify(bright)
        bright.openWith("")
        tryCompare(bright, "opened", true)
        var level = child("timerBrightLevel0", bright.contentItem)
        level.currentIndex = 0
        harness.drawn(level)
        var text = level.contentItem
        var room = text.width - text.leftPadding - text.rightPadding
        var needs = text.contentWidth
        bright.close()
        bright.destroy()
        verify(needs <= room, "\"16 (max)\" needs " + needs + " px, has " + room)
    }

    // A change of language makes the settings page waiting to be shown again and lays it out
    // in the new language without a binding loop; the whole form can be scrolled to.
    function test_waiting_settings_page_follows_the_language() {
        var before = harness.engineWarnings().length
        var languages = [0, 10, 2, 9, 1]
        for (var i = 0; i < 30; ++i) {
            win.makeSpareSetting()
            tryVerify(function () { return win.spareSetting !== null }, eventWaitMs, "a settings page made ahead")
            inLanguage(languages[i % languages.length])
            verify(harness.drawn(win.contentItem))
            compare(harness.engineWarnings().slice(before), [], "after the change to language " + ledManager.languageIndex)
        }
        inLanguage(2)
        win.systemMenuClicked(0)
        tryCompare(win.stack, "depth", 2)
        tryCompare(win.stack, "busy", false)
        var flick = child("settingFlick", win.stack.currentItem)
        var form = flick.contentItem.children[0]
        tryVerify(function () { return form.height > 0 && flick.contentHeight >= form.y + form.height },
                  eventWaitMs, "the whole form can be scrolled to")
    }
}
