import QtQuick 2.15
import QtTest 1.15
import "../support"
import "qrc:/Editor.js" as Editor

// The editor's rules without a page: typed geometry, preview ids, the split popup's
// height, and the border, background and play-mode texts read back from documents.
SorvaneTestCase {
    name: "EditorRules"

    function test_typedGeometry_data() {
        return [
            { tag: "X past the right edge", kind: "x", text: "100", size: 64, screen: 128, want: 64 },
            { tag: "X inside", kind: "x", text: "10", size: 64, screen: 128, want: 10 },
            { tag: "X of an area wider than the screen", kind: "x", text: "5", size: 200, screen: 128, want: 0 },
            { tag: "Y past the bottom", kind: "y", text: "30", size: 16, screen: 32, want: 16 },
            { tag: "W over the screen", kind: "w", text: "500", size: 0, screen: 128, want: 128 },
            { tag: "H over the screen", kind: "h", text: "33", size: 0, screen: 32, want: 32 },
            { tag: "spaces around", kind: "w", text: " 40 ", size: 0, screen: 128, want: 40 },
            { tag: "zero", kind: "x", text: "0", size: 64, screen: 128, want: 0 },
            { tag: "empty", kind: "x", text: "", size: 64, screen: 128, want: null },
            { tag: "negative", kind: "y", text: "-3", size: 16, screen: 32, want: null },
            { tag: "letters", kind: "w", text: "abc", size: 0, screen: 128, want: null },
            { tag: "number then letters", kind: "h", text: "12px", size: 0, screen: 32, want: null },
            { tag: "fraction", kind: "x", text: "1.5", size: 64, screen: 128, want: null },
            { tag: "plus sign", kind: "x", text: "+4", size: 64, screen: 128, want: null }
        ]
    }
    function test_typedGeometry(d) {
        compare(Editor.typedGeometry(d.kind, d.text, d.size, d.screen), d.want)
    }

    function test_areaOfId_data() {
        var sp = "-K)SP(V-"
        return [
            { tag: "shown program", id: "7" + sp + "2" + sp + "3" + sp + "0", want: 3 },
            { tag: "other screen", id: "8" + sp + "2" + sp + "3" + sp + "0", want: -1 },
            { tag: "other program", id: "7" + sp + "1" + sp + "3" + sp + "0", want: -1 },
            { tag: "slot past the last", id: "7" + sp + "2" + sp + "8" + sp + "0", want: -1 },
            { tag: "with a nonce", id: "7" + sp + "2" + sp + "3" + sp + "0" + sp + ")5", want: -1 },
            { tag: "not a number", id: "7" + sp + "2" + sp + "x" + sp + "0", want: -1 },
            { tag: "split id", id: "split-128-64-0-0,1-1-7", want: -1 }
        ]
    }
    function test_areaOfId(d) {
        compare(Editor.areaOfId(d.id, 7, 2), d.want)
    }

    function test_areaSource() {
        var src = Editor.areaSource("1-K)SP(V-0-K)SP(V-2-K)SP(V-0", 42)
        compare(src, "image://ledimage/1-K)SP(V-0-K)SP(V-2-K)SP(V-0-K)SP(V-)42")
    }

    function test_splitPopupHeight_data() {
        return [
            { tag: "nothing", count: 0, want: 0 },
            { tag: "1 row of 1", count: 1, want: 84 },
            { tag: "1 row", count: 2, want: 84 },
            { tag: "2 rows", count: 4, want: 158 },
            { tag: "3 rows", count: 5, want: 232 },
            { tag: "4 rows", count: 8, want: 306 },
            { tag: "5 rows, capped", count: 9, want: 316 },
            { tag: "6 rows, capped", count: 12, want: 316 }
        ]
    }
    function test_splitPopupHeight(d) {
        compare(Editor.splitPopupHeight(d.count), d.want)
    }

    function test_readLace_data() {
        var builtIn = ["01001004.bmp", "02002001.bmp"]
        return [
            { tag: "built-in", para: "lace-lace/02002001.bmp-3-5", want: { on: true, border: "lace/02002001.bmp", style: 3, speed: 5 } },
            { tag: "added", para: "lace-1-0-0", want: { on: true, border: "1", style: 0, speed: 0 } },
            { tag: "off", para: "0-0-0", want: { on: false, border: "", style: 0, speed: 2 } },
            { tag: "unknown built-in", para: "lace-lace/09009009.bmp-1-2", want: { on: false, border: "", style: 0, speed: 2 } },
            { tag: "added index the catalogue lacks", para: "lace-2-1-2", want: { on: false, border: "", style: 0, speed: 2 } },
            { tag: "style out of range", para: "lace-lace/01001004.bmp-4-2", want: { on: false, border: "", style: 0, speed: 2 } },
            { tag: "speed out of range", para: "lace-lace/01001004.bmp-1-10", want: { on: false, border: "", style: 0, speed: 2 } },
            { tag: "too few fields", para: "lace-lace/01001004.bmp-1", want: { on: false, border: "", style: 0, speed: 2 } },
            { tag: "not a border", para: "gif-1-0-0", want: { on: false, border: "", style: 0, speed: 2 } }
        ]
    }
    function test_readLace(d) {
        compare(Editor.parseLace(d.para, ["01001004.bmp", "02002001.bmp"], 2, 4, 10), d.want)
    }

    function test_writeLace() {
        compare(Editor.lacePara(false, "lace/01001004.bmp", 1, 2), "0-0-0")
        compare(Editor.lacePara(true, "lace/01001004.bmp", 1, 2), "lace-lace/01001004.bmp-1-2")
        compare(Editor.lacePara(true, "3", 0, 9), "lace-3-0-9")
    }

    function test_readBackground_data() {
        var off = { on: false, category: "", indexes: [], colours: [], units: 1, rows: 1, mode: 0 }
        return [
            { tag: "simple", para: "simple-0,3-red,lime-2-1", want: { on: true, category: "simple", indexes: [0, 3], colours: ["red", "lime"], units: 2, rows: 1, mode: 0 } },
            { tag: "simple, repeats over the room", para: "simple-1-blue-9-9", want: { on: true, category: "simple", indexes: [1], colours: ["blue"], units: 4, rows: 2, mode: 0 } },
            { tag: "colour", para: "color-1,4-0", want: { on: true, category: "color", indexes: [1, 4], colours: [], units: 1, rows: 1, mode: 0 } },
            { tag: "pictures", para: "gif-3,4-2", want: { on: true, category: "gif", indexes: [3, 4], colours: [], units: 1, rows: 1, mode: 2 } },
            { tag: "with a texture", para: "gif-3-1-K)H(V-2", want: { on: true, category: "gif", indexes: [3], colours: [], units: 1, rows: 1, mode: 1 } },
            { tag: "off", para: "0-0-0", want: off },
            { tag: "unknown category", para: "picture-1-0", want: off },
            { tag: "index the catalogue lacks", para: "gif-3,40-0", want: off },
            { tag: "scale mode 5", para: "gif-3-5", want: off },
            { tag: "simple with too few fields", para: "simple-0-red-2", want: off },
            { tag: "simple with an unknown colour", para: "simple-0-pink-2-1", want: off },
            { tag: "simple with no repeats", para: "simple-0-red-0-1", want: off },
            { tag: "colour not ending in 0", para: "color-1-2", want: off },
            { tag: "plain colour of a text area", para: "bkclr-#ff0000", want: off },
            { tag: "nothing", para: "", want: off }
        ]
    }
    function test_readBackground(d) {
        var counts = { simple: 30, color: 6, gif: 10 }
        compare(Editor.parseBK(d.para, ["simple", "color", "gif"], counts, 4, 2), d.want)
    }

    function test_writeBackground() {
        compare(Editor.bkPara(false, "gif", { indexes: [1], mode: 0 }), "0-0-0")
        compare(Editor.bkPara(true, "simple", { indexes: [0, 3], colours: ["red", "lime"], units: 2, rows: 1 }), "simple-0,3-red,lime-2-1")
        compare(Editor.bkPara(true, "color", { indexes: [1, 4] }), "color-1,4-0")
        compare(Editor.bkPara(true, "gif", { indexes: [3, 4], mode: 2 }), "gif-3,4-2")
        compare(Editor.bkPara(true, "gif", { indexes: [], mode: 2 }), "0-0-0")
    }

    function test_playMode() {
        compare(Editor.timerFields("2024-01-01|2024-12-31|08:00:00|20:00:00|1111100"),
                ["2024-01-01", "2024-12-31", "08:00:00", "20:00:00", "1111100"])
        compare(Editor.timerFields("2024-01-01|2024-12-31|08:00:00|20:00:00"), null)
        compare(Editor.timerFields(""), null)
        compare(Editor.weekWith("1111111", 6, false), "1111110")
        compare(Editor.weekWith("1111110", 0, false), "0111110")
        compare(Editor.weekWith("0000000", 3, true), "0001000")
        verify(Editor.lengthSendable("45"))
        verify(Editor.lengthSendable("12abc"))
        verify(!Editor.lengthSendable("abc"))
        verify(!Editor.lengthSendable(""))
        compare(Editor.numberParts("08:05:09", ":", 3, [0, 0, 0]), [8, 5, 9])
        compare(Editor.numberParts("", "-", 3, [2020, 1, 1]), [2020, 1, 1])
    }
}
