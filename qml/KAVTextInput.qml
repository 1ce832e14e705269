import QtQuick 2.15

// A one-line text field with an optional caption at its left. endEdit() follows every
// change the operator makes (key, paste, deletion); texts set by a page are silent.
Rectangle {
    id: root
    property string caption
    property alias text: input.text
    property int showFrame: 1
    property bool locked: false
    property alias validator: input.validator
    property alias inputMethod: input.inputMethodHints
    property bool bEnabled: true
    property bool bShowUnderLine: true
    property alias maximumLength: input.maximumLength
    signal endEdit()
    // Enter, or the typing focus leaving the field
    signal editingFinished()

    // gives the typing focus to the input itself
    function focus() { input.forceActiveFocus() }

    width: parent ? parent.width : 0
    height: Theme.inputHeight
    radius: Theme.controlFrameRadius
    // the frame (or the line under a frameless field) shows where the typing focus is
    readonly property bool typing: input.activeFocus
    border.width: showFrame === 1 ? (typing ? Theme.focusRingWidth : 1) : 0
    border.color: typing ? Theme.focusRing : Theme.controlFrame
    color: Theme.controlBackground

    readonly property int innerMargin: showFrame === 1 ? Theme.innerMargin : 0

    onVisibleChanged: if (!visible) input.focus = false

    // A click anywhere in the box (its caption and margins too) gives the field the typing
    // focus; the input itself lies above and takes the clicks that land on it.
    MouseArea {
        objectName: "focusArea"
        anchors.fill: parent
        enabled: input.enabled
        cursorShape: Qt.IBeamCursor
        onClicked: input.forceActiveFocus()
    }

    // centred by where its glyphs are drawn: a Tibetan line box is much deeper than its
    // letters, which would leave the caption high
    InkCentredText {
        id: captionText
        objectName: "caption"
        anchors.left: parent.left
        anchors.leftMargin: root.innerMargin
        anchors.verticalCenter: parent.verticalCenter
        visible: root.caption !== ""
        text: root.caption
        color: root.enabled ? Theme.controlText : Theme.controlDisabledText
        font.pixelSize: Theme.inputFontSize
    }

    // the room the typed text is shown in; the text and its selection are cut at its edges
    Item {
        id: inputRoom
        anchors.left: captionText.visible ? captionText.right : parent.left
        anchors.leftMargin: captionText.visible ? Theme.innerMargin : root.innerMargin
        anchors.right: parent.right
        anchors.rightMargin: root.innerMargin
        anchors.top: parent.top
        anchors.topMargin: root.innerMargin
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.innerMargin
        clip: true

        // the line box of the typed text, as deep as the input lays it out
        Text {
            id: lineBox
            visible: false
            text: input.displayText
            font: input.font
        }
        FontMetrics {
            id: ownFont
            font: input.font
        }

        TextInput {
            id: input
            objectName: "textInput"
            // A line box deeper than the room (Tibetan's) would be scrolled to the cursor and
            // cut off: the input is then as deep as the line and centred on the room. The
            // input draws such a line with its baseline where its own font's ascent would put
            // it, higher than the line box by the fallback font's greater ascent; its glyphs
            // are moved down by that and then centred by where they are drawn. A line that
            // fits is left as it is. (The line is measured aside: a height that follows the
            // input's own contentHeight changes while the input lays out, and the input then
            // keeps the scroll of its old height.)
            readonly property bool deeperThanRoom: inkShift.deep
            width: inputRoom.width
            height: Math.max(inputRoom.height, lineBox.height)
            anchors.verticalCenter: parent.verticalCenter
            readonly property real glyphShift: deeperThanRoom ? lineBox.baselineOffset - ownFont.ascent + inkShift.y : 0
            InkShift {
                id: inkShift
                text: input.displayText
                font: input.font
                lineHeight: lineBox.height
                room: inputRoom.height
            }
            transform: Translate { y: input.glyphShift }
            enabled: root.bEnabled
            readOnly: root.locked
            // Tab reaches a field that can be typed into
            activeFocusOnTab: !root.locked
            clip: true
            selectByMouse: true
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            font.pixelSize: Theme.inputFontSize
            color: enabled && root.enabled ? Theme.controlText : Theme.controlDisabledText
            onTextEdited: root.endEdit()
            onEditingFinished: root.editingFinished()
            onActiveFocusChanged: if (activeFocus) selectAll()
        }
    }

    Rectangle {
        objectName: "underline"
        visible: root.showFrame === 0 && (root.bShowUnderLine || root.typing)
        anchors.left: inputRoom.left
        anchors.right: inputRoom.right
        anchors.bottom: parent.bottom
        height: root.typing ? Theme.focusRingWidth : 1
        color: root.typing ? Theme.focusRing : Theme.underline
    }
}
