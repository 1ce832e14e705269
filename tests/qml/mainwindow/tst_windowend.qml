import QtQuick 2.15
import QtTest 1.15
import "../support"

// The window left to the program's end, as leaving the program leaves it: it goes with what
// holds it as the engine goes, its settings page open (the page made ahead, taken). Nothing is
// printed as it goes (the harness fails the run on any warning, its end included).
SorvaneTestCase {
    id: test
    name: "WindowEnd"
    when: windowShown

    function test_goesWithTheSettingsPageOpen() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        var win = c.createObject(test)   // goes with the test, at the engine's end
        verify(win)
        tryVerify(function () { return win.spareSetting !== null }, eventWaitMs, "the page made ahead")
        win.systemMenuClicked(0)
        tryCompare(win.stack, "depth", 2)
        compare(win.stack.currentItem.objectName, "settingPage")
        compare(win.spareSetting, null, "the page made ahead is the one shown")
    }
}
