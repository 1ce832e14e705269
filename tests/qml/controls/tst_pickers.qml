import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/Pickers.js" as P

SorvaneTestCase {
    name: "PickersRules"

    function test_monthStepping_data() {
        return [
            { tag: "back from January", y: 2020, m: 1, d: -1, ey: 2019, em: 12 },
            { tag: "on from December", y: 2019, m: 12, d: 1, ey: 2020, em: 1 },
            { tag: "mid year", y: 2021, m: 6, d: 1, ey: 2021, em: 7 },
            { tag: "before the first year", y: 1970, m: 1, d: -1, ey: 1970, em: 1 },
            { tag: "after the last year", y: 2099, m: 12, d: 1, ey: 2099, em: 12 }
        ]
    }
    function test_monthStepping(data) {
        var r = P.stepMonth(data.y, data.m, data.d)
        compare(r.year, data.ey)
        compare(r.month, data.em)
    }

    function test_dayLimits_data() {
        return [
            { tag: "31 April", y: 2020, m: 4, d: 31, e: 30, text: "2020-04-30" },
            { tag: "30 February leap", y: 2020, m: 2, d: 30, e: 29, text: "2020-02-29" },
            { tag: "29 February", y: 2019, m: 2, d: 29, e: 28, text: "2019-02-28" },
            { tag: "1900 is not leap", y: 1900, m: 2, d: 29, e: 28, text: "1900-02-28" },
            { tag: "2000 is leap", y: 2000, m: 2, d: 29, e: 29, text: "2000-02-29" },
            { tag: "31 December", y: 2099, m: 12, d: 31, e: 31, text: "2099-12-31" },
            { tag: "padded", y: 2020, m: 3, d: 5, e: 5, text: "2020-03-05" }
        ]
    }
    function test_dayLimits(data) {
        compare(P.clampDay(data.y, data.m, data.d), data.e)
        compare(P.dateText(data.y, data.m, data.d), data.text)
    }

    function test_timeText_data() {
        return [
            { tag: "without seconds", h: 7, m: 5, s: 0, sec: false, e: "07:05" },
            { tag: "with seconds", h: 7, m: 5, s: 0, sec: true, e: "07:05:00" },
            { tag: "late", h: 23, m: 59, s: 59, sec: true, e: "23:59:59" }
        ]
    }
    function test_timeText(data) {
        compare(P.timeText(data.h, data.m, data.s, data.sec), data.e)
    }

    function test_messageWidth_data() {
        return [
            { tag: "short text", t: 120, p: 1200, e: 300 },
            { tag: "fits", t: 500, p: 1200, e: 500 },
            { tag: "long text", t: 2000, p: 1200, e: 800 },
            { tag: "no window width", t: 2000, p: 0, e: 300 }
        ]
    }
    function test_messageWidth(data) {
        compare(P.messageWidth(data.t, data.p), data.e)
    }

    // region 0..200 x 0..100, minimum 32 x 32
    function test_resize_data() {
        var g = { x: 50, y: 20, width: 100, height: 60 }
        return [
            { tag: "top left in", h: "topLeft", g: g, dx: -10, dy: -5, e: [40, 15, 110, 65] },
            { tag: "top left beyond region", h: "topLeft", g: g, dx: -80, dy: -50, e: [0, 0, 150, 80] },
            { tag: "top left below minimum", h: "topLeft", g: g, dx: 90, dy: 50, e: [118, 48, 32, 32] },
            { tag: "bottom right beyond region", h: "bottomRight", g: g, dx: 300, dy: 300, e: [50, 20, 150, 80] },
            { tag: "bottom right below minimum", h: "bottomRight", g: g, dx: -300, dy: -300, e: [50, 20, 32, 32] },
            { tag: "top handle", h: "top", g: g, dx: 40, dy: -30, e: [50, 0, 100, 80] },
            { tag: "bottom handle below minimum", h: "bottom", g: g, dx: 0, dy: -100, e: [50, 20, 100, 32] },
            { tag: "bottom handle beyond", h: "bottom", g: g, dx: 0, dy: 100, e: [50, 20, 100, 80] }
        ]
    }
    function test_resize(data) {
        var r = P.resizeBy(data.g, data.h, data.dx, data.dy, 32, 32, { left: 0, top: 0, right: 200, bottom: 100 })
        compare([r.x, r.y, r.width, r.height], data.e)
    }

    function test_move_data() {
        var g = { x: 50, y: 20, width: 100, height: 60 }
        var region = { left: 0, top: 0, right: 200, bottom: 100 }
        var tiny = { left: 10, top: 5, right: 30, bottom: 20 }
        return [
            { tag: "inside", r: region, g: g, dx: 10, dy: 5, e: [60, 25, 100, 60] },
            { tag: "past the right", r: region, g: g, dx: 500, dy: 500, e: [100, 40, 100, 60] },
            { tag: "past the left", r: region, g: g, dx: -500, dy: -500, e: [0, 0, 100, 60] },
            { tag: "region smaller than the minimum", r: tiny, g: { x: 0, y: 0, width: 20, height: 10 },
              dx: 3, dy: 3, e: [10, 5, 32, 32] }
        ]
    }
    function test_move(data) {
        var r = P.moveBy(data.g, data.dx, data.dy, 32, 32, data.r)
        compare([r.x, r.y, r.width, r.height], data.e)
    }

    function test_cropMapping_data() {
        return [
            { tag: "twice the size", iw: 400, ih: 200, vw: 800, vh: 500, pw: 800, ph: 400,
              rc: { x: 0, y: 50, width: 400, height: 400 }, e: "0-0-200-200" },
            { tag: "offset in a wider view", iw: 400, ih: 200, vw: 1000, vh: 300, pw: 400, ph: 200,
              rc: { x: 350, y: 100, width: 100, height: 50 }, e: "50-50-100-50" },
            { tag: "half the size, rounded", iw: 1001, ih: 500, vw: 500, vh: 350, pw: 500, ph: 250,
              rc: { x: 0, y: 50, width: 333, height: 100 }, e: "0-0-667-200" }
        ]
    }
    function test_cropMapping(data) {
        var l = P.drawnLayout(data.vw, data.vh, data.pw, data.ph)
        compare(l.hDraw, data.pw)
        compare(P.cropText(data.rc, data.iw, data.ih, l), data.e)
    }

    function test_cropNothingDrawn() {
        compare(P.drawnLayout(800, 600, 0, 0), null)
        compare(P.cropText({ x: 0, y: 0, width: 10, height: 10 }, 400, 200, null), "")
        compare(P.cropText({ x: 0, y: 0, width: 10, height: 10 }, 400, 200,
                           { hLeft: 0, vLeft: 0, hDraw: 0, vDraw: 0 }), "")
    }

    function test_cropFrameLimits() {
        var l = { hLeft: 100, vLeft: 50, hDraw: 400, vDraw: 200 }
        var rc = { x: 150, y: 100, width: 100, height: 100 }
        var m = P.moveCrop(rc, 1000, -1000, l)
        compare([m.x, m.y], [400, 50])
        var c = P.dragCropCorner(rc, 0, 500, 500, l, 32)
        compare([c.x, c.y, c.width, c.height], [218, 168, 32, 32])
        c = P.dragCropCorner(rc, 3, 1000, 1000, l, 32)
        compare([c.x, c.y, c.width, c.height], [150, 100, 350, 150])
        c = P.dragCropCorner(rc, 1, -1000, -1000, l, 32)
        compare([c.x, c.y, c.width, c.height], [150, 50, 32, 150])
        c = P.dragCropCorner(rc, 2, -1000, -1000, l, 32)
        compare([c.x, c.y, c.width, c.height], [100, 100, 150, 32])
    }

    function test_colors() {
        compare(P.colorName(10, 20, 30), "#0a141e")
        compare(P.textureIndex("JBZ12"), 12)
        compare(P.textureIndex("#ff0000"), -1)
        compare(P.visibleColors(["a", "b", "c"], false, 2), ["a", "b"])
        compare(P.visibleColors(["a", "b", "c"], true, 2), ["a", "b", "c"])
        compare(P.imageUrl("/tmp/a.png"), "file:///tmp/a.png")
        compare(P.imageUrl("file:///tmp/a.png"), "file:///tmp/a.png")
    }
}
