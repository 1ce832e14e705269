import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// No label is cut in any of the 14 languages at 1024 × 768: the editor with a caption
// area and its panel, the tabs of areas of most kinds, the settings menu, the drawer and the settings page. The languages
// are switched outside the test functions (a switch re-evaluates the test's own
// bindings); each language's cut labels are recorded and checked afterwards.
Item {
    id: root
    property var win: null
    property bool ready: false
    property var cut: ({})

    function isCut(t) {
        if (t.truncated === true)
            return "elided"
        if (t.contentWidth !== undefined && t.wrapMode === Text.NoWrap && t.elide === Text.ElideNone
                && t.fontSizeMode === Text.FixedSize && t.contentWidth > t.width + 1)
            return "wider than its place"
        if (t.contentHeight !== undefined && t.contentHeight > t.height + 2 && t.clip)
            return "taller than its place"
        if (t.implicitContentWidth !== undefined && t.availableWidth !== undefined && t.text !== undefined
                && t.implicitContentWidth > t.availableWidth + 1)
            return "wider than its control"
        return ""
    }
    function where(item) {
        var names = []
        for (var p = item; p && names.length < 4; p = p.parent)
            if (p.objectName !== "") names.push(p.objectName)
        return names.join(" in ")
    }
    function shown(item) {
        for (var p = item; p; p = p.parent)
            if (!p.visible)
                return false
        return true
    }
    function collect(item, out) {
        if (!item || !item.visible)
            return out
        if (item.children === undefined) // a popup: what it shows
            return item.contentItem ? collect(item.contentItem, out) : out
        // a program row shows the program's own texts, cut to its row by design
        if (typeof item.text === "string" && item.text.trim() !== "" && item.width > 0 && shown(item)
                && item.objectName.indexOf("programText") !== 0) {
            var why = isCut(item)
            if (why !== "")
                out.push("\"" + item.text + "\" " + why + " (" + where(item) + ")")
        }
        for (var i = 0; i < item.children.length; ++i)
            collect(item.children[i], out)
        return out
    }
    function overlay() { return win.contentItem.parent }
    function find(name) { return test.findChild(win.contentItem, name) || test.findChild(overlay(), name) }

    Timer {
        id: steps
        interval: 250
        property int language: -1
        property int phase: 0
        onTriggered: {
            if (language < 0) {
                root.win = Qt.createComponent("qrc:/MainInterface.qml").createObject(null)
                // the window's own size (the headless screen is smaller, and the window fits it)
                root.win.width = 1024
                root.win.height = 768
                ledManager.mainViewEdition = 2
                if (ledManager.rectCount === 0)
                    ledManager.addRect(0, -1)
                // the tabs of areas whose names are long in some language (the panel stays
                // the caption's)
                ledManager.screenWidth = 512
                ledManager.screenHeight = 256
                var kinds = [[1, -1], [3, -1], [5, -1], [2, -1], [6, -1], [7, -1], [11, 4]]
                for (var k = 0; k < kinds.length; ++k)
                    ledManager.addRect(kinds[k][0], kinds[k][1])
                ledManager.setShowRectIndex(0)
                language = 0
                phase = 0
            } else if (language > 13) {
                ledManager.languageIndex = 2
                root.ready = true
                return
            } else if (phase === 0) {
                ledManager.languageIndex = language
                phase = 1
            } else if (phase === 1) {
                var found = root.collect(overlay(), [])
                find("systemMenu").open()
                root.cut[language] = found
                phase = 2
            } else if (phase === 2) {
                root.cut[language] = root.cut[language].concat(root.collect(find("systemMenu"), []))
                find("systemMenu").close()
                root.win.openDrawer()
                phase = 3
            } else if (phase === 3) {
                root.cut[language] = root.cut[language].concat(root.collect(find("drawer"), []))
                find("drawer").close()
                root.win.pushSetting()
                phase = 4
            } else {
                root.cut[language] = root.cut[language].concat(root.collect(root.win.stack.currentItem, []))
                root.win.stack.pop(null, StackView.Immediate)
                language += 1
                phase = 0
            }
            start()
        }
    }
    Component.onCompleted: steps.start()

    SorvaneTestCase {
        id: test
        name: "Labels"
        when: root.ready

        function test_no_label_cut_data() {
            var rows = []
            var names = ["Arabic", "German", "English", "French", "Japanese", "Korean", "Portuguese", "Russian",
                         "Spanish", "Tibetan", "Uyghur", "Vietnamese", "Simplified Chinese", "Traditional Chinese"]
            for (var i = 0; i < 14; ++i)
                rows.push({ tag: names[i], language: i })
            return rows
        }
        function test_no_label_cut(d) {
            compare(root.win.width, 1024)
            compare(root.win.height, 768)
            var list = root.cut[d.language]
            verify(list !== undefined)
            compare(list.join("\n"), "")
        }
        function cleanupTestCase() { root.win.destroy() }
    }
}
