import QtQuick 2.15
import QtTest 1.15
import "../support"

// Labels sit in the middle of their buttons in scripts with tall fonts as in Latin: the tool
// bar's text buttons, the area tabs and the caption panel's buttons, in Tibetan, Uyghur,
// Chinese and English; a framed button of the usual height keeps its label at full size. The drawn text's vertical middle (from the lit pixels of the window's
// picture) must be within 2 pixels of its button's middle. The pictures are taken before the
// test cases run: retranslating while a test function runs re-evaluates the test's own bindings.
Item {
    id: root
    width: 100
    height: 100
    property var win: null
    property bool ready: false
    property var found: []
    readonly property var languages: [9, 10, 12, 2]
    readonly property var names: ["btnFind", "btnReadBack", "programButton", "areaButton0", "addText", "editText", "xAlign0"]

    function child(name) { return test.findChild(root.win.contentItem, name) }
    // the label of a button: the text item it holds
    function labelOf(button) {
        if (button.contentItem && button.contentItem.text !== undefined)
            return button.contentItem
        var inner = test.findChild(button, "buttonText")
        if (inner)
            return inner
        for (var i = 0; i < button.children.length; ++i)
            if (button.children[i].text !== undefined)
                return button.children[i]
        return null
    }
    // the rows the label's glyphs light, between the button's frame lines, within the label's columns
    function inkMiddle(button, label) {
        var img = harness.grab(button)
        var p = label.mapToItem(button, 0, 0)
        var x0 = Math.max(3, Math.floor(p.x)), x1 = Math.min(img.width - 3, Math.ceil(p.x + label.width))
        var bg = img.pixel(x0, 3)
        var top = -1, bottom = -1
        for (var y = 2; y < img.height - 2; ++y) {
            for (var x = x0; x < x1; ++x) {
                var c = img.pixel(x, y)
                if (Math.abs(c.r - bg.r) + Math.abs(c.g - bg.g) + Math.abs(c.b - bg.b) > 0.3) {
                    if (top < 0) top = y
                    bottom = y
                    break
                }
            }
        }
        return top < 0 ? -1 : (top + bottom + 1) / 2
    }

    Timer {
        id: steps
        interval: 400
        property int step: -1
        property int retries: 0
        onTriggered: {
            if (step < 0) {
                root.win = Qt.createComponent("qrc:/MainInterface.qml").createObject(null)
                if (!root.win) {
                    root.ready = true
                    return
                }
                root.win.width = 1024
                root.win.height = 768
                ledManager.mainViewEdition = 2
                if (ledManager.rectCount === 0)
                    ledManager.addRect(0, -1)
            } else if (step < root.languages.length * 2) {
                var language = root.languages[Math.floor(step / 2)]
                if (step % 2 === 0) {
                    ledManager.languageIndex = language
                } else {
                    // a loaded machine may draw the new language's labels after this tick:
                    // measure again a few ticks later before taking what is drawn
                    var measured = []
                    for (var i = 0; i < root.names.length; ++i) {
                        var button = child(root.names[i])
                        var label = button ? labelOf(button) : null
                        measured.push({ language: language, name: root.names[i],
                                          shown: !!(button && label && button.visible && label.text !== ""),
                                          middle: button ? button.height / 2 : -1,
                                          // a framed button of the usual height sets its label at full size
                                          fullSize: !(button && label && button.height >= 40 && label.fontInfo !== undefined
                                                      && label.fontSizeMode !== undefined)
                                                    || label.fontInfo.pixelSize === label.font.pixelSize,
                                          ink: button && label ? inkMiddle(button, label) : -1 })
                    }
                    var settled = measured.every(function(f) { return f.shown && Math.abs(f.ink - f.middle) <= 2 })
                    if (!settled && retries < 10) {
                        retries += 1
                        start()
                        return
                    }
                    retries = 0
                    root.found = root.found.concat(measured)
                }
            } else {
                ledManager.languageIndex = 2
                root.ready = true
                return
            }
            step += 1
            start()
        }
    }
    Component.onCompleted: steps.start()

    SorvaneTestCase {
        id: test
        name: "MainWindowTextCentre"
        when: root.ready

        function test_labelsSitInTheMiddle() {
            verify(root.win, "the window")
            compare(root.found.length, root.languages.length * root.names.length)
            var off = []
            for (var i = 0; i < root.found.length; ++i) {
                var f = root.found[i]
                verify(f.shown, f.name + " in language " + f.language)
                verify(f.ink > 0, f.name + " has no drawn text in language " + f.language)
                if (!f.fullSize)
                    off.push(f.name + " (language " + f.language + "): label set smaller in a button of the usual height")
                if (Math.abs(f.ink - f.middle) > 2)
                    off.push(f.name + " (language " + f.language + "): text middle " + f.ink + ", button middle " + f.middle)
            }
            verify(off.length === 0, off.join("; "))
        }
        function cleanupTestCase() { if (root.win) root.win.destroy() }
    }
}
