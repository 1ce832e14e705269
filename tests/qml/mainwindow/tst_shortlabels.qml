import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The caption panel's short buttons (Add, Edit, Delete) draw their labels at a readable
// size in every script: measured on the picture of the window, their letters stand at least
// 8 pixels high.
SorvaneTestCase {
    id: test
    name: "ShortLabels"

    property var win: null

    function initTestCase() {
        win = Qt.createComponent("qrc:/MainInterface.qml").createObject(null)
        verify(win)
        win.width = 1024
        win.height = 768
        ledManager.mainViewEdition = 2
        if (ledManager.rectCount === 0)
            ledManager.addRect(0, -1)
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() {
        ledManager.languageIndex = 2
        win.destroy()
    }

    // How high the label's letters stand in the picture of the button: the rows where the
    // label draws densely (at least a third of its densest row), marks above and below the
    // letters left out.
    function letterHeight(button) {
        var image = harness.grab(button)
        var face = image.pixel(2, 2)
        var counts = []
        var most = 0
        for (var y = 2; y < image.height - 2; ++y) {
            var n = 0
            for (var x = 2; x < image.width - 2; ++x) {
                var p = image.pixel(x, y)
                if (Math.abs(p.r - face.r) + Math.abs(p.g - face.g) + Math.abs(p.b - face.b) > 0.6)
                    ++n
            }
            counts.push(n)
            most = Math.max(most, n)
        }
        var dense = 0
        for (var i = 0; i < counts.length; ++i)
            if (most > 0 && counts[i] * 3 >= most)
                ++dense
        return dense
    }

    function test_short_buttons_readable_data() {
        return [
            { tag: "Tibetan", language: 9 },
            { tag: "Simplified Chinese", language: 12 }
        ]
    }
    function test_short_buttons_readable(d) {
        ledManager.languageIndex = d.language
        ledManager.setShowRectIndex(0)
        win.stack.currentItem.selectArea(0)
        var panel = null
        tryVerify(function () {
            var holder = findChild(win.contentItem, "typePanel")
            panel = holder ? holder.item : null
            return panel !== null && findChild(panel, "addText") !== null
        })
        var names = ["addText", "editText", "deleteText"]
        var small = []
        for (var i = 0; i < names.length; ++i) {
            var b = findChild(panel, names[i])
            b.enabled = true
            waitForRendering(b)
            var rows = letterHeight(b)
            if (rows < 8)
                small.push(names[i] + " " + rows + " px")
        }
        compare(small.join(", "), "", "labels whose letters stand under 8 pixels")
    }
}
