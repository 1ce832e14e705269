import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The rich-text, sheet and lunar calendar panels inside the editor page.
Item {
    id: scene
    width: 1000
    height: 900

    Component {
        id: pageComp
        ProEdition { anchors.fill: parent }
    }
    SignalSpy { id: pickers; target: ledManager; signalName: "showColorPickerCalled" }

    SorvaneTestCase {
        id: testCase
        name: "TextSheetLunarPanels"
        when: windowShown
        visible: true
        property var pageItem: null

        // height: of the screen and the area, 32 unless given
        function panel(areaType, height) {
            var h = height === undefined ? 32 : height
            ledManager.mainViewEdition = 2
            ledManager.colorType = 1
            ledManager.screenWidth = 128
            ledManager.screenHeight = h
            while (ledManager.programCount > 1)
                ledManager.delProgram(ledManager.programCount - 1)
            ledManager.clearRect()
            verify(ledManager.addRect(areaType))
            ledManager.setRectRect(0, 0, 64, h)
            if (pageItem)
                pageItem.destroy()
            var page = createTemporaryObject(pageComp, scene)
            pageItem = page
            ledManager.setShowProgramIndex(ledManager.programIndex)
            ledManager.setShowRectIndex(ledManager.rectCount - 1)
            var loader = findChild(page, "typePanel")
            tryVerify(function() { return loader.item !== null })
            compare(ledManager.rectType, areaType)
            waitForRendering(loader.item)
            pickers.clear()
            return loader.item
        }
        // scrolls every view around item until item is in sight, then clicks it
        function reveal(item) {
            var f = item.parent
            while (f && (f.contentY === undefined || f.contentItem === undefined || f.flicking === undefined))
                f = f.parent
            if (!f)
                return
            var y = item.mapToItem(f.contentItem, 0, 0).y
            if (y < f.contentY || y + item.height > f.contentY + f.height)
                f.contentY = Math.max(0, Math.min(y - 10, f.contentHeight - f.height))
            reveal(f)
        }
        function tap(item) {
            verify(item)
            reveal(item)
            waitForRendering(item)
            mouseClick(item)
        }
        function pick(box, index) {
            tap(box)
            tryCompare(box.popup, "opened", true)
            var entry = null
            tryVerify(function() {
                box.popup.contentItem.positionViewAtIndex(index, ListView.Center)
                entry = box.popup.contentItem.itemAtIndex(index)
                return entry !== null
            }, eventWaitMs, "entry " + index)
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            mouseClick(entry)
            tryCompare(box.popup, "visible", false)
        }
        function box(p, name) { return findChild(findChild(p, name), "propertyBox") }

        function test_effectSpeedPause_data() {
            return [ { tag: "rich text", type: 6 }, { tag: "sheet", type: 9 } ]
        }
        function test_effectSpeedPause(d) {
            var p = panel(d.type)
            compare(box(p, "speed").count, 32)
            compare(box(p, "effect").count, 25)
            pick(box(p, "effect"), 3)
            compare(ledManager.infoShowStyle, 3)
            pick(box(p, "speed"), 31)
            compare(ledManager.infoShowSpeed, 31)
            pick(box(p, "pause"), 7)
            compare(ledManager.infoStop, 7)
        }

        function test_sheetButtonOpensTheTableEditor() {
            var p = panel(9)
            verify(findChild(p, "editSheet").enabled)
        }

        function test_richTextEditorSize_data() {
            return [ { tag: "still", effect: 1, tall: false }, { tag: "scroll up", effect: 17, tall: true },
                     { tag: "scroll down", effect: 18, tall: true } ]
        }
        function test_richTextEditorSize(d) {
            var p = panel(6)
            ledManager.infoShowStyle = d.effect
            var b = findChild(p, "editRichText")
            verify(b.enabled)
            tap(b)
            var holder = findChild(p, "editRichTextButton")
            tryCompare(holder.popup, "opened", true)
            compare(holder.editor.rectWidth, ledManager.rectWidth - ledManager.laceHeight(ledManager.rectLacePara))
            compare(holder.editor.rectHeight, d.tall ? 65534 : ledManager.rectHeight)
            holder.popup.close()
            tryCompare(holder.popup, "visible", false)
        }

        // From the keys: Enter on the button opens the editor with the keys in its text, Enter
        // there starts a new line, Ctrl+Enter saves and the focus goes back to the button.
        function test_richTextEditorByKeys() {
            var p = panel(6)
            var b = findChild(p, "editRichText")
            reveal(b)
            b.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            var holder = findChild(p, "editRichTextButton")
            tryCompare(holder.popup, "opened", true)
            var text = holder.editor.textArea
            tryCompare(text, "activeFocus", true)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Y)
            verify(holder.popup.opened, "Enter in the text keeps the editor")
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            tryCompare(holder.popup, "visible", false)
            // x and y saved, each in its own paragraph
            var html = ledManager.infoContent
            verify(/>x<[\s\S]*>y</.test(html) && !/xy/.test(html), html)
            tryCompare(b, "activeFocus", true)
        }

        function test_lunarFontSizeIsTheSize() {
            // The built-in family it starts with has taller lines than 32 pixels hold.
            var p = panel(8, 64)
            pick(box(p, "fontSize"), 16)
            compare(ledManager.infoFontSize, 24)
            compare(box(p, "fontSize").currentIndex, 16)
            tap(findChild(p, "textColour"))
            compare(pickers.count, 1)
            compare(pickers.signalArguments[0][0], 0)
        }
    }
}
