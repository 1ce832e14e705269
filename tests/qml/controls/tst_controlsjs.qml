import QtQuick 2.15
import QtTest 1.2
import "../support"
import "qrc:/Controls.js" as Controls

// The rules behind the input, list and menu controls.
SorvaneTestCase {
    name: "ControlsRules"

    function test_passwordChar_data() {
        return [
            { tag: "lower", ch: "a", ok: true }, { tag: "upper", ch: "Z", ok: true },
            { tag: "digit", ch: "7", ok: true }, { tag: "underscore", ch: "_", ok: true },
            { tag: "hyphen", ch: "-", ok: true }, { tag: "full stop", ch: ".", ok: true },
            { tag: "at", ch: "@", ok: true }, { tag: "backslash", ch: "\\", ok: true },
            { tag: "double quote", ch: "\"", ok: true }, { tag: "middle dot", ch: "\u00b7", ok: true },
            { tag: "grave", ch: "`", ok: true }, { tag: "bar", ch: "|", ok: true },
            { tag: "caret", ch: "^", ok: true }, { tag: "brackets", ch: "]", ok: true },
            { tag: "space", ch: " ", ok: false }, { tag: "tab", ch: "\t", ok: false },
            { tag: "euro", ch: "\u20ac", ok: false }, { tag: "umlaut", ch: "\u00e4", ok: false },
            { tag: "han", ch: "\u5bc6", ok: false }, { tag: "fullwidth a", ch: "\uff41", ok: false },
            { tag: "two characters", ch: "ab", ok: false }, { tag: "empty", ch: "", ok: false }
        ]
    }
    function test_passwordChar(d) {
        compare(Controls.passwordCharAllowed(d.ch), d.ok)
    }

    // Letters, digits and exactly 33 marks.
    function test_passwordSetSize() {
        var marks = 0
        for (var c = 32; c < 0x3000; ++c) {
            var ch = String.fromCharCode(c)
            if (Controls.passwordCharAllowed(ch) && !/[A-Za-z0-9]/.test(ch))
                ++marks
        }
        compare(marks, 33)
    }

    function test_passwordText_data() {
        return [
            { tag: "empty", text: "", accepts: true, complete: false },
            { tag: "7 characters", text: "abc1234", accepts: true, complete: false },
            { tag: "8 characters", text: "abc12345", accepts: true, complete: true },
            { tag: "12 characters", text: "ab!#$%^&*()+", accepts: true, complete: true },
            { tag: "13 characters", text: "abcdefghijklm", accepts: false, complete: false },
            { tag: "a space inside", text: "abcd efgh", accepts: false, complete: false },
            { tag: "marks only", text: "{}[]/,'<>~?:", accepts: true, complete: true }
        ]
    }
    function test_passwordText(d) {
        compare(Controls.passwordAccepts(d.text), d.accepts)
        compare(Controls.passwordComplete(d.text), d.complete)
        // the validator's pattern says the same about complete texts
        compare(Controls.passwordPattern().test(d.text), d.complete)
    }

    // Entries 100 and 40 wide, caption 50 wide, margin 5.
    function test_propertyItemWidths_data() {
        return [
            { tag: "room for both", entries: [100, 40], caption: 50, width: 300, list: 100, cap: 50 },
            { tag: "narrow entries take 70", entries: [20, 30], caption: 50, width: 300, list: 70, cap: 50 },
            { tag: "no entries take 70", entries: [], caption: 50, width: 300, list: 70, cap: 50 },
            { tag: "list at most two thirds", entries: [400], caption: 100, width: 300, list: 200, cap: 85 },
            { tag: "caption gives way", entries: [100], caption: 200, width: 240, list: 100, cap: 125 },
            { tag: "exact fit keeps caption", entries: [100], caption: 190, width: 300, list: 100, cap: 190 },
            { tag: "one pixel over", entries: [100], caption: 191, width: 300, list: 100, cap: 185 }
        ]
    }
    function test_propertyItemWidths(d) {
        var w = Controls.propertyItemWidths(d.entries, d.caption, d.width, 5)
        compare(w.list, d.list)
        compare(w.caption, d.cap)
    }

    function test_propertyItemPopupWidth_data() {
        return [
            { tag: "box wider", box: 150, list: 100, width: 300, expect: 150 },
            { tag: "list wider", box: 150, list: 200, width: 300, expect: 200 },
            { tag: "never wider than the row", box: 150, list: 400, width: 300, expect: 300 }
        ]
    }
    function test_propertyItemPopupWidth(d) {
        compare(Controls.propertyItemPopupWidth(d.box, d.list, d.width), d.expect)
    }

    function test_captionWraps() {
        compare(Controls.captionWraps(12), false)
        compare(Controls.captionWraps(13), false)
        compare(Controls.captionWraps(0), true)
        compare(Controls.captionWraps(11), true)
    }

    function test_sliderText_data() {
        return [
            { tag: "integer", val: 42, fixed: 0, text: "42" },
            { tag: "binary noise", val: 0.1 + 0.2, fixed: 0, text: "0.3" },
            { tag: "one decimal", val: 2, fixed: 1, text: "2.0" },
            { tag: "two decimals rounded", val: 1.005 + 0.001, fixed: 2, text: "1.01" }
        ]
    }
    function test_sliderText(d) {
        compare(Controls.sliderText(d.val, d.fixed), d.text)
    }

    function test_seatLenWidths() {
        compare(Controls.seatLenWidths(405, true).integer, 200)
        compare(Controls.seatLenWidths(405, true).decimal, 200)
        compare(Controls.seatLenWidths(405, false).integer, 405)
    }

    function test_menuRowKind_data() {
        return [
            { tag: "item", row: { cap: "Copy", show: true, enb: true }, kind: "item" },
            { tag: "separator", row: { cap: "", show: true, enb: true }, kind: "separator" },
            { tag: "hidden", row: { cap: "Copy", show: false, enb: true }, kind: "hidden" },
            { tag: "hidden separator", row: { cap: "", show: false, enb: true }, kind: "hidden" },
            { tag: "disabled", row: { cap: "Copy", show: true, enb: false }, kind: "disabled" }
        ]
    }
    function test_menuRowKind(d) {
        compare(Controls.menuRowKind(d.row), d.kind)
    }

    function test_swatchFill_data() {
        return [
            { tag: "hex", clr: "#0a141e", fill: "#0a141e" },
            { tag: "name", clr: "red", fill: "red" },
            { tag: "texture", clr: "JBZ3", fill: "white" },
            { tag: "random", clr: "random", fill: "white" },
            { tag: "empty", clr: "", fill: "white" }
        ]
    }
    function test_swatchFill(d) {
        compare(Controls.swatchFill(d.clr), d.fill)
    }
}
