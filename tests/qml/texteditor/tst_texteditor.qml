import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../support"
import "qrc:/"

// The text editor page driven by the mouse and keyboard, with the real LEDManager: the
// toolbar changes the document at the selection, and the page hands back the stored form.
Item {
    id: scene
    width: 900
    height: 700

    Component {
        id: editorComp
        TextEditor { anchors.fill: parent; rectWidth: 240; rectHeight: 64 }
    }
    Component {
        id: buttonComp
        EditRichTextButton { width: 200 }
    }
    SignalSpy { id: finished; signalName: "editFinished" }
    SignalSpy { id: messages; target: ledManager; signalName: "showMsgCalled" }

    SorvaneTestCase {
        name: "TextEditor"
        when: windowShown
        visible: true

        function init() {
            ledManager.colorType = 1 // a full-colour screen: the picker offers every colour
            ledManager.screenWidth = 256
            ledManager.screenHeight = 128
            ledManager.clearRect()
            verify(ledManager.addRect(6))
            ledManager.setRectRect(0, 0, 240, 64)
            ledManager.infoShowStyle = 0
            finished.clear()
        }
        function editor(text) {
            var e = createTemporaryObject(editorComp, scene, { text: text || "" })
            finished.target = e
            waitForRendering(e)
            return e
        }
        function html(e) { return e.textArea.getFormattedText(0, e.textArea.length) }
        function typeText(e, words) {
            mouseClick(e.textArea, 20, 10)
            tryVerify(function() { return e.textArea.activeFocus })
            for (var i = 0; i < words.length; ++i)
                keyClick(words.charAt(i))
        }
        function selectRange(e, from, to) {
            e.textArea.select(from, to)
            compare(e.handler.selectionStart, from)
            compare(e.handler.selectionEnd, to)
        }
        function click(e, name) {
            var b = findChild(e, name)
            verify(b, name)
            mouseClick(b)
        }
        function pick(box, index) {
            waitForRendering(box)
            mouseClick(box)
            tryCompare(box.popup, "opened", true)
            box.popup.contentItem.positionViewAtIndex(index, ListView.Center)
            var entry = box.popup.contentItem.itemAtIndex(index)
            verify(entry)
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            mouseClick(entry)
            tryCompare(box.popup, "visible", false)
        }

        function test_typedTextTurnsRed() {
            var e = editor()
            typeText(e, "hello world")
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Home)
            // every word the cursor passed is red in the document, not only on the screen
            var text = html(e)
            verify(text.indexOf("color:#ff0000") >= 0, text)
            verify(text.indexOf("color:#000000") < 0, text)
            compare(e.handler.textColor, Qt.rgba(1, 0, 0, 1))
            compare(String(findChild(e, "textColorSwatch").color), "#ff0000")
        }

        function test_toolbarChangesTheSelection() {
            var e = editor()
            typeText(e, "alpha beta")
            selectRange(e, 0, 5)
            click(e, "textBold")
            verify(e.handler.bold)
            verify(findChild(e, "textBold").highlighted)
            click(e, "textUnderline")
            verify(e.handler.underline)
            // the size box's list
            var size = findChild(e, "textSizeBox")
            mouseClick(findChild(size, "comboMore"))
            var menu = findChild(size, "comboMenu")
            tryCompare(menu, "opened", true)
            var entry = findChild(menu.contentItem, "comboEntry13") // "20"
            verify(entry)
            tryVerify(function() { return entry.visible && entry.width > 0 })
            mouseClick(entry)
            compare(e.handler.fontSize, 20)
            click(e, "textAlign1")
            compare(e.handler.alignment & Qt.AlignHCenter, Qt.AlignHCenter)
            var spin = findChild(e, "textLineSpacing")
            mouseClick(spin, spin.width - 8, spin.height / 2) // the up indicator
            compare(e.handler.lineHeight, 1)
            var text = html(e)
            verify(text.indexOf("font-weight:600") >= 0, text)
            verify(text.indexOf("font-size:20pt") >= 0, text)
            verify(text.indexOf("align=\"center\"") >= 0, text)
            // outside the selection nothing changed
            e.textArea.deselect()
            e.textArea.cursorPosition = 8
            verify(!e.handler.bold)
            compare(e.handler.fontSize, 0)
            compare(findChild(e, "textSizeBox").val, "16")
        }

        function test_colourSwatches() {
            var e = editor()
            typeText(e, "green words")
            selectRange(e, 0, 5)
            click(e, "textColorSwatch")
            var picker = findChild(e, "textColorPicker")
            tryCompare(picker, "opened", true)
            var chosen = null
            for (var i = 0; i < 8 && !chosen; ++i) {
                var s = findChild(picker.contentItem, "swatch" + i)
                if (s && s.isColor && s.entry.toLowerCase() !== "#ff0000")
                    chosen = s
            }
            verify(chosen, "a colour other than red")
            tryVerify(function() { return chosen.x > 0 || chosen.y > 0 })
            wait(50)
            mouseClick(chosen)
            compare(String(e.handler.textColor), chosen.entry.toLowerCase())
            verify(html(e).indexOf("color:" + chosen.entry.toLowerCase()) >= 0)
            if (picker.visible)
                picker.close()
            // the background swatch blacks out the whole document's background
            click(e, "textBackSwatch")
            verify(html(e).indexOf("background-color:#000000") >= 0, html(e))
            compare(String(findChild(e, "textBackSwatch").color), "#000000")
        }

        function test_fontBox() {
            var e = editor()
            typeText(e, "one two")
            selectRange(e, 0, 3)
            var box = findChild(findChild(e, "textFontBox"), "fontBox")
            pick(box, 2)
            compare(e.handler.fontFamily, ledManager.fontName(2))
            e.textArea.deselect()
            e.textArea.cursorPosition = 1
            compare(box.currentIndex, ledManager.fontIndex(e.handler.fontFamily))
            compare(box.currentIndex, 2)
            e.textArea.cursorPosition = 6
            compare(box.currentIndex, ledManager.fontIndex(e.handler.fontFamily))
            verify(box.currentIndex !== 2)
        }

        function test_saveAndExit() {
            var e = editor()
            typeText(e, "saved words")
            selectRange(e, 0, 5)
            click(e, "textBold")
            var stored = e.handler.toHtml()
            click(e, "textSaveAndExit")
            compare(finished.count, 1)
            verify(ledManager.infoContent.indexOf("font-weight:600") >= 0)
            compare(harness.runPeer("richtext.py", [], stored), "saved words")
            compare(e.handler.toHtml(), stored)
            // the item now holds exactly what the page handed over
            var again = editor(ledManager.infoContent)
            compare(harness.runPeer("richtext.py", [], again.handler.toHtml()), "saved words")
            again.textArea.cursorPosition = 2
            verify(again.handler.bold)
        }

        // A stored text naming a picture on the disk opens with the text only: the page
        // loads nothing the text names.
        function test_namedPictureNotLoaded() {
            var picture = Qt.resolvedUrl("../../data/crop/400x200.png")
            var e = editor("<p>before<img src=\"" + picture + "\">after</p>"
                           + "<table background=\"" + picture + "\"><tr><td>cell</td></tr></table>")
            var text = html(e)
            verify(text.indexOf("before") >= 0 && text.indexOf("cell") >= 0, text)
            verify(text.indexOf("<img") < 0, text)
            verify(text.indexOf("400x200") < 0, text)
        }

        function test_previewShownThenDeleted() {
            var e = editor()
            typeText(e, "preview me")
            click(e, "textPreview")
            var popup = findChild(e, "textPreviewPopup")
            tryCompare(popup, "opened", true)
            var image = findChild(e, "textPreviewImage")
            var url = String(image.source)
            verify(/^file:\/\/\/.*rtPreview[0-9]+\.png$/.test(url), url)
            tryCompare(image, "status", Image.Ready)
            compare(harness.runPeer("path_exists.py", [url]), "yes")
            compare(image.implicitWidth, 240)
            compare(image.implicitHeight, 64)
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
            compare(harness.runPeer("path_exists.py", [url]), "no")
        }

        function test_contextMenuAndIdlePopups() {
            var e = editor()
            typeText(e, "copy me")
            e.textArea.select(0, 4)
            mouseClick(e.textArea, 20, 10, Qt.RightButton)
            var menu = findChild(e, "textContextMenu")
            tryCompare(menu, "opened", true)
            compare(menu.count, 3)
            compare(menu.itemAt(0).text, "Copy")
            compare(menu.itemAt(1).text, "Cut")
            compare(menu.itemAt(2).text, "Paste")
            mouseClick(menu.itemAt(1))
            tryCompare(menu, "visible", false)
            compare(e.textArea.getText(0, e.textArea.length), " me")
            // the table popups wait with their defaults; nothing on the page opens them
            var table = findChild(e, "insertTablePopup")
            compare([table.rows, table.columns, table.visible], [3, 3, false])
            compare(findChild(e, "rowColumnPopup").count, 1)
            var merge = findChild(e, "mergeCellPopup")
            compare([merge.right, merge.down, merge.visible], [1, 0, false])
            verify(!findChild(e, "backColorPopup").visible)
        }

        // A stored text the editor cannot show stays as it is stored: the panel says why and
        // does not open an empty page, and a page given such a text saves nothing over it.
        function test_refusedTextIsKept() {
            var refused = "<table><tr><td>".repeat(14) + "x"
            ledManager.infoShowStyle = 0
            ledManager.infoContent = Qt.btoa(refused).replace(/\+/g, "-").replace(/\//g, "_")
            compare(ledManager.infoContent, refused)
            messages.clear()
            var b = createTemporaryObject(buttonComp, scene)
            waitForRendering(b)
            var button = findChild(b, "editRichText")
            for (var round = 0; round < 2; ++round) {
                mouseClick(button)
                compare(messages.count, round + 1)
                var said = messages.signalArguments[round][0]
                verify(said.indexOf("nested more than 8 levels deep") >= 0, said)
                verify(said.indexOf("The editor does not open it, and the area keeps its text as it is stored.") > 0, said)
                verify(!b.popup.visible)
                compare(b.editor, null)
                compare(ledManager.infoContent, refused)
            }

            var e = editor(refused)
            compare(e.refusal, messages.signalArguments[0][0])
            var notice = findChild(e, "textRefusal")
            verify(notice.visible)
            compare(notice.text, e.refusal)
            verify(!findChild(e, "textSaveAndExit").enabled)
            e.saveAndExit() // as Ctrl+Enter asks it
            compare(finished.count, 1)
            compare(ledManager.infoContent, refused)
            // a text it can show clears the notice
            e.text = "<p>plain</p>"
            compare(e.refusal, "")
            verify(!notice.visible)
            verify(findChild(e, "textSaveAndExit").enabled)
        }

        function test_panelOpensThePage_data() {
            return [{ tag: "effect 17", style: 17, height: 65534 },
                    { tag: "effect 18", style: 18, height: 65534 },
                    { tag: "effect 0", style: 0, height: 64 }]
        }
        function test_panelOpensThePage(data) {
            ledManager.rectLacePara = "lace-lace/02002001.bmp-1-2"
            var lace = ledManager.laceHeight(ledManager.rectLacePara)
            verify(lace > 0)
            ledManager.infoShowStyle = data.style
            var first = editor()
            typeText(first, "from the item")
            click(first, "textSaveAndExit")
            var b = createTemporaryObject(buttonComp, scene)
            waitForRendering(b)
            var button = findChild(b, "editRichText")
            verify(button.enabled)
            mouseClick(button)
            tryCompare(b.popup, "opened", true)
            var page = b.editor
            compare(page.rectWidth, 240 - lace)
            compare(page.rectHeight, data.height)
            compare(page.text, ledManager.infoContent)
            verify(page.textArea.text.indexOf("from the item") >= 0)
            mouseClick(findChild(page, "textSaveAndExit"))
            tryCompare(b.popup, "visible", false)
        }
    }
}
