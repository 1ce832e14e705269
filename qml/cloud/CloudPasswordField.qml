import QtQuick 2.15
import "qrc:/"

// A framed password field with a caption at its left; the text is never shown. Focusing it
// selects what it holds, so typing replaces a password the operator cannot see. Tab stops at
// it, and its frame shows the typing focus, as every field's does.
Rectangle {
    id: root
    property string caption
    property alias text: input.text
    readonly property bool typing: input.activeFocus
    width: parent ? parent.width : 0
    height: Theme.inputHeight
    radius: Theme.controlFrameRadius
    border.width: typing ? Theme.focusRingWidth : 1
    border.color: typing ? Theme.focusRing : Theme.controlFrame
    color: Theme.controlBackground
    function focus() { input.forceActiveFocus() }

    // a click anywhere in the box, the caption included, focuses the input
    MouseArea {
        objectName: "focusArea"
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onClicked: input.forceActiveFocus()
    }
    Text {
        id: captionText
        anchors.left: parent.left
        anchors.leftMargin: Theme.innerMargin
        anchors.verticalCenter: parent.verticalCenter
        text: root.caption
        color: Theme.controlText
        font.pixelSize: Theme.inputFontSize
    }
    TextInput {
        id: input
        objectName: "passwordInput"
        anchors.left: captionText.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: Theme.innerMargin
        echoMode: TextInput.Password
        activeFocusOnTab: root.enabled
        passwordCharacter: "\u2022"
        inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: Theme.inputFontSize
        color: Theme.controlText
        clip: true
        selectByMouse: true
        onActiveFocusChanged: if (activeFocus) selectAll()
    }
}
