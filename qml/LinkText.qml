import QtQuick 2.15
import "qrc:/"

// A text that acts when pressed (a link, a value that opens its picker): a Tab stop framed
// around its words while it has the focus, pressed by Space, Enter or Return as by the mouse.
Text {
    id: root
    signal userClicked()

    activeFocusOnTab: enabled && visible
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: root.userClicked()

    Keys.onShortcutOverride: event.accepted = root.presses(event.key)
    Keys.onPressed: {
        if (root.enabled && root.presses(event.key)) {
            event.accepted = true
            root.userClicked()
        }
    }
    function presses(key) { return key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter }

    Rectangle {
        objectName: "linkFocusRing"
        readonly property real inkWidth: Math.min(root.width, root.contentWidth)
        x: (root.effectiveHorizontalAlignment === Text.AlignHCenter ? (root.width - inkWidth) / 2
            : root.effectiveHorizontalAlignment === Text.AlignRight ? root.width - inkWidth : 0) - 4
        y: (root.verticalAlignment === Text.AlignVCenter ? (root.height - Math.min(root.height, root.contentHeight)) / 2
            : root.verticalAlignment === Text.AlignBottom ? root.height - Math.min(root.height, root.contentHeight) : 0) - 2
        width: inkWidth + 8
        height: Math.min(root.height, root.contentHeight) + 4
        color: "transparent"
        radius: Theme.controlFrameRadius
        border.width: Theme.focusRingWidth
        border.color: Theme.focusRing
        visible: root.activeFocus
    }
    MouseArea {
        anchors.fill: parent
        anchors.margins: -4
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.userClicked()
    }
}
