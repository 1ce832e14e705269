import QtQuick 2.15
import QtQuick.Controls 2.15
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
        function entry(popup, name) {
            var grid = findChild(popup.contentItem, popup === null ? "" : (popup.objectName === "backgroundEditor" ? "backgroundGrid" : "selectorGrid"))
            var found = null
            tryVerify(function() {
                found = findChild(grid, name)
                if (!found)
                    grid.contentY = Math.min(grid.contentY + 200, Math.max(0, grid.contentHeight - grid.height))
                return found !== null
            }, eventWaitMs, name)
            grid.positionViewAtIndex(grid.indexAt(found.x + 1, found.y + 1), GridView.Contain)
            waitForRendering(grid)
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
            verify(!findChild(editor.contentItem, "gridRemove_0").visible)
            var remove = findChild(added, "gridRemove_" + count)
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
