import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

Item {
    id: scene
    width: 600
    height: 500

    Rectangle {
        id: box
        x: 100; y: 100; width: 120; height: 80
        color: "lightblue"
        KAVResizeBorder {
            id: border
            showHandle: true
            minWidth: 40
            minHeight: 30
            regionLeft: 20
            regionTop: 20
            regionRight: 520
            regionBottom: 420
        }
    }
    SignalSpy { id: sizeSpy; target: border; signalName: "sizeChanged" }

    Item {
        x: 0; y: 0; width: 100; height: 100
        KAVDragRect { id: handle; x: 34; y: 34 }
    }
    SignalSpy { id: posSpy; target: handle; signalName: "posChanged" }
    SignalSpy { id: finishedSpy; target: handle; signalName: "finished" }

    SorvaneTestCase {
        name: "KAVResizeBorder"
        when: windowShown

        function place(x, y, w, h) { box.x = x; box.y = y; box.width = w; box.height = h }
        function init() {
            border.resizeType = 0
            border.regionLeft = 20; border.regionTop = 20; border.regionRight = 520; border.regionBottom = 420
            place(100, 100, 120, 80)
            sizeSpy.clear()
        }
        // the point of the scene under a handle's centre
        function handlePoint(name) {
            var h = findChild(border, name)
            verify(h.visible, name)
            return h.mapToItem(scene, h.width / 2, h.height / 2)
        }
        function drag(from, dx, dy) {
            mousePress(scene, from.x, from.y)
            mouseMove(scene, from.x + dx / 2, from.y + dy / 2)
            mouseMove(scene, from.x + dx, from.y + dy)
            mouseRelease(scene, from.x + dx, from.y + dy)
        }
        function checkInvariants(tag) {
            verify(box.width >= border.minWidth, tag + " width " + box.width)
            verify(box.height >= border.minHeight, tag + " height " + box.height)
            verify(box.x >= border.regionLeft && box.y >= border.regionTop, tag + " top left " + box.x + "," + box.y)
            var narrow = border.regionRight - border.regionLeft < border.minWidth
            var low = border.regionBottom - border.regionTop < border.minHeight
            if (narrow)
                compare(box.x, border.regionLeft, tag)
            else
                verify(box.x + box.width <= border.regionRight, tag + " right " + (box.x + box.width))
            if (low)
                compare(box.y, border.regionTop, tag)
            else
                verify(box.y + box.height <= border.regionBottom, tag + " bottom " + (box.y + box.height))
        }

        function test_defaults() {
            var host = createTemporaryQmlObject("import QtQuick 2.15; Item { width: 50; height: 50 }", scene)
            var fresh = createTemporaryObject(Qt.createComponent("qrc:/KAVResizeBorder.qml"), host)
            compare(fresh.control, host)
            compare([fresh.resizeType, fresh.minWidth, fresh.minHeight], [0, 32, 32])
            compare([fresh.regionLeft, fresh.regionTop, fresh.regionRight, fresh.regionBottom], [-16, -16, 0, 0])
            compare([fresh.showHandle, fresh.interactive], [false, true])
            compare([fresh.width, fresh.height], [50, 50])
            var corner = findChild(fresh, "handleTopLeft")
            verify(corner === null || !corner.visible, "no handle shows")
            var drag = createTemporaryObject(Qt.createComponent("qrc:/KAVDragRect.qml"), scene)
            compare([drag.width, drag.height, drag.showPoint, drag.posType], [32, 32, true, Qt.ArrowCursor])
        }

        // The handles of an area that was never current are not made (a page holds eight
        // areas, most never current); once shown they stay, hidden while not current.
        function test_handlesMadeWhenFirstShown() {
            var host = createTemporaryQmlObject("import QtQuick 2.15; Item { width: 50; height: 50 }", scene)
            var fresh = createTemporaryObject(Qt.createComponent("qrc:/KAVResizeBorder.qml"), host)
            compare(findChild(fresh, "handleTopLeft"), null)
            fresh.showHandle = true
            var corner = findChild(fresh, "handleTopLeft")
            verify(corner !== null && corner.visible)
            fresh.showHandle = false
            compare(findChild(fresh, "handleTopLeft"), corner)
            verify(!corner.visible)
        }

        function test_settingFromCodeIsSilent() {
            place(30, 40, 200, 100)
            border.minWidth = 50
            compare(sizeSpy.count, 0)
            border.minWidth = 40
        }

        function test_handles_data() {
            return [
                { tag: "top left shrinks", type: 0, h: "handleTopLeft", dx: 30, dy: 20, e: [130, 120, 90, 60] },
                { tag: "top left never below the minimum", type: 0, h: "handleTopLeft", dx: 300, dy: 300, e: [180, 150, 40, 30] },
                { tag: "top left stops at the region", type: 0, h: "handleTopLeft", dx: -300, dy: -300, e: [20, 20, 200, 160] },
                { tag: "bottom right never below the minimum", type: 0, h: "handleBottomRight", dx: -300, dy: -300, e: [100, 100, 40, 30] },
                { tag: "bottom right stops at the region", type: 0, h: "handleBottomRight", dx: 600, dy: 600, e: [100, 100, 420, 320] },
                { tag: "top edge", type: 1, h: "handleTop", dx: 50, dy: 200, e: [100, 150, 120, 30] },
                { tag: "bottom edge", type: 1, h: "handleBottom", dx: 50, dy: -200, e: [100, 100, 120, 30] }
            ]
        }
        function test_handles(data) {
            border.resizeType = data.type
            drag(handlePoint(data.h), data.dx, data.dy)
            compare([box.x, box.y, box.width, box.height], data.e)
            compare(sizeSpy.count, 1)
        }

        function test_moveEmitsNoSizeChange() {
            drag({ x: 160, y: 140 }, 1000, -1000)
            compare([box.x, box.y, box.width, box.height], [400, 20, 120, 80])
            compare(sizeSpy.count, 0)
        }

        function test_notInteractive() {
            border.interactive = false
            drag({ x: 160, y: 140 }, 50, 50)
            compare([box.x, box.y], [100, 100])
            verify(!findChild(border, "handleBottomRight").visible)
            border.interactive = true
        }

        function test_regionSmallerThanTheMinimum() {
            border.regionLeft = 200; border.regionTop = 150; border.regionRight = 220; border.regionBottom = 160
            drag({ x: 160, y: 140 }, 10, 10)
            compare([box.x, box.y], [200, 150])
            drag(handlePoint("handleBottomRight"), -200, -200)
            compare([box.x, box.y, box.width, box.height], [200, 150, 40, 30])
            drag(handlePoint("handleTopLeft"), 50, 50)
            compare([box.x, box.y, box.width, box.height], [200, 150, 40, 30])
        }

        // a thousand drags of every kind, seeded, against the invariants
        function test_randomDrags_data() {
            return [
                { tag: "corners", type: 0, seed: 17, region: [20, 20, 520, 420] },
                { tag: "edges", type: 1, seed: 29, region: [20, 20, 520, 420] },
                { tag: "tight region", type: 0, seed: 41, region: [150, 120, 260, 200] }
            ]
        }
        function test_randomDrags(data) {
            var seed = data.seed
            function rnd(n) {
                seed = (seed * 1103515245 + 12345) % 2147483648
                return Math.floor(seed / 2147483648 * n)
            }
            border.resizeType = data.type
            border.regionLeft = data.region[0]; border.regionTop = data.region[1]
            border.regionRight = data.region[2]; border.regionBottom = data.region[3]
            place(data.region[0], data.region[1], 60, 50)
            var handles = data.type === 0 ? ["handleTopLeft", "handleBottomRight"] : ["handleTop", "handleBottom"]
            var count = data.tag === "tight region" ? 200 : 400
            for (var i = 0; i < count; ++i) {
                var what = rnd(3)
                var dx = rnd(401) - 200, dy = rnd(401) - 200
                if (what < 2) {
                    drag(handlePoint(handles[what]), dx, dy)
                } else {
                    drag(box.mapToItem(scene, box.width / 2, box.height / 2), dx, dy)
                }
                checkInvariants(data.tag + " drag " + i)
            }
        }

        function test_dragRect() {
            posSpy.clear(); finishedSpy.clear()
            mousePress(handle, 16, 16)
            mouseMove(handle, 20, 10)
            mouseMove(handle, 30, 40)
            mouseRelease(handle, 30, 40)
            compare(posSpy.count, 2)
            compare([posSpy.signalArguments[0][0], posSpy.signalArguments[0][1]], [4, -6])
            compare([posSpy.signalArguments[1][0], posSpy.signalArguments[1][1]], [14, 24])
            compare(finishedSpy.count, 1)
        }
    }
}
