import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The preview canvas as the operator sees it: a 128 x 32 screen at twice the size, three
// areas the recording provider paints in a colour each, the program's border, dragging.
Item {
    id: scene
    width: 700
    height: 300

    Component {
        id: canvasComp
        AnalogScreen { width: 320; height: 120; scaleVal: 2 }
    }
    SignalSpy { id: clicked; signalName: "rectClicked" }
    SignalSpy { id: programClicks; signalName: "programClicked" }

    SorvaneTestCase {
        id: testCase
        name: "Canvas"
        when: windowShown
        visible: true

        readonly property var rects: [[2, 2, 40, 28], [42, 2, 40, 14], [42, 16, 50, 14]]

        function place(slot, r) {
            ledManager.setShowRectIndex(slot)
            ledManager.setRectRect(r[0], r[1], r[2], r[3])
        }
        // The shown program: three caption areas at known places, a border two pixels high.
        function fixture() {
            harness.setSolidAreaPreviews(true)
            ledManager.mainViewEdition = 2
            ledManager.screenWidth = 128
            ledManager.screenHeight = 32
            ledManager.clearRect()
            while (ledManager.rectCount < 3)
                verify(ledManager.addRect(0))
            ledManager.programLacePara = "lace-lace/02002001.bmp-0-2"
            compare(ledManager.laceHeight(ledManager.programLacePara), 2)
            var canvas = createTemporaryObject(canvasComp, scene)
            for (var i = 0; i < 3; ++i)
                place(i, rects[i])
            ledManager.setShowProgramIndex(ledManager.programIndex)   // the whole program again
            clicked.target = canvas
            programClicks.target = canvas
            clicked.clear()
            programClicks.clear()
            return canvas
        }
        function cleanup() {
            harness.setSolidAreaPreviews(false)
        }
        function screenOf(canvas) { return findChild(canvas, "canvasScreen") }
        function same(c, want) {
            return Math.abs(c.r - want.r) < 0.02 && Math.abs(c.g - want.g) < 0.02 && Math.abs(c.b - want.b) < 0.02
        }
        function isBlack(c) { return c.r < 0.02 && c.g < 0.02 && c.b < 0.02 }

        function test_pixels() {
            var canvas = fixture()
            var screen = screenOf(canvas)
            compare([screen.width, screen.height], [256, 64])
            var shot = harness.grab(screen)
            verify(shot)
            for (var k = 0; k < 3; ++k) {
                var r = rects[k]
                var c = shot.pixel((r[0] + r[2] / 2) * 2, (r[1] + r[3] / 2) * 2)
                verify(same(c, harness.areaColor(k)), "area " + k + " shows " + c)
            }
            // inside the border, where no area lies
            verify(isBlack(shot.pixel(110 * 2, 20 * 2)))
            verify(isBlack(shot.pixel(97 * 2, 2 * 2)))
            // the border: column 97 of the strip is lit in both its rows, so the top edge is
            // lit for laceHeight x 2 view pixels and dark below
            var lit = 0
            while (lit < 20 && !isBlack(shot.pixel(97 * 2, lit)))
                ++lit
            compare(lit, 4)
            // the left edge, turned: row 17 of the screen is lit in both border columns
            verify(!isBlack(shot.pixel(0, 17 * 2)) && !isBlack(shot.pixel(3, 17 * 2)))
        }

        function test_idsOfAreaPictures() {
            harness.clearRequestedImages()
            var canvas = fixture()
            var ids = harness.requestedImages().filter(function(id) { return id.indexOf("split-") !== 0 })
            verify(ids.length >= 3)
            var areas = {}
            for (var i = 0; i < ids.length; ++i) {
                var f = ids[i].split("-K)SP(V-")
                compare(f.length, 5, ids[i])
                compare(f[4].charAt(0), ")", ids[i])
                verify(/^\)[0-9]+$/.test(f[4]) && parseInt(f[4].substring(1), 10) <= 10000, ids[i])
                compare(parseInt(f[0], 10), ledManager.screenHandle(), ids[i])
                compare(parseInt(f[1], 10), ledManager.programIndex, ids[i])
                compare(f[3], "0", ids[i])
                areas[f[2]] = true
            }
            compare(Object.keys(areas).sort(), ["0", "1", "2"])
        }

        // A picture id of another screen or program never lands on an area.
        function test_staleIdsIgnored_data() {
            return [
                { tag: "other screen", screen: 1, program: 0 },
                { tag: "other program", screen: 0, program: 1 }
            ]
        }
        function test_staleIdsIgnored(d) {
            var canvas = fixture()
            var picture = findChild(findChild(canvas, "area1"), "areaPicture")
            var before = String(picture.source)
            verify(before.indexOf("image://ledimage/") === 0)
            var sp = "-K)SP(V-"
            var stale = (ledManager.screenHandle() + d.screen) + sp + (ledManager.programIndex + d.program) + sp + "1" + sp + "0"
            ledManager.refreshImage(stale)
            compare(String(picture.source), before)
            // the live id of that area does reload it
            ledManager.refreshImage(ledManager.screenHandle() + sp + ledManager.programIndex + sp + "1" + sp + "0")
            verify(String(picture.source) !== before)
        }

        function test_dragMovesWithinTheBorder_data() {
            return [
                { tag: "free", slot: 1, dx: 10, dy: 5, want: [52, 7] },
                { tag: "stopped by the bottom border", slot: 0, dx: 10, dy: 5, want: [12, 2] },
                { tag: "stopped by the left border", slot: 1, dx: -60, dy: 0, want: [2, 2] }
            ]
        }
        function test_dragMovesWithinTheBorder(d) {
            var canvas = fixture()
            var screen = screenOf(canvas)
            var r = rects[d.slot]
            var x = (r[0] + r[2] / 2) * 2, y = (r[1] + r[3] / 2) * 2
            mousePress(screen, x, y)
            mouseMove(screen, x + d.dx, y + d.dy)
            mouseMove(screen, x + d.dx * 2, y + d.dy * 2)
            mouseRelease(screen, x + d.dx * 2, y + d.dy * 2)
            compare(clicked.count, 1)
            compare(clicked.signalArguments[0][0], d.slot)
            compare([ledManager.rectPosLeft, ledManager.rectPosTop], d.want)
            compare([ledManager.rectWidth, ledManager.rectHeight], [r[2], r[3]])
            var item = findChild(canvas, "area" + d.slot)
            compare([item.x, item.y], [d.want[0] * 2, d.want[1] * 2])
        }

        function test_clicks() {
            var canvas = fixture()
            var screen = screenOf(canvas)
            mouseClick(screen, (42 + 20) * 2, (16 + 7) * 2)
            compare(clicked.count, 1)
            compare(clicked.signalArguments[0][0], 2)
            compare(ledManager.rectPosLeft, 42)
            compare(ledManager.rectPosTop, 16)
            verify(findChild(canvas, "area2").current)
            mouseClick(screen, 110 * 2, 20 * 2)
            compare(programClicks.count, 1)
        }

        // An area reaching past the screen (read from a hand-made document) shows its
        // picture, what the screen shows of it, over that part only, at the canvas's scale.
        function test_pictureCoversWhatTheScreenShows_data() {
            return [
                { tag: "inside the screen", x: 4, y: 2, w: 100, h: 20, want: [200, 40] },
                { tag: "past the corner", x: 100, y: 16, w: 20000, h: 20000, want: [56, 32] },
                { tag: "wholly beyond", x: 140, y: 0, w: 64, h: 32, want: [0, 64] }
            ]
        }
        function test_pictureCoversWhatTheScreenShows(d) {
            var canvas = fixture()
            var area = findChild(canvas, "area1")
            area.x = d.x * 2
            area.y = d.y * 2
            area.width = d.w * 2
            area.height = d.h * 2
            var picture = findChild(area, "areaPicture")
            compare([picture.x, picture.y, picture.width, picture.height], [0, 0, d.want[0], d.want[1]])
        }

        function test_zoomAndDelete() {
            var canvas = fixture()
            canvas.zoom(1)
            compare(canvas.scaleVal, 3)
            compare(findChild(canvas, "area1").x, 42 * 3)
            canvas.zoom(0)
            compare(canvas.scaleVal, 1)
            canvas.zoom(-1)
            compare(canvas.scaleVal, 1)
            deleted.target = canvas
            deleted.clear()
            canvas.delRect(1)
            compare(deleted.count, 1)
            verify(!findChild(canvas, "area1").visible)
            canvas.delRect(1)
            compare(deleted.count, 1)
        }
    }
    SignalSpy { id: deleted; signalName: "rectDeleted" }
}
