import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The main window in Arabic: the whole window is mirrored, not half of it. The language
// is switched before the test cases run (a switch re-evaluates the test's own bindings).
Item {
    id: root
    property var win: null
    property bool ready: false

    Timer {
        id: steps
        interval: 300
        property int step: 0
        onTriggered: {
            if (step === 0) {
                root.win = Qt.createComponent("qrc:/MainInterface.qml").createObject(null)
                ledManager.mainViewEdition = 2
            } else if (step === 1) {
                ledManager.languageIndex = 0
            } else {
                root.ready = true
                return
            }
            step += 1
            start()
        }
    }
    Component.onCompleted: steps.start()

    SorvaneTestCase {
        id: test
        name: "RightToLeft"
        when: root.ready

        function overlay() { return root.win.contentItem.parent }
        function child(name) {
            var c = findChild(root.win.contentItem, name) || findChild(overlay(), name)
            verify(c, name)
            return c
        }
        function right(item) { return item.mapToItem(null, item.width, 0).x }
        function left(item) { return item.mapToItem(null, 0, 0).x }

        function initTestCase() {
            compare(Qt.application.layoutDirection, Qt.RightToLeft)
            waitForRendering(root.win.contentItem)
        }
        function cleanup() {
            while (root.win.stack.depth > 1) root.win.stack.pop(null, StackView.Immediate)
        }
        function cleanupTestCase() { root.win.destroy() }

        // A switch's track stands to the right of its text, not over it.
        // The area's page stays whole in the window when the pages change while the window
        // changes its width (as it does when it fits the screen at start).
        function test_area_page_in_the_window_through_changes_of_width() {
            var page = root.win.stack.currentItem
            var frame = child("areaPage")
            var width = root.win.width
            for (var k = 0; k < 6; ++k) {
                page.showProgramPage()
                wait(k * 20)
                page.showAreaPage()
                root.win.width = k % 2 ? width + 200 : width - 100
                wait(k * 15)
            }
            root.win.width = width
            tryVerify(function () { return Math.abs(left(frame)) < 1 }, 5000,
                      "the area's page at the window's edge: " + left(frame))
            compare(right(frame), left(frame) + frame.width)
        }

        function test_switches_beside_their_text() {
            verify(ledManager.addRect(0, -1) || ledManager.rectCount > 0)
            var sw = null
            tryVerify(function () { sw = findChild(root.win.contentItem, "reverse"); return sw && sw.visible && sw.width > 0 })
            var track = findChild(sw, "switchTrack")
            // the text is drawn inside its item's paddings, which leave the track's place free
            var text = sw.contentItem
            var textRight = text.x + text.width - text.rightPadding
            verify(track.x >= textRight - 1, "track at " + track.x + ", text ends at " + textRight)
            verify(track.x + track.width > sw.width / 2, "track on the right")
        }

        // The gear's menus and the add-area list open on the gear's side: the left one.
        function test_menus_open_on_the_gear_side() {
            var gear = child("btnSettings")
            verify(left(gear) < root.win.width / 2)
            var names = ["systemMenu", "advancedMenu", "rectClassPopup"]
            for (var i = 0; i < names.length; ++i) {
                var m = child(names[i])
                m.open()
                tryCompare(m, "opened", true)
                verify(m.x + m.width < root.win.width / 2 + 1, names[i] + " at " + m.x)
                m.close()
                tryCompare(m, "visible", false)
            }
        }

        // The language list: one column whose buttons share their reading edge.
        function test_language_buttons_line_up() {
            root.win.systemMenuClicked(10)
            var pop = child("languagePopup")
            tryCompare(pop, "opened", true)
            waitForRendering(pop.contentItem)
            var edges = []
            for (var i = 0; i < 14; ++i) {
                var b = findChild(pop.contentItem, "language" + i)
                var ind = b.indicator
                edges.push(Math.round(right(ind)))
            }
            for (var j = 1; j < edges.length; ++j)
                compare(edges[j], edges[0], "button " + j)
            var first = findChild(pop.contentItem, "language0")
            var label = first.contentItem
            verify(first.indicator.x >= label.x + label.width - label.rightPadding - 1, "button right of its label")
            pop.close()
            tryCompare(pop, "visible", false)
        }

        // The settings form keeps to the right; the back arrow points right.
        function test_settings_form_and_back_arrow() {
            root.win.systemMenuClicked(0)
            tryCompare(root.win.stack, "depth", 2)
            tryCompare(root.win.stack, "busy", false)
            var page = root.win.stack.currentItem
            var flick = findChild(page, "settingFlick")
            var grid = flick.contentItem.children[0]
            verify(right(grid) > right(flick) - 40, "form ends at " + right(grid) + " of " + right(flick))
            var back = child("btnBack")
            var image = back.children[0]
            verify(image.mirror)
        }
    }
}
