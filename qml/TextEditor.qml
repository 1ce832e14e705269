import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import tool.kav.texteditor 1.0
import "qrc:/"
import "qrc:/Pickers.js" as Pickers
import tool.kav.windowoverlay 1.0

// The rich-text editor page: a black page as wide as the area, a toolbar that reads and
// sets the formats at the cursor through DocumentHandler, and the preview of the result.
Rectangle {
    id: root
    property int rectWidth: 128
    property int rectHeight: 64
    property string text
    signal editFinished()

    readonly property var fontSizes: ["5", "5.5", "6.5", "7.5", "8", "9", "10", "10.5", "11", "12", "14",
                                      "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"]
    property alias handler: handler
    property alias textArea: textArea
    property string previewPath
    // Why the text the page was given cannot be shown here (empty when it can): the page
    // then says so, and Save and exit leaves the area's stored text as it is.
    readonly property string refusal: handler.refusal

    color: Theme.window
    implicitWidth: Math.max(toolbar.implicitWidth, rectWidth) + 2 * Theme.spacing
    implicitHeight: 480

    DocumentHandler {
        id: handler
        document: textArea.textDocument
        cursorPosition: textArea.cursorPosition
        selectionStart: textArea.selectionStart
        selectionEnd: textArea.selectionEnd
        pageWidth: root.rectWidth
        pageHeight: root.rectHeight
        dpi: Math.round(Screen.pixelDensity * 25.4)
        onLoaded: textArea.text = handler.safeHtml(text)
        onError: ledManager.showMsg(message)
        onFontSizeChanged: sizeBox.val = root.sizeText(handler.fontSize)
    }

    // Sizes a text never set read 0; the toolbar offers the size new text gets.
    function sizeText(size) { return String(size > 0 ? size : 16) }

    function preview() {
        var path = ledManager.printRichText(handler.toHtml())
        if (path === "")
            return
        previewPath = path
        previewImage.source = ""
        previewImage.source = Pickers.imageUrl(path)
        previewPopup.open()
    }
    function saveAndExit() {
        if (root.refusal === "")
            ledManager.infoContent = handler.toHtml()
        root.editFinished()
    }

    Flow {
        id: toolbar
        objectName: "textEditorToolbar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.spacing
        spacing: Theme.smallSpacing

        KAVFontCombox {
            id: fontBox
            objectName: "textFontBox"
            width: 160
            currentIndex: ledManager.fontIndex(handler.fontFamily)
            onSelected: {
                handler.fontFamily = ledManager.fontName(index)
                // the box set its own index: follow the cursor again
                currentIndex = Qt.binding(function() { return ledManager.fontIndex(handler.fontFamily) })
            }
        }
        KAVEditableComboBox {
            id: sizeBox
            objectName: "textSizeBox"
            width: 90
            model: root.fontSizes
            val: root.sizeText(handler.fontSize)
            onValueChanged: {
                var size = parseFloat(val)
                if (size > 0)
                    handler.fontSize = size
            }
        }
        ColourSwatch {
            id: colorSwatch
            objectName: "textColorSwatch"
            width: Theme.inputHeight; height: Theme.inputHeight
            color: handler.textColor
            border.color: Theme.border
            onUserClicked: colorPicker.open()
        }
        ColourSwatch {
            objectName: "textBackSwatch"
            width: Theme.inputHeight; height: Theme.inputHeight
            color: handler.textBackColor
            border.color: Theme.border
            Rectangle { anchors.centerIn: parent; width: parent.width / 2; height: 3; color: "white" }
            onUserClicked: handler.setBackground()
        }
        Repeater {
            model: [{ name: "textBold", glyph: "B" }, { name: "textItalic", glyph: "I" },
                    { name: "textUnderline", glyph: "U" }]
            delegate: Button {
                objectName: modelData.name
                width: Theme.inputHeight; height: Theme.inputHeight
                readonly property bool on: index === 0 ? handler.bold : index === 1 ? handler.italic
                                                                                   : handler.underline
                highlighted: on
                text: modelData.glyph
                font.bold: index === 0
                font.italic: index === 1
                font.underline: index === 2
                onClicked: {
                    if (index === 0) handler.bold = !on
                    else if (index === 1) handler.italic = !on
                    else handler.underline = !on
                }
            }
        }
        Repeater {
            model: [Qt.AlignLeft, Qt.AlignHCenter, Qt.AlignRight]
            delegate: Button {
                id: alignButton
                objectName: "textAlign" + index
                width: Theme.inputHeight; height: Theme.inputHeight
                readonly property real shift: [0, 0.5, 1][index]
                highlighted: (handler.alignment & modelData) !== 0
                onClicked: handler.alignment = modelData
                // Four lines set the way the button sets the text.
                contentItem: Item {
                    Column {
                        anchors.centerIn: parent
                        width: 18
                        spacing: 3
                        Repeater {
                            model: [18, 10, 18, 12]
                            delegate: Rectangle {
                                height: 2
                                width: modelData
                                x: (18 - width) * alignButton.shift
                                color: alignButton.highlighted ? "white" : Theme.controlText
                            }
                        }
                    }
                }
            }
        }
        Row {
            spacing: Theme.smallSpacing
            height: Theme.inputHeight
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("lineSpacing")
                color: Theme.text
            }
            KAVSpinBox {
                id: lineSpacing
                objectName: "textLineSpacing"
                from: -1000
                to: 1000
                editable: true
                value: handler.lineHeight
                onValueModified: handler.lineHeight = value
            }
        }
        Button {
            objectName: "textUndo"
            height: Theme.inputHeight
            text: qsTr("Undo")
            enabled: textArea.canUndo
            onClicked: textArea.undo()
        }
        Button {
            objectName: "textRedo"
            height: Theme.inputHeight
            text: qsTr("Redo")
            enabled: textArea.canRedo
            onClicked: textArea.redo()
        }
        Button {
            objectName: "textPreview"
            height: Theme.inputHeight
            text: qsTr("Preview")
            onClicked: root.preview()
        }
        Button {
            objectName: "textSaveAndExit"
            height: Theme.inputHeight
            text: qsTr("SaveAndExit")
            enabled: root.refusal === ""
            onClicked: root.saveAndExit()
        }
    }

    Flickable {
        id: page
        anchors.top: toolbar.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.margins: Theme.spacing
        // As wide as the area, so that lines break where they will on the screen.
        width: root.rectWidth
        clip: true
        ScrollBar.vertical: ScrollBar {}

        // the page shows that it has the keys by a frame, as the other fields do
        Rectangle {
            objectName: "textAreaFocusRing"
            parent: page
            anchors.fill: parent
            z: 2
            visible: textArea.activeFocus
            color: "transparent"
            border.width: Theme.focusRingWidth
            border.color: Theme.focusRing
        }

        TextArea.flickable: TextArea {
            id: textArea
            objectName: "textArea"
            padding: 0
            textFormat: TextEdit.RichText
            wrapMode: TextEdit.Wrap
            color: "red"
            selectByMouse: true
            persistentSelection: true
            selectionColor: "#4060a0"
            text: handler.safeHtml(root.text)
            background: Rectangle { color: "black" }
            // Tab and Shift+Tab move the focus, as in every popup: the tool bar is reached so
            Keys.onTabPressed: function (event) {
                textArea.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                event.accepted = true
            }
            Keys.onBacktabPressed: function (event) {
                textArea.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                event.accepted = true
            }
            Label {
                objectName: "textRefusal"
                anchors.fill: parent
                anchors.margins: Theme.spacing
                visible: root.refusal !== ""
                text: root.refusal
                color: Theme.text
                wrapMode: Text.Wrap
            }
            cursorDelegate: Rectangle {
                id: caret
                width: 2
                color: "white"
                visible: textArea.activeFocus && blink.shown
                Timer {
                    id: blink
                    property bool shown: true
                    interval: Math.max(50, Qt.styleHints.cursorFlashTime / 2)
                    // a flash time of 0 means a caret that does not blink
                    running: textArea.activeFocus && Qt.styleHints.cursorFlashTime > 0
                    repeat: true
                    onTriggered: shown = !shown
                    onRunningChanged: shown = true
                }
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: contextMenu.popup()
            }
            Menu {
                id: contextMenu
                objectName: "textContextMenu"
                MenuItem { text: qsTr("Copy"); onTriggered: textArea.copy() }
                MenuItem { text: qsTr("Cut"); onTriggered: textArea.cut() }
                MenuItem { text: qsTr("Paste"); onTriggered: textArea.paste() }
            }
        }
    }

    KAVColorPicker {
        id: colorPicker
        objectName: "textColorPicker"
        parent: WindowOverlay.overlay
        onSelectedColorChanged: handler.textColor = curColor
    }

    Popup {
        id: previewPopup
        objectName: "textPreviewPopup"
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: Theme.spacing
        background: Rectangle { color: Theme.panel; border.color: Theme.border }
        contentItem: Flickable {
            implicitWidth: Math.min(previewImage.implicitWidth, root.width - 4 * Theme.spacing)
            implicitHeight: Math.min(previewImage.implicitHeight, root.height - 4 * Theme.spacing)
            contentWidth: previewImage.implicitWidth
            contentHeight: previewImage.implicitHeight
            clip: true
            Image {
                id: previewImage
                objectName: "textPreviewImage"
                cache: false
                smooth: false
            }
        }
        onClosed: {
            previewImage.source = ""
            if (root.previewPath !== "")
                ledManager.deleteFile(root.previewPath)
            root.previewPath = ""
        }
    }

    // Table and background popups: kept for the table slots; no control opens them.
    Popup {
        id: insertTablePopup
        objectName: "insertTablePopup"
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        modal: true
        property alias rows: tableRows.value
        property alias columns: tableColumns.value
        property color borderColor: "red"
        contentItem: Column {
            spacing: Theme.smallSpacing
            Label { text: qsTr("InsertTable") }
            Row { spacing: Theme.smallSpacing
                Label { text: qsTr("Rows"); anchors.verticalCenter: parent.verticalCenter }
                SpinBox { id: tableRows; from: 1; to: 99; value: 3 } }
            Row { spacing: Theme.smallSpacing
                Label { text: qsTr("Columns"); anchors.verticalCenter: parent.verticalCenter }
                SpinBox { id: tableColumns; from: 1; to: 99; value: 3 } }
            Row { spacing: Theme.smallSpacing
                Label { text: qsTr("BorderColor"); anchors.verticalCenter: parent.verticalCenter }
                Rectangle { width: 24; height: 24; color: insertTablePopup.borderColor } }
            Button {
                text: qsTr("Confirm")
                onClicked: {
                    handler.insertTable(tableRows.value, tableColumns.value, insertTablePopup.borderColor)
                    insertTablePopup.close()
                }
            }
        }
    }
    Popup {
        id: rowColumnPopup
        objectName: "rowColumnPopup"
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        modal: true
        property alias count: rowColumnCount.value
        contentItem: Column {
            spacing: Theme.smallSpacing
            Row { spacing: Theme.smallSpacing
                Label { text: qsTr("Count"); anchors.verticalCenter: parent.verticalCenter }
                SpinBox { id: rowColumnCount; from: 1; to: 99; value: 1 } }
            Repeater {
                model: [qsTr("DeleteRows"), qsTr("DeleteColumns"), qsTr("InsertRows"), qsTr("InsertColumns")]
                delegate: Button {
                    text: modelData
                    onClicked: {
                        handler.modifyTable(index, rowColumnCount.value)
                        rowColumnPopup.close()
                    }
                }
            }
        }
    }
    Popup {
        id: mergePopup
        objectName: "mergeCellPopup"
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        modal: true
        property alias right: mergeRight.value
        property alias down: mergeDown.value
        contentItem: Column {
            spacing: Theme.smallSpacing
            Label { text: qsTr("MergeCells") }
            Row { spacing: Theme.smallSpacing
                Label { text: qsTr("CellsRight"); anchors.verticalCenter: parent.verticalCenter }
                SpinBox { id: mergeRight; from: 0; to: 99; value: 1 } }
            Row { spacing: Theme.smallSpacing
                Label { text: qsTr("CellsDown"); anchors.verticalCenter: parent.verticalCenter }
                SpinBox { id: mergeDown; from: 0; to: 99; value: 0 } }
            Button {
                text: qsTr("Confirm")
                onClicked: {
                    handler.mergeCell(mergeDown.value, mergeRight.value)
                    mergePopup.close()
                }
            }
        }
    }
    Popup {
        id: backColorPopup
        objectName: "backColorPopup"
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        modal: true
        contentItem: Column {
            spacing: Theme.smallSpacing
            Label { text: qsTr("BackgroundColor") }
            Row {
                spacing: Theme.smallSpacing
                Repeater {
                    model: ["black", "red", "lime", "yellow", "blue", "magenta", "cyan", "white"]
                    delegate: Rectangle {
                        width: 24; height: 24; color: modelData; border.color: Theme.border
                        MouseArea {
                            anchors.fill: parent
                            onClicked: { handler.textBackColor = modelData; backColorPopup.close() }
                        }
                    }
                }
            }
        }
    }
}
