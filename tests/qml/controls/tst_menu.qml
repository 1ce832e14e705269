import QtQuick 2.15
import QtTest 1.2
import "qrc:/"

// The pop-up menu: separators, hidden and disabled rows, a click reports and closes.
TestCase {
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
}
