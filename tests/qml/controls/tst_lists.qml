import QtQuick 2.15
import QtTest 1.2
import "../support"
import "qrc:/"
import "qrc:/Controls.js" as Controls

// Picking from the lists and moving the slider, as an operator does.
SorvaneTestCase {
    id: testCase
    name: "ControlsLists"
    width: 600
    height: 500
    visible: true
    when: windowShown

    Component { id: propertyComp; PropertyItem { width: 400 } }
    Component { id: sliderComp; SliderView { width: 400 } }
    Component { id: seatLenComp; SensorSeatLen { width: 405 } }
    Component { id: fontComp; KAVFontCombox { width: 200; height: 40 } }
    Component { id: listComp; KAVComboBox { width: 200 } }
    Component { id: spyComp; SignalSpy { } }
    ListModel {
        id: valRows
        ListElement { val: "first" }
        ListElement { val: "second" }
        ListElement { val: "third" }
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComp, testCase, { target: target, signalName: signalName })
    }

    // Opens a combo box and clicks its entry.
    function pick(box, index) {
        mouseClick(box)
        tryCompare(box.popup, "opened", true)
        var entry = box.popup.contentItem.itemAtIndex(index)
        verify(entry)
        wait(Qt.styleHints.mouseDoubleClickInterval + 20)   // two clicks would make a double click
        mouseClick(entry)
        tryCompare(box.popup, "visible", false)
    }

    function test_propertyItemPick_data() {
        return [
            { tag: "texts", init: { model: ["a", "b", "c"] }, text: "b" },
            { tag: "list model", init: { model: valRows, calcType: 1 }, text: "second" }
        ]
    }
    function test_propertyItemPick(d) {
        var item = createTemporaryObject(propertyComp, testCase, d.init)
        var picks = spy(item, "selected")
        pick(findChild(item, "propertyBox"), 1)
        compare(picks.count, 1)
        compare(picks.signalArguments[0][0], 1)
        compare(picks.signalArguments[0][1], d.text)
        // the pick is reported, not taken: the list shows the owner's value
        compare(item.currentIndex, 0)
        compare(findChild(item, "propertyBox").currentIndex, 0)
        item.currentIndex = 1
        compare(item.currentText, d.text)
    }

    // A page holds many lists and the operator opens few: a list's popup is made when it
    // first opens, and opens where and as wide as the row says.
    function test_listsMadeWhenOpened_data() {
        return [
            { tag: "property row", comp: propertyComp, box: "propertyBox", init: { model: ["a", "a longer entry", "c"] } },
            { tag: "font list", comp: fontComp, box: "fontBox", init: {} }
        ]
    }
    function test_listsMadeWhenOpened(d) {
        var item = createTemporaryObject(d.comp, testCase, d.init)
        var box = findChild(item, d.box)
        compare(harness.madePopups(item), 0)
        mouseClick(box)
        tryCompare(box.popup, "opened", true)
        compare(harness.madePopups(item), 1)
        compare(box.popup.y, box.height)
        verify(box.popup.width >= box.width)
        verify(box.popup.contentItem.itemAtIndex(0))
        keyClick(Qt.Key_Escape)
        tryCompare(box.popup, "visible", false)
    }

    // A caption too long for the row gives way to the list; the list opens within the row.
    function test_propertyItemWidths() {
        var caption = "A caption far too long to stand beside its list in this row"
        var item = createTemporaryObject(propertyComp, testCase, { text: caption, model: ["short", "a longer entry"] })
        verify(item.listWidth >= 70)
        compare(item.captionWidth, Math.floor(item.width - 2 * item.margin - item.listWidth - 5))
        var box = findChild(item, "propertyBox")
        verify(box.width >= item.listWidth)
        compare(box.popup.width, Controls.propertyItemPopupWidth(box.width, item.listWidth, item.width))
        item.text = "Short"
        verify(item.captionWidth < 100)
        verify(item.captionWidth > 0)
        item.width = 120
        verify(item.listWidth <= 80)
    }

    // A short caption with room to spare is shown whole, whatever its fractional width.
    // A list of texts is measured when it is set, not again on each change of the row's
    // width or caption; a new list is measured afresh.
    function test_propertyItemMeasuresAListOnce() {
        var reads = 0
        function entry(t) { return { get val() { ++reads; return t } } }
        var entries = []
        for (var i = 0; i < 50; ++i)
            entries.push(entry(String(i)))
        var item = createTemporaryObject(propertyComp, testCase, { text: "Caption", calcType: 1, model: entries })
        var afterMaking = reads
        verify(afterMaking > 0)
        var narrow = item.listWidth
        item.width = 380
        item.width = 420
        item.text = "Another caption"
        compare(reads, afterMaking, "the same list is measured again")
        item.model = [entry("a far longer entry than any number")]
        verify(item.listWidth > narrow)
        item.width = 400
        compare(item.listWidth, Math.min(Math.ceil(item.listWidth), item.width * 2 / 3))
    }

    function test_shortCaptionsWhole_data() {
        return [ { tag: "Style:" }, { tag: "Speed:" }, { tag: "Colour:" }, { tag: "Rotation:" }, { tag: "Wi" } ]
    }
    function test_shortCaptionsWhole(d) {
        var item = createTemporaryObject(propertyComp, testCase, { text: d.tag, model: ["Clockwise", "3"] })
        var caption = findChild(item, "caption")
        tryVerify(function() { return caption.width > 0 }, eventWaitMs, "laid out")
        verify(!caption.truncated, d.tag + " cut to " + caption.width + " of " + caption.implicitWidth)
    }

    // a narrow list (the digit lists of a sensor page) still shows its choice beside the arrow
    function test_narrowListShowsItsChoice() {
        var item = createTemporaryObject(seatLenComp, testCase, { intModel: ["1", "2", "3", "4", "5"], intLen: 3,
                                                                 decModel: ["0", "1", "2"], bShowDec: true })
        var box = findChild(findChild(item, "integerLen"), "propertyBox")
        compare(box.displayText, "4")
        var text = box.contentItem
        tryVerify(function() { return text.width > 0 }, eventWaitMs, "laid out")
        verify(text.width >= text.implicitWidth, "room for the chosen text and its padding")
    }

    function test_sliderReportsOnRelease() {
        var view = createTemporaryObject(sliderComp, testCase, { from: 0, to: 10, step: 1, val: 0 })
        var releases = spy(view, "valueChanged")
        var slider = findChild(view, "slider")
        mousePress(slider, 2, slider.height / 2)
        mouseMove(slider, slider.width / 2, slider.height / 2)
        verify(view.val > 0)                  // follows the movement
        compare(releases.count, 0)
        mouseRelease(slider, slider.width / 2, slider.height / 2)
        compare(releases.count, 1)
        compare(releases.signalArguments[0][0], view.val)
        compare(findChild(view, "valueText").text, String(view.val))
    }

    function test_seatLen() {
        var row = createTemporaryObject(seatLenComp, testCase)
        var integer = findChild(row, "integerLen")
        var decimal = findChild(row, "decimalLen")
        compare(integer.width, 405)
        verify(!decimal.visible)
        row.bShowDec = true
        compare(integer.width, 200)
        compare(decimal.width, 200)
        verify(decimal.visible)

        var intSpy = spy(row, "integerLenChanged")
        var decSpy = spy(row, "decimalLenChanged")
        pick(findChild(decimal, "propertyBox"), 2)
        compare(row.decLen, 2)
        compare(decSpy.count, 1)
        compare(intSpy.count, 0)
        pick(findChild(integer, "propertyBox"), 4)
        compare(row.intLen, 4)
        compare(intSpy.count, 1)
    }

    // Needs the program's ledManager, which the test harness publishes.
    function test_fontCombox() {
        if (typeof ledManager === "undefined")
            skip("no ledManager in this runner")
        var combo = createTemporaryObject(fontComp, testCase)
        var box = findChild(combo, "fontBox")
        compare(box.model, ledManager.allFonts)
        verify(box.popup.width >= box.width)
        if (ledManager.allFonts.length > 1) {
            var picks = spy(combo, "selected")
            pick(box, 1)
            compare(picks.count, 1)
            compare(picks.signalArguments[0][0], 1)
            combo.currentIndex = 0
            compare(picks.count, 1)
        }
    }

    // A list stepped by the keys while the pointer rests on it: the rows the list scrolls under
    // the pointer leave the keys' row highlighted, and Enter takes that row; the pointer that
    // moves again leads the rows again.
    function test_keysLeadUnderAPointerAtRest_data() {
        var sixty = []
        for (var i = 0; i < 60; ++i)
            sixty.push(String(16 * (i + 1)))
        return [
            { tag: "list", comp: listComp, box: "", init: { model: sixty } },
            { tag: "property row", comp: propertyComp, box: "propertyBox", init: { model: sixty } }
        ]
    }
    function test_keysLeadUnderAPointerAtRest(d) {
        var item = createTemporaryObject(d.comp, testCase, d.init)
        var box = d.box === "" ? item : findChild(item, d.box)
        // (the pointer hovers, as on a desktop; this platform's controls leave hovering off)
        box.hoverEnabled = true
        var chosen = spy(box, "activated")
        box.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryCompare(box.popup, "opened", true)
        var view = box.popup.contentItem
        verify(view.contentHeight > 2 * view.height, "a list that scrolls")
        // the pointer comes onto the list and rests there
        mouseMove(view, view.width / 2, view.height / 2)
        verify(harness.drawn(view))
        var row = box.highlightedIndex
        for (var i = 0; i < 20; ++i) {
            keyClick(Qt.Key_Down)
            row += 1
            // drawn: the rows stand where they scrolled to, under the pointer
            verify(harness.drawn(view))
            compare(box.highlightedIndex, row, "the keys' row after " + (i + 1) + " steps")
        }
        keyClick(Qt.Key_Return)
        tryCompare(box.popup, "visible", false)
        compare(chosen.count, 1)
        compare(chosen.signalArguments[0][0], row)
        verify(box.hoverEnabled, "the box hovers again once its list is closed")

        // opened again, the pointer that moves picks its row
        keyClick(Qt.Key_Space)
        tryCompare(box.popup, "opened", true)
        verify(harness.drawn(view))
        mouseMove(view, view.width / 2, view.height / 4)
        var under = view.indexAt(view.width / 2, view.contentY + view.height / 4)
        verify(under >= 0)
        tryCompare(box, "highlightedIndex", under)
        keyClick(Qt.Key_Return)
        tryCompare(box.popup, "visible", false)
        compare(chosen.signalArguments[1][0], under)
    }
}
