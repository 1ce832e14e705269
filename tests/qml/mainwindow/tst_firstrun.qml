import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
// harness: first-run

// The first run: without an accepted agreement the welcome popup shows; "Do not use"
// leaves through the program, "Agree" stores the answer and a second start shows nothing.
SorvaneTestCase {
    id: test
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

    // The terms take the keys as the window takes them, before any Tab: Agree framed, and
    // Down and Page Down scroll the text (the window activated once the terms are up, and
    // again after another window had the keys).
    function test_terms_take_the_keys() {
        var w = makeWindow()
        var pop = popupOf(w)
        tryCompare(pop, "opened", true)
        var other = Qt.createQmlObject("import QtQuick.Window 2.15; Window { width: 100; height: 100; visible: true }", test)
        for (var round = 0; round < 2; ++round) {
            w.requestActivate()
            tryVerify(function () { return w.active }, eventWaitMs, "round " + (round + 1) + ": the window active")
            var agree = findChild(pop.contentItem, "welcomeAgree")
            tryVerify(function () { return w.activeFocusItem === agree }, eventWaitMs,
                      "round " + (round + 1) + ": the keys on Agree, not " + w.activeFocusItem)
            verify(agree.visualFocus, "round " + (round + 1) + ": Agree shows the keys")
            var view = findChild(pop.contentItem, "welcomeView")
            view.contentY = 0
            keyClick(Qt.Key_Down)
            verify(view.contentY > 0, "round " + (round + 1) + ": Down scrolls the terms")
            var down = view.contentY
            keyClick(Qt.Key_PageDown)
            verify(view.contentY > down, "round " + (round + 1) + ": Page Down scrolls them further")
            other.requestActivate()
            tryVerify(function () { return other.active })
        }
        other.destroy()
        w.destroy()
        wait(0)
    }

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
