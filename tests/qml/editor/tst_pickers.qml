import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The background editor and the picture picker, opened on the program's own signals:
// preselection, adding an image, removing an imported one, and what OK hands back.
Item {
    id: scene
    width: 800
    height: 700

    Component { id: editorComp; Background { parent: scene } }
    Component { id: selectorComp; ResourceImagesSelector { parent: scene } }
    SignalSpy { id: editorAsked; target: ledManager; signalName: "openBackgroundEditorMsg" }
    SignalSpy { id: selectorAsked; target: ledManager; signalName: "openResourceImagesSelectorMsg" }
    SignalSpy { id: selected; target: ledManager; signalName: "resourceSelectedImageIndexChanged" }
    SignalSpy { id: items; target: ledManager; signalName: "resourceItemChanged" }

    SorvaneTestCase {
        id: testCase
        name: "Pickers"
        when: windowShown
        visible: true

        function init() {
            ledManager.mainViewEdition = 2
            ledManager.colorType = 1
            ledManager.screenWidth = 128
            ledManager.screenHeight = 64
            ledManager.clearRect()
            editorAsked.clear()
            selectorAsked.clear()
            selected.clear()
            items.clear()
            harness.answerFileChooser([])
        }
        // The tile of that name, scrolled into sight.
        function entry(popup, name) {
            var grid = findChild(popup.contentItem, popup.objectName === "backgroundEditor" ? "backgroundGrid" : "selectorGrid")
            var at = name === "gridAdd" ? grid.count - 1 : grid.shownIndexes.indexOf(parseInt(name.split("_")[1], 10))
            verify(at >= 0, name + " is in the grid")
            grid.positionViewAtIndex(at, GridView.Contain)
            waitForRendering(grid)
            var found = null
            tryVerify(function() { found = findChild(grid, name); return found !== null }, eventWaitMs, name)
            return found
        }
        function editorFor(type) {
            ledManager.openBackgroundEditor(type, "gif")
            compare(editorAsked.count, 1)
            var a = editorAsked.signalArguments[0]
            var editor = createTemporaryObject(editorComp, scene)
            editor.openWith(a[0], a[1], a[2])
            tryCompare(editor, "opened", true)
            waitForRendering(editor.contentItem)
            return editor
        }

        function test_editorPreselects() {
            ledManager.rectBKPara = "gif-3,5-1"
            var editor = editorFor(0)
            compare(editor.chosen, [3, 5])
            compare(entry(editor, "gridEntry_5").border.width, 3)
            compare(entry(editor, "gridEntry_4").border.width, 1)
            mouseClick(entry(editor, "gridEntry_5"))
            mouseClick(findChild(editor.contentItem, "backgroundOk"))
            compare(selected.count, 1)
            compare(selected.signalArguments[0][0], 0)
            compare(selected.signalArguments[0][1], "3")
        }

        function test_editorOfOtherCategoryStartsEmpty() {
            ledManager.rectBKPara = "color-1-0"
            var editor = editorFor(0)
            compare(editor.chosen, [])
            verify(!findChild(editor.contentItem, "backgroundOk").enabled)
        }

        // Adding through the tile imports into the category; the imported image can be
        // removed again through question 25, which also drops it from the choice.
        function test_editorAddAndRemove() {
            var editor = editorFor(1)
            var count = ledManager.resourceImages("gif").length
            var picture = harness.makePicture("added.png", 40, 20, "magenta")
            harness.answerFileChooser([picture])
            var asked = harness.fileChooserRequests()
            mouseClick(entry(editor, "gridAdd"))
            compare(harness.fileChooserRequests(), asked + 1)
            compare(ledManager.resourceImages("gif").length, count + 1)
            var added = entry(editor, "gridEntry_" + count)
            mouseClick(added)
            compare(editor.chosen, [count])
            // built-in images carry no remove mark
            verify(!findChild(entry(editor, "gridEntry_0"), "gridRemove_0").visible)
            var remove = findChild(entry(editor, "gridEntry_" + count), "gridRemove_" + count)
            verify(remove.visible)
            mouseClick(remove)
            var question = findChild(editor, "removeQuestion")
            tryCompare(question, "opened", true)
            compare(question.msgType, 25)
            compare(question.para, "gif-" + count)
            mouseClick(findChild(question.contentItem, "dlgFirst"))
            tryCompare(question, "visible", false)
            compare(items.signalArguments[items.count - 1][3], 2)
            compare(ledManager.resourceImages("gif")[count], "")
            compare(editor.chosen, [])
            tryVerify(function() { return findChild(editor.contentItem, "gridEntry_" + count) === null })
        }

        // From the keys the grid is one stop that has the keys when the editor opens: the
        // frame starts on the first image chosen, the arrows move it, Space chooses the framed
        // image apart from the frame, Tab goes on to the buttons, Delete asks to remove an
        // imported image, Enter on the add tile asks for a file.
        function test_editorByKeys() {
            var picture = harness.makePicture("keyed.png", 40, 20, "cyan")
            harness.answerFileChooser([picture])
            var count = ledManager.resourceImages("gif").length
            ledManager.rectBKPara = "gif-3-1"
            var editor = editorFor(0)
            var grid = findChild(editor.contentItem, "backgroundGrid")
            tryCompare(scene.Window, "activeFocusItem", grid)
            var frame = findChild(grid, "tileFocusFrame")
            verify(frame.visible, "the frame shows")
            compare(grid.currentItem.objectName, "gridEntry_3")
            keyClick(Qt.Key_Right)
            compare(grid.currentItem.objectName, "gridEntry_4")
            compare(entry(editor, "gridEntry_3").border.width, 3, "the chosen image stays marked")
            compare(grid.currentItem.border.width, 1, "the framed one is not marked as chosen")
            keyClick(Qt.Key_Space)
            compare(editor.chosen, [3, 4])
            keyClick(Qt.Key_Space)
            compare(editor.chosen, [3])
            keyClick(Qt.Key_Tab)
            compare(scene.Window.activeFocusItem.objectName, "backgroundOk", "Tab leaves the grid for OK")
            keyClick(Qt.Key_Backtab)
            compare(scene.Window.activeFocusItem, grid)
            // the add tile is last
            var asked = harness.fileChooserRequests()
            var tiles = grid.count
            keyClick(Qt.Key_End)
            compare(grid.currentItem.objectName, "gridAdd")
            keyClick(Qt.Key_Return)
            compare(harness.fileChooserRequests(), asked + 1, "Enter on the add tile asks for a file")
            verify(editor.opened, "Enter on a tile does not close the editor")
            tryCompare(grid, "count", tiles + 1)
            // the imported image: Delete asks, and the built-in ones are not removed
            keyClick(Qt.Key_Home)
            keyClick(Qt.Key_Delete)
            var question = findChild(editor, "removeQuestion")
            verify(!question.visible, "a built-in image is not offered for removal")
            grid.currentIndex = grid.count - 2
            keyClick(Qt.Key_Delete)
            tryCompare(question, "opened", true)
            compare(question.para, "gif-" + count)
            keyClick(Qt.Key_Escape)
            tryCompare(question, "visible", false)
            harness.answerFileChooser([])
        }

        // The picture picker: preselected from the area's pictures; OK gives the area one
        // picture item per chosen image, in the order chosen.
        function test_selector() {
            verify(ledManager.addRect(1))
            ledManager.setResSelected(2, "gif-2-0" + ledManager.systemSeparator() + "gif-6-0")
            ledManager.openResourceImagesSelector()
            compare(selectorAsked.count, 1)
            var para = selectorAsked.signalArguments[0][0]
            compare(para, "gif-2-0-K)H(V-gif-6-0")
            var selector = createTemporaryObject(selectorComp, scene)
            selector.openWith(para)
            tryCompare(selector, "opened", true)
            waitForRendering(selector.contentItem)
            compare(selector.refs, ["gif-2-0", "gif-6-0"])
            mouseClick(entry(selector, "gridEntry_2"))     // off
            mouseClick(entry(selector, "gridEntry_9"))     // on, last
            mouseClick(findChild(selector.contentItem, "selectorOk"))
            tryCompare(selector, "visible", false)
            selectorAsked.clear()
            ledManager.openResourceImagesSelector()
            compare(selectorAsked.signalArguments[0][0], "gif-6-0-K)H(V-gif-9-0")
        }

        // References to images the catalogue does not have are left out of the choice.
        function test_selectorSkipsMissingImages() {
            verify(ledManager.addRect(1))
            var sep = ledManager.systemSeparator()
            var selector = createTemporaryObject(selectorComp, scene)
            selector.openWith("gif-900-0" + sep + "gif-1-0" + sep + "nothing-1-0" + sep + "gif-1")
            tryCompare(selector, "opened", true)
            compare(selector.refs, ["gif-1-0"])
        }
    }
}
