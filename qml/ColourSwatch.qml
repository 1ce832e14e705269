import QtQuick 2.15
import "qrc:/"

// A colour shown as a square the operator presses to choose another: a Tab stop whose focus
// shows as a ring around it, pressed by Space, Enter or Return as by the mouse. Pictures set
// inside it (the random colour's icon) are drawn over the colour.
Rectangle {
    id: root
    signal userClicked()

    width: Theme.fieldSwatchSize
    height: Theme.fieldSwatchSize
    border.width: 1
    border.color: Theme.controlFrame
    activeFocusOnTab: enabled && visible
    Accessible.role: Accessible.Button
    Accessible.name: objectName
    Accessible.onPressAction: root.userClicked()

    // the keys that press it are its own, ahead of a popup's Enter
    Keys.onShortcutOverride: event.accepted = root.presses(event.key)
    Keys.onPressed: {
        if (root.enabled && root.presses(event.key)) {
            event.accepted = true
            root.userClicked()
        }
    }
    function presses(key) { return key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter }

    // outside the square, so that the colour itself stays whole
    Rectangle {
        objectName: "swatchFocusRing"
        anchors.fill: parent
        anchors.margins: -(Theme.focusRingWidth + 1)
        z: 1
        color: "transparent"
        radius: root.radius > 0 ? root.radius + Theme.focusRingWidth + 1 : 0
        border.width: Theme.focusRingWidth
        border.color: Theme.focusRing
        visible: root.activeFocus
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        onClicked: root.userClicked()
    }
}
