import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// The language popup (opened from the system menu, its OK action taken) switches to German
// and then to Arabic. The switches are made before
// the test cases run: retranslating while a test function runs re-evaluates the test's own
// bindings inside themselves.
Item {
    id: root
    property var win: null
    property bool ready: false
    property string germanExit: ""
    property string germanKind: ""
    property string germanAddFont: ""
    property var germanShown: []
    property int germanIndex: -1
    property bool arabicMirrored: false
    property int arabicDirection: -1
    property int preselected: -1

    function choose(index) {
        var pop = findPopup()
        root.win.systemMenuClicked(10)
        if (root.preselected < 0) root.preselected = pop.chosen
        pop.chosen = index
        pop.accepted()
    }
    function findPopup() { return test.findChild(root.win.contentItem.parent, "languagePopup") }

    Timer {
        id: steps
        interval: 300
        property int step: 0
        onTriggered: {
            if (step === 0) {
                root.win = Qt.createComponent("qrc:/MainInterface.qml").createObject(null)
                ledManager.languageIndex = 2
            } else if (step === 1) {
                // the system menu, opened once before the switch, made its rows in this language
                var opened = test.findChild(root.win.contentItem.parent, "systemMenu")
                opened.open()
                opened.close()
                root.choose(1)
            } else if (step === 2) {
                root.germanIndex = ledManager.languageIndex
                // the menus were built in English and follow the switch without a rebuild
                var w = root.win
                root.germanExit = w.lmSystemMenu.get(w.rowOfType(w.lmSystemMenu, 14)).cap
                root.germanAddFont = w.lmSystemAdvancedMenu.get(w.rowOfType(w.lmSystemAdvancedMenu, 12)).cap
                root.germanKind = w.lmRectClass.get(0).cap
                var menu = test.findChild(w.contentItem.parent, "systemMenu")
                var shown = []
                for (var i = 0; i < w.lmSystemMenu.count; ++i) {
                    var row = test.findChild(menu.contentItem, "menuRow" + i)
                    var cap = row ? test.findChild(row, "menuCaption") : null
                    if (cap) shown.push(cap.text)
                }
                root.germanShown = shown
                root.choose(0)
            } else if (step === 3) {
                root.arabicDirection = Qt.application.layoutDirection
                root.arabicMirrored = test.findChild(root.win.contentItem, "toolBar").parent.LayoutMirroring.enabled
                ledManager.languageIndex = 2
            } else {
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
        name: "MainWindowLanguage"
        when: root.ready

        function test_german_then_arabic() {
            compare(root.preselected, 2)
            compare(root.germanIndex, 1)
            compare(root.germanExit, "Beenden")
            compare(root.germanAddFont, "Schriftart hinzufügen")
            compare(root.germanKind, "Text")
            verify(root.germanShown.indexOf("Einstellungen") >= 0, root.germanShown.join(","))
            verify(root.germanShown.indexOf("Setting") < 0, root.germanShown.join(","))
            compare(root.arabicDirection, Qt.RightToLeft)
            verify(root.arabicMirrored)
            compare(Qt.application.layoutDirection, Qt.LeftToRight)
        }
        function cleanupTestCase() { root.win.destroy() }
    }
}
