import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// Moving between areas on the editor page with the area buttons, as the operator does: the
// panel below is the chosen area's, and its lists show that area's values, also after a
// pick in the same panel for another area of the same type.
Item {
    id: scene
    width: 1000
    height: 900

    Component {
        id: pageComp
        ProEdition { anchors.fill: parent }
    }

    SorvaneTestCase {
        id: testCase
        name: "AreaSwitch"
        when: windowShown
        visible: true

        property var pageItem: null

        // A 256 x 64 full-colour screen in edition 2 whose program holds a caption in slot 0
        // and then one area of each type in types; the page made after them.
        function page(types) {
            ledManager.mainViewEdition = 2
            ledManager.colorType = 1
            ledManager.colorCount = 2
            ledManager.screenWidth = 256
            ledManager.screenHeight = 64
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            ledManager.programLacePara = "0-0-0"
            ledManager.clearRect()
            ledManager.setRectRect(0, 0, 64, 64)
            var picture = harness.makePicture("switch.png", 32, 32, "#00ff00")
            for (var i = 0; i < types.length; ++i) {
                verify(ledManager.addRect(types[i]), "area of type " + types[i])
                // a picture area shows its own panel values once it holds a picture
                if (types[i] === 1)
                    ledManager.resetImageRect(picture)
            }
            if (pageItem)
                pageItem.destroy()
            pageItem = createTemporaryObject(pageComp, scene)
            ledManager.setShowProgramIndex(ledManager.programIndex)
            waitForRendering(pageItem)
            return pageItem
        }
        function reveal(item) {
            var f = item.parent
            while (f && (f.contentY === undefined || f.contentItem === undefined || f.flicking === undefined))
                f = f.parent
            if (!f)
                return
            var y = item.mapToItem(f.contentItem, 0, 0).y
            if (y < f.contentY || y + item.height > f.contentY + f.height)
                f.contentY = Math.max(0, Math.min(y - 10, f.contentHeight - f.height))
            reveal(f)
        }
        function tap(item) {
            verify(item)
            verify(item.visible && item.enabled, item.objectName + " usable")
            reveal(item)
            waitForRendering(item)
            mouseClick(item)
        }
        function areaButton(slot) {
            tap(findChild(pageItem, "areaButton" + slot))
            var loader = findChild(pageItem, "typePanel")
            tryVerify(function() { return loader.item !== null && loader.status === Loader.Ready })
            return loader.item
        }
        function panelFile() { return String(findChild(pageItem, "typePanel").source).replace("qrc:/", "") }
        // The list inside a panel row (a PropertyItem's or the font chooser's).
        function box(panel, name) {
            var row = findChild(panel, name)
            verify(row, name)
            return findChild(row, "propertyBox") || findChild(row, "fontBox")
        }
        // Picks, by a click, an entry of the list's popup next to the shown one (one that
        // the popup has wholly in sight, as the operator would); returns its index.
        function pickNextTo(b, shown) {
            tap(b)
            tryCompare(b.popup, "opened", true)
            var list = b.popup.contentItem
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            var candidates = [shown - 1, shown + 1, shown - 2, shown + 2]
            for (var i = 0; i < candidates.length; ++i) {
                var index = candidates[i]
                var entry = index >= 0 && index < b.count ? list.itemAtIndex(index) : null
                if (!entry)
                    continue
                var top = entry.mapToItem(list, 0, 0).y
                if (top < 0 || top + entry.height > list.height)
                    continue
                waitForRendering(entry)
                mouseClick(entry)
                tryCompare(b.popup, "visible", false)
                return index
            }
            fail("no entry next to " + shown + " in sight")
        }

        // After a split the buttons change the panel to the chosen area's type, as the
        // canvas does; the page, the canvas and the manager agree on the current area.
        function test_buttonsChangeThePanel() {
            page([1, 2])
            var canvas = findChild(pageItem, "canvas")
            var want = { 0: "CaptionProperty.qml", 1: "ImageProperty.qml", 2: "DialProperty.qml" }
            var order = [1, 2, 0, 2, 1]
            for (var i = 0; i < order.length; ++i) {
                var slot = order[i]
                areaButton(slot)
                compare(ledManager.rectType, slot, "area " + slot)
                compare(panelFile(), want[slot], "area " + slot)
                compare(pageItem.curIdx, slot)
                verify(findChild(canvas, "area" + slot).current, "canvas on area " + slot)
                compare(findChild(pageItem, "pages").currentIndex, 1)
            }
        }

        // Two areas of one type: a pick in the panel for the first leaves the second's
        // value shown when the second is chosen, and the first's when it comes back.
        function test_listsFollowTheArea_data() {
            return [
                { tag: "caption effect", type: 0, list: "effect" },
                { tag: "caption font", type: 0, list: "font" },
                { tag: "caption size", type: 0, list: "fontSize" },
                { tag: "picture effect", type: 1, list: "effect" },
                { tag: "dial marks", type: 2, list: "style369" },
                { tag: "date format", type: 3, list: "dateFormat" },
                { tag: "timer kind", type: 5, list: "timerType" },
                { tag: "lunar size", type: 8, list: "fontSize" },
                { tag: "text speed", type: 6, list: "speed" },
                { tag: "sheet pause", type: 9, list: "pause" },
                { tag: "video speed", type: 4, list: "speed" }
            ]
        }
        function test_listsFollowTheArea(d) {
            page([d.type, d.type])
            var first = 1, second = 2
            var panel = areaButton(second)
            var b = box(panel, d.list)
            var other = b.currentIndex
            panel = areaButton(first)
            var choice = pickNextTo(box(panel, d.list), other)
            compare(box(panel, d.list).currentIndex, choice)

            panel = areaButton(second)
            compare(box(panel, d.list).currentIndex, other, "the second area's value")
            panel = areaButton(first)
            compare(box(panel, d.list).currentIndex, choice, "the first area's value")
        }
    }
}
