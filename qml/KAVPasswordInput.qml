import QtQuick 2.15
import QtQuick.Controls 2.15
import "Controls.js" as Controls

// A password field: dots, at most 12 characters of a fixed set (typed, pasted or from an
// input method alike), complete from 8. The eye shows the password for a moment.
Rectangle {
    id: root
    property alias text: input.text
    property string placeholderText: qsTr("inputPassword")
    property bool bShowEye: true
    property bool bShowChar: false
    // true from 8 allowed characters on
    readonly property bool acceptableInput: input.acceptableInput

    height: Theme.inputHeight
    implicitWidth: 200
    radius: Theme.controlFrameRadius
    // the keys' focus shows on the frame (the cursor alone is hardly seen)
    border.width: input.activeFocus ? Theme.focusRingWidth : 1
    border.color: input.activeFocus ? Theme.focusRing : Theme.controlFrame
    color: Theme.controlBackground

    onVisibleChanged: if (!visible) bShowChar = false
    onBShowCharChanged: if (bShowChar) showTimer.restart(); else showTimer.stop()

    TextInput {
        id: input
        objectName: "passwordInput"
        anchors.left: parent.left
        anchors.right: eye.visible ? eye.left : parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: Theme.innerMargin
        echoMode: TextInput.Password
        // a stop for Tab, as every field
        activeFocusOnTab: root.enabled
        passwordCharacter: "\u2022"
        maximumLength: Controls.passwordMaxLength
        // a validator judges every change, so pasted text is held to the same set
        validator: RegularExpressionValidator { regularExpression: Controls.passwordPattern() }
        inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: Theme.inputFontSize
        color: root.enabled ? Theme.controlText : Theme.controlDisabledText
        clip: true
        selectByMouse: true
        // typing into the focused field replaces the password it holds, which nobody sees
        onActiveFocusChanged: if (activeFocus) selectAll()

        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text === "" && !input.activeFocus
            text: root.placeholderText
            color: Theme.controlDisabledText
            font.pixelSize: Theme.inputFontSize
            elide: Text.ElideRight
        }
    }

    Image {
        id: eye
        objectName: "eye"
        visible: root.bShowEye
        anchors.right: parent.right
        anchors.rightMargin: Theme.innerMargin
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.fieldIconSize
        height: Theme.fieldIconSize
        fillMode: Image.PreserveAspectFit
        source: root.bShowChar ? "icon/eye.png" : "icon/eye_no.png"

        ToolTip.visible: root.bShowChar
        ToolTip.text: root.text

        // the keys reach it after the field: Space or Enter shows the password
        function toggle() { root.bShowChar = root.text !== "" && !root.bShowChar }
        activeFocusOnTab: visible && root.enabled
        Keys.onShortcutOverride: event.accepted = event.key === Qt.Key_Space || event.key === Qt.Key_Return
                                 || event.key === Qt.Key_Enter
        Keys.onPressed: {
            if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true
                toggle()
            }
        }
        Rectangle {
            objectName: "eyeFocusRing"
            anchors.fill: parent
            anchors.margins: -(Theme.focusRingWidth + Theme.focusRingGap)
            visible: eye.activeFocus
            color: "transparent"
            radius: Theme.radius
            border.width: Theme.focusRingWidth
            border.color: Theme.focusRing
        }

        MouseArea {
            objectName: "eyeArea"
            anchors.fill: parent
            enabled: root.enabled
            onClicked: eye.toggle()
        }
    }

    Timer {
        id: showTimer
        interval: Theme.passwordTipMs
        onTriggered: root.bShowChar = false
    }
}
