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

    TextInput {
        id: input
        objectName: "textInput"
        anchors.left: captionText.visible ? captionText.right : parent.left
        anchors.leftMargin: captionText.visible ? Theme.innerMargin : root.innerMargin
        anchors.right: parent.right
        anchors.rightMargin: root.innerMargin
        anchors.top: parent.top
        anchors.topMargin: root.innerMargin
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.innerMargin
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

    Rectangle {
        objectName: "underline"
        visible: root.showFrame === 0 && (root.bShowUnderLine || root.typing)
        anchors.left: input.left
        anchors.right: input.right
        anchors.bottom: parent.bottom
        height: root.typing ? Theme.focusRingWidth : 1
        color: root.typing ? Theme.focusRing : Theme.underline
    }
}
