import QtQuick 2.15
import QtQuick.Controls 2.15

// A picture button that shrinks while pressed and explains itself on hover. Tab reaches it,
// Space and Enter press it.
Image {
    id: root
    property string tipMsg
    signal clicked()

    fillMode: Image.PreserveAspectFit
    scale: area.pressed ? Theme.pressedScale : 1.0
    activeFocusOnTab: enabled && visible
    // the keys that press it are its own, ahead of a popup's Enter
    Keys.onShortcutOverride: event.accepted = event.key === Qt.Key_Space || event.key === Qt.Key_Return
                                             || event.key === Qt.Key_Enter
    Keys.onPressed: {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            root.clicked()
            event.accepted = true
        }
    }

    ToolTip.visible: (area.containsMouse || root.activeFocus) && root.tipMsg !== ""
    ToolTip.text: root.tipMsg

    Rectangle {
        objectName: "focusFrame"
        anchors.fill: parent
        anchors.margins: -2
        visible: root.activeFocus
        color: "transparent"
        radius: Theme.radius
        border.width: Theme.focusRingWidth
        border.color: Theme.focusRing
    }

    MouseArea {
        id: area
        objectName: "toolButtonArea"
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        onClicked: root.clicked()
    }
}
