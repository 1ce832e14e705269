import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15

// The language popup (opened from the system menu, its OK action taken) switches to German
// and then to Arabic. The switches are made before
// the test cases run: retranslating while a test function runs re-evaluates the test's own
// bindings inside themselves.
Item {
    id: root
    property var win: null
    property bool ready: false
    property string germanExit: ""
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
                root.choose(1)
            } else if (step === 2) {
                root.germanIndex = ledManager.languageIndex
                root.win.initMenus()
                root.germanExit = root.win.lmSystemMenu.get(root.win.rowOfType(root.win.lmSystemMenu, 14)).cap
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

    TestCase {
        id: test
        name: "MainWindowLanguage"
        when: root.ready

        function test_german_then_arabic() {
            compare(root.preselected, 2)
            compare(root.germanIndex, 1)
            compare(root.germanExit, "Beenden")
            compare(root.arabicDirection, Qt.RightToLeft)
            verify(root.arabicMirrored)
            compare(Qt.application.layoutDirection, Qt.LeftToRight)
        }
        function cleanupTestCase() { root.win.destroy() }
    }
}
