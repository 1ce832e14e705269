import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/PanelLists.js" as Lists

// The caption and animation panel. Controls show the current item and write only on the
// operator's actions; the list of texts is the one state the panel keeps.
Column {
    id: root
    width: parent ? parent.width : 600
    spacing: Theme.smallSpacing

    readonly property bool edition2: ledManager.mainViewEdition === 2
    readonly property bool animation: ledManager.rectType === 7
    readonly property bool caption: ledManager.rectType === 0
    readonly property bool listShown: edition2 && caption
    readonly property bool singleField: !edition2 || animation
    property int selectedRow: -1
    property bool editingNew: false
    // the styles' twenty animated pictures load once an animation area shows them
    property bool stylesMade: false
    onAnimationChanged: if (animation) stylesMade = true

    ListModel { id: rows }

    // A list beside its caption: the given width, or wider where the caption needs it.
    FontMetrics { id: captionMetrics; font.pixelSize: Theme.inputFontSize }
    // widestEntry: the row's own measure of its list; beside it the row holds the list's
    // arrow, the text's margins and its own
    function rowWidth(caption, least, widestEntry) {
        var widest = Math.max(70, widestEntry)
        return Math.max(least, Math.ceil(captionMetrics.advanceWidth(caption) + widest) + 70)
    }

    function fill(list) {
        rows.clear()
        for (var i = 0; i < list.length; ++i)
            rows.append({ content: list[i] })
        selectRow(rows.count > 0 ? 0 : -1)
        if (singleField)
            single.text = rows.count > 0 ? rows.get(0).content : ""
    }
    function selectRow(row) {
        selectedRow = row
        if (row >= 0)
            ledManager.setShowInfoIndex(row)
    }
    function moveRow(row, to) {
        if (row < 0 || to < 0 || row >= rows.count || to >= rows.count)
            return
        ledManager.exchangeInfo(row, to)
        rows.move(row, to, 1)
        selectRow(to)
    }
    function deleteRow(row) {
        if (row < 0 || row >= rows.count)
            return
        ledManager.deleteCaption(row)
        rows.remove(row)
        selectRow(rows.count > 0 ? 0 : -1)
    }
    // Edit with no row chosen adds a text; otherwise it changes the chosen row.
    function openEditor(newText) {
        editingNew = newText || selectedRow < 0
        textPopup.make()
        textPopup.contentItem.item.area.text = editingNew ? "" : rows.get(selectedRow).content
        textPopup.open()
    }
    function save(text) {
        if (text === "")
            return false
        if (editingNew) {
            selectedRow = -1        // the new item's text is not the chosen row's
            ledManager.addCaption(text)
            rows.append({ content: ledManager.infoContent })
            selectRow(rows.count - 1)
        } else {
            ledManager.infoContent = text
            rows.setProperty(selectedRow, "content", ledManager.infoContent)
        }
        return true
    }

    Component.onCompleted: {
        fill(ledManager.rectInfoContents())
        if (animation)
            stylesMade = true
    }
    Connections {
        target: ledManager
        function onRefreshInfoList(content, type) {
            if (type === 0 || type === 7)
                root.fill(content === "" ? [] : content.split(ledManager.systemSeparator()))
        }
        function onInfoContentChanged() {
            if (root.selectedRow >= 0 && root.selectedRow < rows.count)
                rows.setProperty(root.selectedRow, "content", ledManager.infoContent)
        }
    }

    // --- the texts -----------------------------------------------------------------------
    Row {
        visible: root.listShown
        spacing: Theme.spacing
        Rectangle {
            id: textListFrame
            objectName: "textListFrame"
            width: root.width - buttons.width - Theme.spacing
            height: Math.max(4 * Theme.smallControlHeight + 6, buttons.height)
            border.width: activeFocus ? Theme.focusRingWidth : 1
            border.color: activeFocus ? Theme.focusRing : Theme.controlFrame
            color: Theme.controlBackground
            // the rows are one stop (the frame, so that no row item holds the keys): the
            // arrows choose the row Edit, Delete and the arrows beside act on (the first row
            // when none is chosen yet)
            activeFocusOnTab: rows.count > 0
            Keys.onPressed: {
                var to = event.key === Qt.Key_Up ? root.selectedRow - 1
                       : event.key === Qt.Key_Down ? root.selectedRow + 1
                       : event.key === Qt.Key_Home ? 0
                       : event.key === Qt.Key_End ? rows.count - 1 : -2
                if (to === -2)
                    return
                event.accepted = true
                if (root.selectedRow < 0)
                    to = 0
                if (to >= 0 && to < rows.count)
                    root.selectRow(to)
            }
            ListView {
                id: textList
                objectName: "textList"
                anchors.fill: parent
                anchors.margins: 3
                clip: true
                model: rows
                currentIndex: root.selectedRow
                delegate: Rectangle {
                    objectName: "textRow" + index
                    width: textList.width
                    height: Theme.smallControlHeight
                    color: index === root.selectedRow ? Theme.controlPressed : "transparent"
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: Theme.innerMargin
                        verticalAlignment: Text.AlignVCenter
                        // (a row being removed has no content left)
                        text: model.content !== undefined ? model.content : ""
                        elide: Text.ElideRight
                        font.pixelSize: Theme.inputFontSize
                        color: Theme.controlText
                    }
                    MouseArea { anchors.fill: parent; onClicked: root.selectRow(index) }
                }
            }
        }
        Column {
            id: buttons
            spacing: 2
            // short buttons, taller where their script's letters stack (Tibetan)
            readonly property real textButtonHeight: Math.min(Theme.inputHeight,
                Math.max(addText.fullLabelHeight, editText.fullLabelHeight, deleteText.fullLabelHeight))
            ButtonItem { id: addText; objectName: "addText"; height: buttons.textButtonHeight; text: qsTr("Add"); onUserClicked: root.openEditor(true) }
            ButtonItem { id: editText; objectName: "editText"; height: buttons.textButtonHeight; text: qsTr("Edit"); onUserClicked: root.openEditor(false) }
            ButtonItem { id: deleteText; objectName: "deleteText"; height: buttons.textButtonHeight; text: qsTr("Delete"); enabled: root.selectedRow >= 0; onUserClicked: root.deleteRow(root.selectedRow) }
            Row {
                spacing: 2
                ButtonItem { objectName: "upText"; width: Theme.buttonWidth / 2 - 1; height: Theme.smallControlHeight; iconSource: "qrc:/icon/row_up.png"; onUserClicked: root.moveRow(root.selectedRow, root.selectedRow - 1) }
                ButtonItem { objectName: "downText"; width: Theme.buttonWidth / 2 - 1; height: Theme.smallControlHeight; iconSource: "qrc:/icon/row_down.png"; onUserClicked: root.moveRow(root.selectedRow, root.selectedRow + 1) }
            }
        }
    }

    KAVTextInput {
        id: single
        objectName: "singleText"
        visible: root.singleField
        width: root.width
        onEndEdit: if (text !== "") ledManager.infoContent = text
    }

    // The text is typed at once: the box has the focus, its text written light on the
    // fields' dark face, the cursor after what is there. Ctrl+Enter saves (Enter starts a
    // new line), Escape leaves the text as it was.
    LazyPopup {
        id: textPopup
        objectName: "textPopup"
        modal: true
        width: Math.min(root.width, 520)
        padding: Theme.spacing
        background: Rectangle { color: Theme.panel; border.color: Theme.controlFrame; radius: Theme.radius }
        onOpened: contentItem.item.area.cursorPosition = contentItem.item.area.length
        onEnterPressed: if (root.save(contentItem.item.area.text)) close()
        contentItem: Loader {
            active: textPopup.made
            sourceComponent: Column {
                property alias area: editArea
                spacing: Theme.smallSpacing
                Component.onCompleted: textPopup.firstFocus = editArea
                TextArea {
                    id: editArea
                    objectName: "editArea"
                    width: textPopup.availableWidth
                    height: 100
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    font.pixelSize: Theme.inputFontSize
                    color: Theme.controlText
                    // Tab and Shift+Tab move the focus, as in every popup: a caption holds no tabs
                    Keys.onTabPressed: function (event) {
                        editArea.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        event.accepted = true
                    }
                    Keys.onBacktabPressed: function (event) {
                        editArea.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        event.accepted = true
                    }
                    background: Rectangle {
                        color: Theme.field
                        border.width: editArea.activeFocus ? Theme.focusRingWidth : 1
                        border.color: editArea.activeFocus ? Theme.focusRing : Theme.controlFrame
                    }
                }
                Row {
                    spacing: Theme.smallSpacing
                    ButtonItem { objectName: "copyText"; text: qsTr("Copy"); onUserClicked: editArea.copy() }
                    ButtonItem { objectName: "cutText"; text: qsTr("Cut"); onUserClicked: editArea.cut() }
                    ButtonItem { objectName: "pasteText"; text: qsTr("Paste"); onUserClicked: editArea.paste() }
                    ButtonItem {
                        objectName: "saveText"
                        text: qsTr("Save")
                        onUserClicked: if (root.save(editArea.text)) textPopup.close()
                    }
                }
            }
        }
    }

    // --- font ----------------------------------------------------------------------------
    Flow {
        width: root.width
        spacing: Theme.spacing
        KAVFontCombox {
            objectName: "font"
            width: 200
            currentIndex: ledManager.infoFontIndex
            onSelected: ledManager.infoFontIndex = index
        }
        PropertyItem {
            objectName: "fontSize"
            width: root.rowWidth(text, 200, widestEntry())
            text: qsTr("FontSize")
            model: Lists.captionFontSizes()
            currentIndex: ledManager.infoFontSize
            onSelected: ledManager.infoFontSize = selectedIndex
        }
        ColourSwatch {
            objectName: "textColour"
            color: ledManager.infoColor
            onUserClicked: ledManager.showColorPicker(0, ledManager.infoColor)
        }
        ButtonItem { objectName: "bold"; width: 40; text: "B"; color: ledManager.infoFontBold ? Theme.controlPressed : Theme.controlBackground; onUserClicked: ledManager.infoFontBold = !ledManager.infoFontBold }
        ButtonItem { objectName: "italic"; width: 40; text: "I"; color: ledManager.infoFontItalic ? Theme.controlPressed : Theme.controlBackground; onUserClicked: ledManager.infoFontItalic = !ledManager.infoFontItalic }
        ButtonItem { objectName: "underline"; width: 40; text: "U"; color: ledManager.infoFontUnderLine ? Theme.controlPressed : Theme.controlBackground; onUserClicked: ledManager.infoFontUnderLine = !ledManager.infoFontUnderLine }
    }

    // --- placing (captions) --------------------------------------------------------------
    Flow {
        visible: root.caption
        width: root.width
        spacing: Theme.spacing
        Repeater {
            model: [qsTr("AlignLeft"), qsTr("AlignHCenter"), qsTr("AlignRight")]
            ButtonItem {
                objectName: "xAlign" + index
                text: modelData
                color: ledManager.infoXAlign === index ? Theme.controlPressed : Theme.controlBackground
                onUserClicked: ledManager.infoXAlign = index
            }
        }
        Repeater {
            model: [qsTr("AlignTop"), qsTr("AlignVCenter"), qsTr("AlignBottom")]
            ButtonItem {
                objectName: "yAlign" + index
                text: modelData
                color: ledManager.infoYAlign === index ? Theme.controlPressed : Theme.controlBackground
                onUserClicked: ledManager.infoYAlign = index
            }
        }
        Row {
            spacing: 2
            Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Offset"); font.pixelSize: Theme.inputFontSize; color: Theme.controlText }
            ButtonItem { objectName: "offsetUp"; width: 32; iconSource: "qrc:/icon/offset_up.png"; iconSize: 20; onUserClicked: ledManager.infoAddY = ledManager.infoAddY + 1 }
            Text { objectName: "offset"; width: 36; anchors.verticalCenter: parent.verticalCenter; horizontalAlignment: Text.AlignHCenter; text: String(-ledManager.infoAddY); font.pixelSize: Theme.inputFontSize; color: Theme.controlText }
            ButtonItem { objectName: "offsetDown"; width: 32; iconSource: "qrc:/icon/offset_down.png"; iconSize: 20; onUserClicked: ledManager.infoAddY = ledManager.infoAddY - 1 }
        }
        Row {
            visible: root.edition2
            spacing: 2
            Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("HeightAdjustment"); font.pixelSize: Theme.inputFontSize; color: Theme.controlText }
            ButtonItem { objectName: "heightUp"; width: 32; iconSource: "qrc:/icon/plus.png"; onUserClicked: ledManager.heightAdjustment = ledManager.heightAdjustment + 1 }
            Text { width: 36; anchors.verticalCenter: parent.verticalCenter; horizontalAlignment: Text.AlignHCenter; text: String(ledManager.heightAdjustment); font.pixelSize: Theme.inputFontSize; color: Theme.controlText }
            ButtonItem { objectName: "heightDown"; width: 32; iconSource: "qrc:/icon/minus.png"; onUserClicked: ledManager.heightAdjustment = ledManager.heightAdjustment - 1 }
        }
    }

    Flow {
        width: root.width
        spacing: Theme.spacing
        KAVSwitch {
            objectName: "reverse"
            visible: root.edition2
            text: qsTr("TextReverse")
            checked: ledManager.infoTextReverse
            onToggled: ledManager.infoTextReverse = checked
        }
        KAVSwitch {
            objectName: "mirror"
            visible: root.edition2
            text: qsTr("Mirror")
            checked: ledManager.infoMirror
            onToggled: ledManager.infoMirror = checked
        }
        Row {
            visible: root.caption
            spacing: Theme.smallSpacing
            Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("OutlineColor"); font.pixelSize: Theme.inputFontSize; color: Theme.controlText }
            ColourSwatch {
                objectName: "outlineColour"
                color: ledManager.infoOutlineColor === "random" || ledManager.infoOutlineColor === ""
                       ? Theme.controlBackground : ledManager.infoOutlineColor
                Image { anchors.fill: parent; anchors.margins: 4; visible: ledManager.infoOutlineColor === "random"; source: "qrc:/icon/RndBtn.png"; fillMode: Image.PreserveAspectFit; smooth: true }
                onUserClicked: {
                    if (ledManager.colorCount === 0)
                        outlinePopup.open()
                    else
                        ledManager.showColorPicker(8, ledManager.infoOutlineColor)
                }
                LazyPopup {
                    id: outlinePopup
                    objectName: "outlinePopup"
                    y: parent.height
                    padding: Theme.smallSpacing
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                    contentItem: Loader {
                        active: outlinePopup.made
                        sourceComponent: Row {
                            spacing: Theme.smallSpacing
                            ColourSwatch {
                                objectName: "outlineRed"
                                color: "#ff0000"
                                onUserClicked: { ledManager.infoOutlineColor = "#ff0000"; outlinePopup.close() }
                            }
                            ColourSwatch {
                                objectName: "outlineRandom"
                                Image { anchors.fill: parent; anchors.margins: 4; source: "qrc:/icon/RndBtn.png"; fillMode: Image.PreserveAspectFit; smooth: true }
                                onUserClicked: { ledManager.infoOutlineColor = "random"; outlinePopup.close() }
                            }
                        }
                    }
                }
            }
        }
    }

    // --- showing -------------------------------------------------------------------------
    Flow {
        width: root.width
        spacing: Theme.spacing
        PropertyItem {
            objectName: "effect"
            visible: root.caption
            width: root.rowWidth(text, 300, widestEntry())
            text: qsTr("ShowStyle")
            model: Lists.effects()
            currentIndex: ledManager.infoShowStyle
            onSelected: ledManager.infoShowStyle = selectedIndex
        }
        KAVSwitch {
            objectName: "headCloseToTail"
            visible: root.caption && (ledManager.infoShowStyle === 19 || ledManager.infoShowStyle === 20)
            text: qsTr("headCloseToTail")
            checked: ledManager.infoTextHeadCloseToTail
            onToggled: ledManager.infoTextHeadCloseToTail = checked
        }
        PropertyItem {
            objectName: "speed"
            width: 220
            text: qsTr("Speed")
            model: Lists.captionSpeeds()
            currentIndex: ledManager.infoShowSpeed
            onSelected: ledManager.infoShowSpeed = selectedIndex
        }
        PropertyItem {
            objectName: "pause"
            width: 220
            text: qsTr("Pause")
            model: Lists.pauses()
            currentIndex: ledManager.infoStop
            onSelected: ledManager.infoStop = selectedIndex
        }
        PropertyItem {
            objectName: "charSpacing"
            width: root.rowWidth(text, 220, widestEntry())
            text: qsTr("CharSpacing")
            model: Lists.charSpacings()
            currentIndex: ledManager.infoCharSP + 20
            onSelected: ledManager.infoCharSP = selectedIndex - 20
        }
        PropertyItem {
            objectName: "rowSpacing"
            width: root.rowWidth(text, 220, widestEntry())
            text: qsTr("RowSpacing")
            model: Lists.rowSpacings()
            currentIndex: ledManager.infoRowSP + 10
            onSelected: ledManager.infoRowSP = selectedIndex - 10
        }
    }

    // --- animation styles: one Tab stop, the arrows move the frame, Space or Enter takes
    // the framed style as a click does ------------------------------------------------------
    TileGrid {
        id: styles
        objectName: "animationGrid"
        visible: root.animation
        width: root.width
        height: Math.ceil(count / Math.max(1, Math.floor((width - 2 * frameGap) / cellWidth))) * cellHeight + 2 * frameGap
        cellWidth: 84
        cellHeight: 44
        interactive: false
        model: root.stylesMade ? 20 : 0
        inUse: ledManager.infoShowStyle
        onTileChosen: ledManager.infoShowStyle = index
        delegate: Rectangle {
            objectName: "animation" + index
            width: 80; height: 40
            border.width: ledManager.infoShowStyle === index ? 3 : 1
            border.color: ledManager.infoShowStyle === index ? Theme.switchOn : Theme.controlFrame
            // Each style plays its own frames, as the controller will show them.
            AnimatedImage {
                anchors.fill: parent
                anchors.margins: 3
                source: "qrc:/animation/" + index + ".gif"
                fillMode: Image.PreserveAspectFit
                smooth: false
                playing: root.animation && root.visible
            }
            MouseArea { anchors.fill: parent; onClicked: styles.choose(index) }
        }
    }
}
