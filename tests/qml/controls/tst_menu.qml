import QtQuick 2.15
import QtTest 1.2
import "../support"
import "qrc:/"

// The pop-up menu: separators, hidden and disabled rows, a click reports and closes.
SorvaneTestCase {
    id: testCase
    name: "ControlsMenu"
    width: 400
    height: 400
    visible: true
    when: windowShown

    Component { id: menuComp; KAVMenu { } }
    Component { id: spyComp; SignalSpy { } }
    ListModel {
        id: listRows
        ListElement { cap: "Copy"; show: true; enb: true; icon: ""; type: 11 }
        ListElement { cap: ""; show: true; enb: true; icon: ""; type: 0 }
        ListElement { cap: "Hidden"; show: false; enb: true; icon: ""; type: 12 }
        ListElement { cap: "Grey"; show: true; enb: false; icon: ""; type: 13 }
        ListElement { cap: "Paste"; show: true; enb: true; icon: ""; type: 14 }
    }
    property var arrayRows: [
        { cap: "Copy", show: true, enb: true, icon: "", type: 11 },
        { cap: "", show: true, enb: true, icon: "", type: 0 },
        { cap: "Hidden", show: false, enb: true, icon: "", type: 12 },
        { cap: "Grey", show: true, enb: false, icon: "", type: 13 },
        { cap: "Paste", show: true, enb: true, icon: "", type: 14 }
    ]

    function openMenu(rows) {
        var menu = createTemporaryObject(menuComp, testCase, { model: rows })
        menu.open()
        tryCompare(menu, "opened", true)
        return menu
    }

    function row(menu, i) { return findChild(menu.contentItem, "menuRow" + i) }

    function test_rows_data() {
        return [ { tag: "list model", rows: listRows }, { tag: "array", rows: arrayRows } ]
    }
    function test_rows(d) {
        var menu = openMenu(d.rows)
        compare(row(menu, 0).height, 35)
        compare(row(menu, 0).width, 200)
        compare(row(menu, 1).height, 1)          // separator
        verify(!row(menu, 2).visible)            // hidden
        compare(row(menu, 3).height, 35)
        compare(menu.contentItem.height, 35 + 1 + 35 + 35)
        compare(menu.padding, 5)
    }

    function test_longCaptionWidensTheMenu() {
        var rows = [ { cap: "Copy", show: true, enb: true, icon: "", type: 1 },
                     { cap: "Synchronise every controller clock", show: true, enb: true, icon: "", type: 2 },
                     { cap: "An even longer caption, but hidden from this menu", show: false, enb: true, icon: "", type: 3 } ]
        var menu = openMenu(rows)
        var text = findChild(row(menu, 1), "menuCaption")
        verify(row(menu, 1).width > 200)
        compare(row(menu, 0).width, row(menu, 1).width)
        verify(text.width >= text.implicitWidth)
        verify(!text.truncated)
        compare(menu.width, row(menu, 1).width + 2 * menu.padding)
    }

    function test_clicks_data() {
        return [
            { tag: "enabled row", rows: listRows, index: 4, types: [14], closes: true },
            { tag: "enabled row of an array", rows: arrayRows, index: 0, types: [11], closes: true },
            { tag: "disabled row", rows: listRows, index: 3, types: [], closes: false },
            { tag: "separator", rows: arrayRows, index: 1, types: [], closes: false }
        ]
    }
    function test_clicks(d) {
        var menu = openMenu(d.rows)
        var clicks = createTemporaryObject(spyComp, testCase, { target: menu, signalName: "menuClicked" })
        mouseClick(row(menu, d.index))
        compare(clicks.count, d.types.length)
        for (var i = 0; i < d.types.length; ++i)
            compare(clicks.signalArguments[i][0], d.types[i])
        if (d.closes)
            tryCompare(menu, "visible", false)
        else
            verify(menu.visible)
    }

    // From the keyboard: the enabled rows in turn (separator, hidden and disabled rows are
    // passed over, the ends go round), Enter/Return/Space choose, Escape closes unchosen.
    function test_keys_data() {
        return [
            { tag: "opens on the first row", keys: [], current: 0, types: [] },
            { tag: "down passes the rows that cannot be chosen", keys: [Qt.Key_Down], current: 4, types: [] },
            { tag: "down goes round", keys: [Qt.Key_Down, Qt.Key_Down], current: 0, types: [] },
            { tag: "up goes round", keys: [Qt.Key_Up], current: 4, types: [] },
            { tag: "end and home", keys: [Qt.Key_End, Qt.Key_Home], current: 0, types: [] },
            { tag: "end", keys: [Qt.Key_End], current: 4, types: [] },
            { tag: "return chooses", keys: [Qt.Key_Down, Qt.Key_Return], types: [14], closes: true },
            { tag: "enter chooses", keys: [Qt.Key_Enter], types: [11], closes: true },
            { tag: "space chooses", keys: [Qt.Key_End, Qt.Key_Space], types: [14], closes: true },
            { tag: "escape closes", keys: [Qt.Key_Down, Qt.Key_Escape], types: [], closes: true }
        ]
    }
    function test_keys(d) {
        var menu = openMenu(listRows)
        var clicks = createTemporaryObject(spyComp, testCase, { target: menu, signalName: "menuClicked" })
        for (var i = 0; i < d.keys.length; ++i)
            keyClick(d.keys[i])
        compare(clicks.count, d.types.length)
        for (var j = 0; j < d.types.length; ++j)
            compare(clicks.signalArguments[j][0], d.types[j])
        if (d.closes) {
            tryCompare(menu, "visible", false)
            return
        }
        verify(menu.opened)
        compare(menu.currentIndex, d.current)
        // the row the keys are on is marked, and no other
        for (var r = 0; r < 5; ++r) {
            var frame = findChild(row(menu, r), "rowFocus")
            compare(frame.visible, d.keys.length > 0 && r === d.current, "row " + r)
        }
    }

    // The marked row is drawn apart from the others.
    function test_currentRowLooksDifferent() {
        var menu = openMenu(arrayRows)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Up)
        compare(menu.currentIndex, 0)
        wait(30)
        // the right end of a row holds no text: only the row's own marking can tell them apart
        var marked = harness.grab(row(menu, 0))
        var plain = harness.grab(row(menu, 4))
        verify(marked.width > 10 && marked.height > 10)
        var differs = false
        for (var y = 1; y < marked.height - 1 && !differs; y += 3)
            differs = !Qt.colorEqual(marked.pixel(marked.width - 6, y), plain.pixel(plain.width - 6, y))
        verify(differs)
    }

    // A menu taller than the window scrolls to the row the keys reach.
    function test_keysScrollALongMenu() {
        var rows = []
        for (var i = 0; i < 30; ++i)
            rows.push({ cap: "Row " + i, show: true, enb: true, icon: "", type: i })
        var menu = openMenu(rows)
        verify(menu.contentItem.height < 30 * 35)
        keyClick(Qt.Key_End)
        var last = row(menu, 29)
        var flick = menu.contentItem
        verify(last.y >= flick.contentY && last.y + last.height <= flick.contentY + flick.height + 0.5,
               "last row at " + last.y + ", view " + flick.contentY + "+" + flick.height)
        keyClick(Qt.Key_Home)
        compare(flick.contentY, 0)
        keyClick(Qt.Key_Return)
        tryCompare(menu, "visible", false)
    }
}
