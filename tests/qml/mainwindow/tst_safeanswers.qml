import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// A question that deletes, wipes or overwrites opens with the keys on the answer that changes
// nothing, so that Enter pressed at once keeps everything: deleting a screen or a saved project,
// leaving without saving, initialising the controller, the program menu's Delete and Paste.
SorvaneTestCase {
    id: test
    name: "SafeAnswers"
    when: windowShown

    property var win: null

    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        win.width = 1024
        win.height = 768
        ledManager.communicationMode = 0
        ledManager.mainViewEdition = 2
        win.requestActivate()
        tryVerify(function () { return win.active })
        tryVerify(function () { return win.windowMade })
        waitForRendering(win.contentItem)
    }
    function cleanupTestCase() { win.destroy() }
    function cleanup() {
        for (var n = 0; n < 5 && win.msgDlg.opened; ++n)
            win.msgDlg.close()
        if (win.drawer.opened)
            win.drawer.close()
    }

    function overlay() { return win.contentItem.parent }
    function child(name, from) {
        var c = null
        tryVerify(function () { c = findChild(from || overlay(), name); return c !== null }, eventWaitMs, name)
        return c
    }
    function popupNamed(name) {
        var list = harness.popupsUnder(win)
        for (var i = 0; i < list.length; ++i)
            if (list[i].objectName === name)
                return list[i]
        return null
    }
    function describe(item) { return item ? (item.objectName || String(item)) : "nothing" }
    // The question is open with the keys on the button named; Enter presses it.
    function enterOn(button) {
        tryCompare(win.msgDlg, "opened", true)
        var b = child(button, win.msgDlg.contentItem)
        tryVerify(function () { return win.activeFocusItem === b }, eventWaitMs,
                  "the keys on " + button + ", not " + describe(win.activeFocusItem))
        keyClick(Qt.Key_Return)
        tryCompare(win.msgDlg, "visible", false)
    }

    function test_delete_screen() {
        ledManager.addScreen()
        var screens = ledManager.allScreenName.length
        verify(screens >= 2)
        win.openDrawer()
        tryCompare(win.drawer, "opened", true)
        var menuButton = child("screenMenuButton", win.drawer.contentItem)
        menuButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        var menu = popupNamed("screenMenu")
        tryCompare(menu, "opened", true)
        keyClick(Qt.Key_End)
        keyClick(Qt.Key_Return)
        enterOn("dlgSecond")
        compare(ledManager.allScreenName.length, screens, "Enter deleted no screen")
    }

    // The program menu opens on Copy: Enter neither deletes the program nor pastes over it.
    function test_program_menu() {
        while (ledManager.programCount < 2)
            ledManager.addProgram()
        ledManager.programEdit(0, 0)
        verify(ledManager.programCanPaste)
        var before = [ledManager.programCount, ledManager.getProgramContent(1)]
        win.openDrawer()
        tryCompare(win.drawer, "opened", true)
        var menuButton = child("programMenuButton1", win.drawer.contentItem)
        menuButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        var menu = popupNamed("programMenu")
        tryCompare(menu, "opened", true)
        compare(menu.model[menu.currentIndex].type, 0, "the keys on Copy")
        keyClick(Qt.Key_Return)
        tryCompare(menu, "visible", false)
        compare([ledManager.programCount, ledManager.getProgramContent(1)], before)
    }

    function test_delete_saved_project() {
        ledManager.saveToFile("kept")
        ledManager.getSavedFile()
        var open = child("openPopup")
        tryCompare(open, "opened", true)
        var rows = win.lmSavedFiles.count
        verify(rows >= 1)
        child("openPopupExtra", open.contentItem).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        enterOn("dlgSecond")
        compare(win.lmSavedFiles.count, rows, "Enter deleted no project")
        open.close()
        tryCompare(open, "visible", false)
    }

    // Leaving when the project could not be saved: the keys on Close, which stays.
    function test_leave_without_saving() {
        var quits = harness.quitCount()
        win.showQuestion("unsaved", 41)
        enterOn("dlgClose")
        compare(harness.quitCount(), quits, "Enter did not leave")
    }

    // The initialisation popup opens on Cancel, not on the super initialisation.
    function test_initialise_controller() {
        // (as the menu row opens it once a controller is linked directly)
        win.commands.openInitCard()
        var popup = popupNamed("initCardPopup")
        tryCompare(popup, "opened", true)
        var cancel = child("initCardPopupCancel", popup.contentItem)
        tryVerify(function () { return win.activeFocusItem === cancel }, eventWaitMs,
                  "the keys on Cancel, not " + describe(win.activeFocusItem))
        verify(cancel.visualFocus, "and it shows")
        keyClick(Qt.Key_Return)
        tryCompare(popup, "visible", false)
        verify(!win.msgDlg.opened, "nothing was sent to a controller")
    }

    // Every question whose Yes deletes or overwrites, by its type.
    function test_question_types_data() {
        return [
            { tag: "delete screen", type: 18, button: "dlgSecond" },
            { tag: "delete controller", type: 17, button: "dlgSecond" },
            { tag: "read the programs back over the open ones", type: 14, button: "dlgSecond" },
            { tag: "restore the factory password", type: 36, button: "dlgSecond" },
            { tag: "upgrade the firmware", type: 8, button: "dlgSecond" },
            { tag: "lay the areas out again", type: 1, button: "dlgSecond" },
            { tag: "remove a picture", type: 25, button: "dlgSecond" },
            { tag: "quit (the project is saved)", type: 6, button: "dlgFirst" }
        ]
    }
    function test_question_types(d) {
        win.showQuestionWithPara("question", d.type, "-1")
        tryCompare(win.msgDlg, "opened", true)
        var b = child(d.button, win.msgDlg.contentItem)
        tryVerify(function () { return win.activeFocusItem === b }, eventWaitMs,
                  "the keys on " + d.button + ", not " + describe(win.activeFocusItem))
        win.msgDlg.close()
        tryCompare(win.msgDlg, "visible", false)
    }
}
