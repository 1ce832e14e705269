import QtQuick 2.15
import QtTest 1.2
import "../support"
import "qrc:/"

// What a page gets from each control when it sets nothing, and that a page setting a
// value from code hears none of the signals meant for the operator's actions.
SorvaneTestCase {
    id: testCase
    name: "ControlsDefaults"
    width: 600
    height: 400
    visible: true
    when: windowShown

    Item { id: host; width: 300; height: 200 }

    Component { id: buttonComp; ButtonItem { } }
    Component { id: toolComp; KAVToolButton { } }
    Component { id: switchComp; KAVSwitch { } }
    Component { id: textInputComp; KAVTextInput { } }
    Component { id: passwordComp; KAVPasswordInput { } }
    Component { id: comboComp; KAVEditableComboBox { } }
    Component { id: staticComp; SensorStaticTextField { } }
    Component { id: propertyComp; PropertyItem { } }
    Component { id: sliderComp; SliderView { } }
    Component { id: seatLenComp; SensorSeatLen { } }
    Component { id: menuComp; KAVMenu { } }
    Component { id: spyComp; SignalSpy { } }

    function test_defaults_data() {
        return [
            { tag: "ButtonItem", comp: buttonComp, expect: {
                width: 80, height: 40, text: "", showFrame: 1 }, colors: { txtClr: Theme.controlText } },
            { tag: "KAVToolButton", comp: toolComp, expect: {
                tipMsg: "", fillMode: Image.PreserveAspectFit, scale: 1 } },
            { tag: "KAVSwitch", comp: switchComp, expect: { checked: false } },
            { tag: "KAVTextInput", comp: textInputComp, expect: {
                width: 300, height: 40, caption: "", text: "", showFrame: 1, locked: false,
                bEnabled: true, bShowUnderLine: true } },
            { tag: "KAVPasswordInput", comp: passwordComp, expect: {
                height: 40, text: "", placeholderText: qsTranslate("KAVPasswordInput", "inputPassword"), bShowEye: true,
                bShowChar: false } },
            { tag: "KAVEditableComboBox", comp: comboComp, expect: {
                height: 40, val: "", checkable: false, checked: false, caption: "" } },
            { tag: "SensorStaticTextField", comp: staticComp, expect: {
                height: 40, text: "", cap: qsTranslate("SensorStaticTextField", "StaticText") + ":", showClr: false } },
            { tag: "PropertyItem", comp: propertyComp, expect: {
                height: 42, text: "", currentIndex: 0, alignH: Qt.AlignRight, showFrame: 1,
                calcType: 0, margin: 5, showUnderline: false, lanIndex: 12 } },
            { tag: "SliderView", comp: sliderComp, expect: {
                width: 300, height: 40, caption: "", showFrame: false, fixedLen: 0 } },
            { tag: "SensorSeatLen", comp: seatLenComp, expect: {
                height: 40, intCap: qsTranslate("SensorSeatLen", "IntegerLen") + ":",
                decCap: qsTranslate("SensorSeatLen", "DecimalLen") + ":", bShowDec: false,
                bShowUnderline: false }, lists: { intModel: ["1", "2", "3", "4", "5"],
                decModel: ["0", "1", "2"] } },
            { tag: "KAVMenu", comp: menuComp, expect: { padding: 5 } }
        ]
    }
    function test_defaults(d) {
        var control = createTemporaryObject(d.comp, host)
        verify(control)
        for (var key in d.expect)
            compare(control[key], d.expect[key], key)
        for (key in d.colors || {})
            verify(Qt.colorEqual(control[key], d.colors[key]), key)
        for (key in d.lists || {}) {
            compare(control[key].length, d.lists[key].length, key)
            for (var i = 0; i < d.lists[key].length; ++i)
                compare(String(control[key][i]), d.lists[key][i], key)
        }
    }

    function test_settingFromCodeIsSilent_data() {
        return [
            { tag: "KAVTextInput", comp: textInputComp, init: {}, set: { text: "abc" },
              signals: ["endEdit"] },
            { tag: "KAVSwitch", comp: switchComp, init: {}, set: { checked: true },
              signals: ["toggled", "clicked"] },
            { tag: "KAVEditableComboBox", comp: comboComp, init: { model: ["a", "b"], checkable: true },
              set: { val: "b", checked: true }, signals: ["valueChanged", "checkBoxClicked"] },
            { tag: "SensorStaticTextField", comp: staticComp, init: { showClr: true },
              set: { text: "t", clr: "#00ff00" }, signals: ["textValueChanged", "openColorPicker"] },
            { tag: "PropertyItem", comp: propertyComp, init: { model: ["a", "b", "c"] },
              set: { currentIndex: 2 }, signals: ["selected"] },
            { tag: "SliderView", comp: sliderComp, init: { from: 0, to: 10 }, set: { val: 7 },
              signals: ["valueChanged"] },
            { tag: "SensorSeatLen", comp: seatLenComp, init: { bShowDec: true },
              set: { intLen: 3, decLen: 2 }, signals: ["integerLenChanged", "decimalLenChanged"] }
        ]
    }
    function test_settingFromCodeIsSilent(d) {
        var control = createTemporaryObject(d.comp, host, d.init)
        var spies = []
        for (var i = 0; i < d.signals.length; ++i)
            spies.push(createTemporaryObject(spyComp, testCase, { target: control, signalName: d.signals[i] }))
        for (var key in d.set)
            control[key] = d.set[key]
        wait(0)
        for (key in d.set)
            compare(control[key], d.set[key], key)
        for (i = 0; i < spies.length; ++i)
            compare(spies[i].count, 0, d.signals[i])
    }

    // What the page set is what the operator sees.
    function test_settingFromCodeShows() {
        var slider = createTemporaryObject(sliderComp, host, { from: 0, to: 10, fixedLen: 1 })
        slider.val = 7
        compare(findChild(slider, "slider").value, 7)
        compare(findChild(slider, "valueText").text, "7.0")
        var item = createTemporaryObject(propertyComp, host, { model: ["a", "b", "c"] })
        item.currentIndex = 2
        compare(item.currentText, "c")
        var combo = createTemporaryObject(comboComp, host)
        combo.val = "typed by the page"
        compare(findChild(combo, "textInput").text, "typed by the page")
    }
}
