import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Controls.js" as Controls
import tool.kav.windowoverlay 1.0

// The rich-text panel's way into the editor page: the page opens in a popup at the size of
// the current area's text (as tall as the text for the scrolling effects 17 and 18).
Item {
    id: root
    implicitWidth: Math.max(Theme.buttonWidth, Math.ceil(caption.advanceWidth) + 4 * Theme.innerMargin)
    implicitHeight: Theme.inputHeight
    property alias popup: editorPopup
    readonly property var editor: editorLoader.item

    function openEditor() {
        editorLoader.active = false
        editorLoader.active = true
        Controls.finishLoading(editorLoader)
        var page = editorLoader.item
        var style = ledManager.infoShowStyle
        page.rectWidth = ledManager.rectWidth - ledManager.laceHeight(ledManager.rectLacePara)
        page.rectHeight = style === 17 || style === 18 ? 65534 : ledManager.rectHeight
        page.text = ledManager.infoContent
        // A stored text the page cannot show is not opened (the page has said why): an
        // empty page would invite a Save that replaces it.
        if (page.refusal !== "") {
            editorLoader.active = false
            return
        }
        editorPopup.open()
    }

    TextMetrics {
        id: caption
        font.pixelSize: Theme.inputFontSize
        text: button.text
    }

    ButtonItem {
        id: button
        objectName: "editRichText"
        anchors.fill: parent
        text: qsTr("EditRichText")
        onUserClicked: root.openEditor()
    }

    // the keys go to the text as the editor opens; Ctrl+Enter saves, as in the caption's editor
    LazyPopup {
        id: editorPopup
        objectName: "textEditorPopup"
        firstFocus: editorLoader.item ? editorLoader.item.textArea : null
        onEnterPressed: if (editorLoader.item) editorLoader.item.saveAndExit()
        parent: WindowOverlay.overlay
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        width: parent ? Math.min(parent.width, Math.max(700, (editorLoader.item ? editorLoader.item.rectWidth : 0) + 60)) : 700
        height: parent ? parent.height * 0.9 : 500
        modal: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        onClosed: editorLoader.active = false
        contentItem: Loader {
            id: editorLoader
            active: false
            sourceComponent: Component {
                TextEditor {
                    onEditFinished: editorPopup.close()
                }
            }
        }
    }
}
