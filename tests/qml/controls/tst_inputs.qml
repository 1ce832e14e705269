import QtQuick 2.15
import QtTest 1.2
import "../support"
import "qrc:/"

// Typing, pasting and clicking into the text inputs and buttons.
SorvaneTestCase {
    id: testCase
    name: "ControlsInputs"
    width: 600
    height: 400
    visible: true
    when: windowShown

    Component { id: textInputComp; KAVTextInput { width: 300 } }
    Component { id: passwordComp; KAVPasswordInput { width: 300 } }
    Component { id: comboComp; KAVEditableComboBox { width: 300; model: ["alpha", "beta", "gamma"] } }
    Component { id: staticComp; SensorStaticTextField { width: 300 } }
    Component { id: buttonComp; ButtonItem { text: "Go" } }
    Component { id: toolComp; KAVToolButton { width: 32; height: 32 } }
    Component { id: switchComp; KAVSwitch { } }
    Component { id: spyComp; SignalSpy { } }
    // a second field to put text on the clipboard
    Component { id: sourceComp; TextInput { width: 100; height: 20 } }

    function spy(target, signalName) {
        return createTemporaryObject(spyComp, testCase, { target: target, signalName: signalName })
    }

    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    function putOnClipboard(text) {
        var src = createTemporaryObject(sourceComp, testCase, { text: text })
        src.selectAll()
        src.copy()
    }

    function test_textInputEndEditPerKey() {
        var field = createTemporaryObject(textInputComp, testCase)
        var edits = spy(field, "endEdit")
        mouseClick(findChild(field, "textInput"))
        typeText("abc")
        compare(field.text, "abc")
        compare(edits.count, 3)
        keyClick(Qt.Key_Backspace)
        compare(edits.count, 4)
        putOnClipboard("xy")
        field.focus()
        keySequence(StandardKey.SelectAll)
        keySequence(StandardKey.Paste)
        compare(field.text, "xy")
        compare(edits.count, 5)
    }

    // The first click already places the caret: typing follows at once.
    function test_textInputFirstClickTypes() {
        var field = createTemporaryObject(textInputComp, testCase, { text: "old" })
        mouseClick(findChild(field, "textInput"))
        keyClick("n")
        compare(field.text, "n")
    }

    function test_textInputFocusSelectsAllAndHidingDrops() {
        var field = createTemporaryObject(textInputComp, testCase, { text: "hello" })
        var input = findChild(field, "textInput")
        field.focus()
        verify(input.activeFocus)
        compare(input.selectedText, "hello")
        field.visible = false
        verify(!input.activeFocus)
    }

    function test_textInputLocked() {
        var field = createTemporaryObject(textInputComp, testCase, { text: "keep", locked: true })
        var edits = spy(field, "endEdit")
        mouseClick(findChild(field, "textInput"))
        typeText("x")
        compare(field.text, "keep")
        compare(edits.count, 0)
    }

    function test_passwordTyping_data() {
        return [
            { tag: "7 stay incomplete", typed: "abc1234", text: "abc1234", complete: false },
            { tag: "8 complete", typed: "abc12345", text: "abc12345", complete: true },
            { tag: "13th refused", typed: "abcdefghijklm", text: "abcdefghijkl", complete: true },
            { tag: "space refused", typed: "abc defgh", text: "abcdefgh", complete: true },
            { tag: "marks kept", typed: "a_-.!#@|`", text: "a_-.!#@|`", complete: true }
        ]
    }
    function test_passwordTyping(d) {
        var field = createTemporaryObject(passwordComp, testCase)
        mouseClick(findChild(field, "passwordInput"))
        typeText(d.typed)
        compare(field.text, d.text)
        compare(field.acceptableInput, d.complete)
    }

    // A password typed into the field replaces the one it held, which is not shown.
    function test_passwordTypedReplaces() {
        var field = createTemporaryObject(passwordComp, testCase, { text: "oldpass1" })
        mouseClick(findChild(field, "passwordInput"))
        typeText("newpass2")
        compare(field.text, "newpass2")
    }

    function test_passwordPaste_data() {
        return [
            { tag: "allowed", clip: "pass!word", text: "pass!word" },
            { tag: "with a space", clip: "pass word", text: "" },
            { tag: "with a euro sign", clip: "pass\u20acword", text: "" },
            { tag: "with a han character", clip: "pass\u5bc6word", text: "" },
            { tag: "too long is cut", clip: "abcdefghijklmnop", text: "abcdefghijkl" }
        ]
    }
    function test_passwordPaste(d) {
        var field = createTemporaryObject(passwordComp, testCase)
        putOnClipboard(d.clip)
        mouseClick(findChild(field, "passwordInput"))
        keySequence(StandardKey.Paste)
        compare(field.text, d.text)
    }

    function test_passwordEye() {
        var field = createTemporaryObject(passwordComp, testCase)
        var eye = findChild(field, "eye")
        compare(String(eye.source).replace(/^.*\/icon\//, "icon/"), "icon/eye_no.png")
        mouseClick(eye)
        verify(!field.bShowChar)             // nothing to show yet
        mouseClick(findChild(field, "passwordInput"))
        typeText("secret12")
        mouseClick(eye)
        verify(field.bShowChar)
        compare(String(eye.source).replace(/^.*\/icon\//, "icon/"), "icon/eye.png")
        field.visible = false
        verify(!field.bShowChar)
    }

    function test_comboValueChanged() {
        var combo = createTemporaryObject(comboComp, testCase)
        var changes = spy(combo, "valueChanged")
        mouseClick(findChild(combo, "textInput"))
        typeText("ab")
        compare(combo.val, "ab")
        compare(combo.getText(), "ab")
        compare(changes.count, 2)

        mouseClick(findChild(combo, "comboMore"))
        var menu = findChild(combo, "comboMenu")
        tryCompare(menu, "opened", true)
        mouseClick(findChild(menu.contentItem, "comboEntry1"))
        compare(combo.val, "beta")
        compare(findChild(combo, "textInput").text, "beta")
        compare(changes.count, 3)
        tryCompare(menu, "visible", false)
    }

    function test_comboCheckBox() {
        var combo = createTemporaryObject(comboComp, testCase, { checkable: true })
        var clicks = spy(combo, "checkBoxClicked")
        mouseClick(findChild(combo, "comboCheck"))
        compare(clicks.count, 1)
        verify(combo.checked)
    }

    function test_staticTextField() {
        var field = createTemporaryObject(staticComp, testCase, { showClr: true, clr: "#00ff00" })
        var edits = spy(field, "textValueChanged")
        var picks = spy(field, "openColorPicker")
        mouseClick(findChild(field, "textInput"))
        typeText("hi")
        compare(field.text, "hi")
        compare(edits.count, 2)
        mouseClick(findChild(field, "colorSwatch"))
        compare(picks.count, 1)
        compare(picks.signalArguments[0][0], "#00ff00")
        field.enabled = false
        mouseClick(findChild(field, "colorSwatch"))
        compare(picks.count, 1)
    }

    function test_buttonClicksOnlyWhileEnabled() {
        var button = createTemporaryObject(buttonComp, testCase)
        var clicks = spy(button, "userClicked")
        mouseClick(button)
        compare(clicks.count, 1)
        button.enabled = false
        mouseClick(button)
        compare(clicks.count, 1)
    }

    function test_buttonPressedLook() {
        var button = createTemporaryObject(buttonComp, testCase)
        mousePress(button)
        verify(Qt.colorEqual(button.color, Theme.controlPressed))
        mouseRelease(button)
        verify(Qt.colorEqual(button.color, Theme.controlBackground))
        verify(!Qt.colorEqual(Theme.controlPressed, Theme.controlBackground))
    }

    function test_toolButtonShrinksWhilePressed() {
        var button = createTemporaryObject(toolComp, testCase)
        var clicks = spy(button, "clicked")
        mousePress(button)
        compare(button.scale, 0.8)
        mouseRelease(button)
        compare(button.scale, 1.0)
        compare(clicks.count, 1)
    }

    function test_switchToggles() {
        var sw = createTemporaryObject(switchComp, testCase)
        var knob = findChild(sw, "switchKnob")
        compare(knob.x, 0)
        mouseClick(sw)
        verify(sw.checked)
        compare(knob.x, 48 - 26)
        verify(Qt.colorEqual(findChild(sw, "switchTrack").color, "#17a81a"))
    }
}
