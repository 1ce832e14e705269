import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The editor page from 800 × 600 to 1920 × 1080: the tool bar keeps its four geometry
// fields together, every row of the property panel can be scrolled into the window, and
// the simple edition's rotation list keeps a sensible width.
SorvaneTestCase {
    id: test
    name: "Sizes"
    when: windowShown

    property var win: null
    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        if (ledManager.rectCount === 0)
            verify(ledManager.addRect(0, -1))
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() { win.destroy() }
    function child(name) {
        var c = findChild(win.contentItem, name)
        verify(c, name)
        return c
    }
    function flickOf(item) {
        for (var p = item.parent; p; p = p.parent)
            if (p.contentHeight !== undefined && p.contentY !== undefined)
                return p
        return null
    }
    function sceneY(item) { return item.mapToItem(null, 0, 0).y }

    function test_sizes_data() {
        return [
            { tag: "800 x 600 simple", w: 800, h: 600, edition: 1 },
            { tag: "800 x 600", w: 800, h: 600, edition: 2 },
            { tag: "1024 x 768", w: 1024, h: 768, edition: 2 },
            { tag: "1920 x 1080 simple", w: 1920, h: 1080, edition: 1 },
            { tag: "1920 x 1080", w: 1920, h: 1080, edition: 2 }
        ]
    }
    function test_sizes(d) {
        ledManager.mainViewEdition = d.edition
        win.width = d.w
        win.height = d.h
        wait(300)
        waitForRendering(win.contentItem)
        if (d.edition === 2) {
            // the four fields wrap as one group, never the H field alone
            compare(Math.round(sceneY(child("field_h"))), Math.round(sceneY(child("field_x"))))
            if (d.w >= 1024)
                compare(Math.round(sceneY(child("field_x"))), Math.round(sceneY(child("tool_zoomActual"))))
        }
        // the last row of the panel scrolls fully into the window
        var last = d.edition === 1 ? child("simpleRotate") : child("areaLace")
        var flick = flickOf(last)
        verify(flick, "the panel scrolls")
        verify(sceneY(flick) + flick.height <= d.h + 1, "the panel ends inside the window")
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        waitForRendering(win.contentItem)
        verify(sceneY(last) + last.height <= sceneY(flick) + flick.height + 1,
               "last row ends at " + (sceneY(last) + last.height) + ", panel at " + (sceneY(flick) + flick.height))
        if (d.edition === 1)
            verify(child("simpleRotate").width <= 480)
        flick.contentY = 0
    }
}
