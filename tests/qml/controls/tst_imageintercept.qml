import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

Item {
    id: scene
    width: 1000
    height: 800

    Item {
        id: view
        width: 800
        height: 500
        KAVImageIntercept { id: crop }
    }
    SignalSpy { id: spy; target: crop; signalName: "ok" }

    SorvaneTestCase {
        name: "KAVImageIntercept"
        when: windowShown

        function picture(name) { return Qt.resolvedUrl("../../data/crop/" + name) }
        function load(name, w, h, c) {
            view.width = w
            view.height = h
            crop.cLeft = c[0]; crop.cTop = c[1]; crop.cWidth = c[2]; crop.cHeight = c[3]
            crop.imgPath = picture(name)
            tryCompare(crop, "bLoadSuccess", true)
            tryVerify(function () { return crop.hDraw > 0 && crop.vDraw > 0 })
        }
        function frame() { return findChild(crop, "cropFrame") }
        function init() {
            spy.clear()
        }
        function cleanup() {
            crop.imgPath = ""
        }

        function test_defaults() {
            var host = createTemporaryQmlObject("import QtQuick 2.15; Item { width: 300; height: 200 }", scene)
            var fresh = createTemporaryObject(Qt.createComponent("qrc:/KAVImageIntercept.qml"), host)
            compare(fresh.imgPath, "")
            compare([fresh.cLeft, fresh.cTop, fresh.cWidth, fresh.cHeight], [-1, -1, -1, -1])
            compare(fresh.bLoadSuccess, false)
            compare([fresh.hLeft, fresh.vLeft, fresh.hDraw, fresh.vDraw], [0, 0, 0, 0])
            compare([fresh.width, fresh.height], [300, 200])
            compare(findChild(fresh, "cropOk").enabled, false)
            verify(!findChild(fresh, "cropFrame").visible)
        }

        function test_nothingLoadedNothingReported() {
            crop.imgPath = ""
            tryCompare(crop, "bLoadSuccess", false)
            var ok = findChild(crop, "cropOk")
            compare(ok.enabled, false)
            mouseClick(ok)
            compare(spy.count, 0)
        }

        function test_drawnLayout() {
            // a 400 x 200 picture drawn at 800 x 400
            load("400x200.png", 800, 500, [100, 50, 200, 100])
            compare([crop.hLeft, crop.vLeft, crop.hDraw, crop.vDraw], [0, 50, 800, 400])
            compare([frame().x, frame().y, frame().width, frame().height], [200, 150, 400, 200])
            compare(findChild(crop, "cropSize").text, "200*100")
            frame().x = 0
            mouseClick(findChild(crop, "cropOk"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], "0-50-200-100")
            compare(crop.imgPath, "")
            compare([crop.cLeft, crop.cTop, crop.cWidth, crop.cHeight], [-1, -1, -1, -1])
        }

        // The crop frame by the keys: a stop whose frame shows; the arrows move it the way they
        // point (right to left too: the picture is not mirrored), with Shift they move its lower
        // right corner, with Ctrl ten pixels a step; it stays on the picture and keeps its least size.
        function test_frame_by_keys_data() {
            return [ { tag: "left to right", mirrored: false }, { tag: "right to left", mirrored: true } ]
        }
        function test_frame_by_keys(d) {
            view.LayoutMirroring.enabled = d.mirrored
            view.LayoutMirroring.childrenInherit = d.mirrored
            // a 400 x 200 picture drawn at 800 x 400: the frame from 200, 150, 400 x 200
            load("400x200.png", 800, 500, [100, 50, 200, 100])
            var f = frame()
            f.forceActiveFocus(Qt.TabFocusReason)
            verify(findChild(crop, "cropFocusRing").visible, "the frame shows the keys")
            function at() { return [f.x, f.y, f.width, f.height] }
            keyClick(Qt.Key_Left)
            compare(at(), [199, 150, 400, 200], "Left")
            keyClick(Qt.Key_Right, Qt.ControlModifier)
            compare(at(), [209, 150, 400, 200], "Ctrl+Right")
            keyClick(Qt.Key_Down)
            compare(at(), [209, 151, 400, 200], "Down")
            keyClick(Qt.Key_Up, Qt.ShiftModifier)
            compare(at(), [209, 151, 400, 199], "Shift+Up")
            keyClick(Qt.Key_Left, Qt.ShiftModifier | Qt.ControlModifier)
            compare(at(), [209, 151, 390, 199], "Shift+Ctrl+Left")
            // the picture's edges and the least size hold
            for (var n = 0; n < 30; ++n)
                keyClick(Qt.Key_Right, Qt.ControlModifier)
            compare(f.x + f.width, 800, "at the picture's right edge")
            for (n = 0; n < 60; ++n)
                keyClick(Qt.Key_Up, Qt.ShiftModifier | Qt.ControlModifier)
            compare(f.height, Theme.handleSize, "no lower than the least size")
            view.LayoutMirroring.enabled = false
            view.LayoutMirroring.childrenInherit = false
        }

        function test_resetThenOk_data() {
            return [
                { tag: "wide picture, wide view", img: "400x200.png", w: 800, h: 500, c: [10, 20, 300, 150] },
                { tag: "wide picture, tall view", img: "400x200.png", w: 300, h: 700, c: [0, 0, 400, 200] },
                { tag: "tall picture", img: "300x600.png", w: 900, h: 600, c: [33, 71, 167, 333] },
                { tag: "long picture, shrunk", img: "1000x250.png", w: 640, h: 400, c: [123, 45, 456, 150] },
                { tag: "odd view size", img: "1000x250.png", w: 777, h: 333, c: [1, 1, 997, 247] }
            ]
        }
        function test_resetThenOk(data) {
            load(data.img, data.w, data.h, data.c)
            crop.reset()
            mouseClick(findChild(crop, "cropOk"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], data.c.join("-"))
        }

        function test_close() {
            load("400x200.png", 800, 500, [0, 0, 400, 200])
            mouseClick(findChild(crop, "cropClose"))
            compare(spy.signalArguments[0][0], "")
            compare(crop.imgPath, "")
            compare(crop.cWidth, -1)
        }

        function test_wholeImageButtons_data() {
            return [
                { tag: "full height", button: "cropFullHeight", e: "100-0-100-200" },
                { tag: "full width", button: "cropFullWidth", e: "0-50-400-50" },
                { tag: "whole picture", button: "cropWhole", e: "0-0-400-200" }
            ]
        }
        function test_wholeImageButtons(data) {
            load("400x200.png", 800, 500, [100, 50, 100, 50])
            crop.reset()
            mouseClick(findChild(crop, data.button))
            mouseClick(findChild(crop, "cropOk"))
            compare(spy.signalArguments[0][0], data.e)
        }

        function test_dragStaysOnThePicture() {
            load("400x200.png", 800, 500, [100, 50, 100, 50])
            var f = frame()
            var p = f.mapToItem(scene, f.width / 2, f.height / 2)
            mousePress(scene, p.x, p.y)
            mouseMove(scene, p.x + 300, p.y + 300)
            mouseMove(scene, p.x + 900, p.y + 900)
            mouseRelease(scene, p.x + 900, p.y + 900)
            // the bottom right corner shrinks the frame, never below 32 view pixels
            var corner = findChild(crop, "cropCorner3")
            var c = corner.mapToItem(scene, corner.width / 2, corner.height / 2)
            mousePress(scene, c.x, c.y)
            mouseMove(scene, c.x - 300, c.y - 300)
            mouseMove(scene, c.x - 600, c.y - 600)
            mouseRelease(scene, c.x - 600, c.y - 600)
            compare([f.width, f.height], [32, 32])
            mouseClick(findChild(crop, "cropOk"))
            compare(spy.signalArguments[0][0], "300-150-16-16")
        }
    }
}
