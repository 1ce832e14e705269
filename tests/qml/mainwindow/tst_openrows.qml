import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"

// A project opened from the Open list while the drawer shows the programs: the drawer's rows
// are built after the project's areas are announced, not in the same turn, and then show
// every program of the project.
SorvaneTestCase {
    id: test
    name: "OpenRows"
    when: windowShown

    property var win: null
    // the drawer's row count each time an area of the opened project was announced
    property var rowsWhileAnnounced: []
    property bool watching: false

    Connections {
        target: ledManager
        function onRefreshRect(index) {
            if (test.watching)
                test.rowsWhileAnnounced.push(test.win.lmProgramList.count)
        }
    }

    function initTestCase() {
        var c = Qt.createComponent("qrc:/MainInterface.qml")
        compare(c.status, Component.Ready, c.errorString())
        win = c.createObject(null)
        verify(win)
        waitForRendering(win.contentItem)
        ledManager.communicationMode = 0
    }
    function cleanupTestCase() { win.destroy() }
    function overlay() { return win.contentItem.parent }
    function child(name) {
        var c = findChild(overlay(), name)
        verify(c, name)
        return c
    }

    function test_rowsAfterTheAreas() {
        ledManager.mainViewEdition = 2
        ledManager.screenWidth = 256
        ledManager.screenHeight = 64
        while (ledManager.programCount > 1)
            ledManager.delProgram(ledManager.programCount - 1)
        for (var p = 1; p < 4; ++p) {
            ledManager.addProgram()
            ledManager.setShowProgramIndex(p)
            ledManager.addRect(2)
        }
        ledManager.saveToFile("four programs")
        while (ledManager.programCount > 1)
            ledManager.delProgram(ledManager.programCount - 1)
        win.openDrawer()
        tryCompare(child("drawer"), "position", 1)
        compare(win.lmProgramList.count, 1)

        ledManager.getSavedFile()
        var open = child("openPopup")
        tryCompare(open, "opened", true)
        var at = -1
        for (var k = 0; k < win.lmSavedFiles.count; ++k)
            if (win.lmSavedFiles.get(k).val.indexOf("four programs") === 0)
                at = k
        verify(at >= 0)
        open.chosen = at
        wait(60)
        rowsWhileAnnounced = []
        watching = true
        mouseClick(child("openPopupOk"))
        watching = false
        compare(ledManager.programCount, 4)
        verify(rowsWhileAnnounced.length > 0)
        compare(rowsWhileAnnounced, rowsWhileAnnounced.map(function() { return 1 }),
                "rows while the areas were announced: " + JSON.stringify(rowsWhileAnnounced))
        // a frame later, in one step: every program has its row, the current one highlighted
        tryCompare(win.lmProgramList, "count", 4)
        for (var r = 0; r < 4; ++r)
            compare(child("programText" + r).text,
                    qsTranslate("MainInterface", "Program") + r + ":" + ledManager.getProgramContent(r))
        verify(!Qt.colorEqual(child("programRow0").color, "transparent"))
        tryCompare(open, "opened", false)
    }
}
