import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
// harness: first-run

// The first run: without an accepted agreement the welcome popup shows; "Do not use"
// leaves through the program, "Agree" stores the answer and a second start shows nothing.
SorvaneTestCase {
    name: "MainWindowFirstRun"
    when: windowShown

    function makeWindow() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        var w = c.createObject(null)
        verify(w)
        waitForRendering(w.contentItem)
        return w
    }
    function popupOf(w) { return findChild(w.contentItem.parent, "welcomePopup") }

    function test_welcome_out_of_use_then_agree() {
        var w = makeWindow()
        var pop = popupOf(w)
        tryCompare(pop, "opened", true)
        var quits = harness.quitCount()
        wait(50)
        mouseClick(findChild(pop.contentItem, "welcomeOutOfUse"))
        compare(harness.quitCount(), quits + 1)
        w.destroy()
        wait(0)

        w = makeWindow()
        pop = popupOf(w)
        tryCompare(pop, "opened", true)
        wait(50)
        mouseClick(findChild(pop.contentItem, "welcomeAgree"))
        tryCompare(pop, "opened", false)
        compare(harness.quitCount(), quits + 1)
        w.destroy()
        wait(0)

        w = makeWindow()
        wait(100)
        verify(!popupOf(w).opened)
        w.destroy()
    }
}
