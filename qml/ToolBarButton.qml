import QtQuick 2.15

// An icon of the main window's tool bar; Tab reaches it, Space and Enter press it.
Item {
    id: root
    property string icon: ""
    // an arrow points the other way in a right-to-left language
    property bool mirrorIcon: false
    signal clicked()
    width: 32
    height: 32
    activeFocusOnTab: true
    Keys.onPressed: {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            root.clicked()
            event.accepted = true
        }
    }
    Image {
        anchors.centerIn: parent
        width: 24
        height: 24
        source: root.icon
        mirror: root.mirrorIcon && root.LayoutMirroring.enabled
        scale: area.pressed ? 0.9 : 1
    }
    Rectangle {
        objectName: "focusFrame"
        anchors.fill: parent
        visible: root.activeFocus
        color: "transparent"
        radius: Theme.radius
        border.width: Theme.focusRingWidth
        // dark on the light tool bar
        border.color: Theme.toolBarFocusRing
    }
    MouseArea { id: area; anchors.fill: parent; onClicked: root.clicked() }
}
