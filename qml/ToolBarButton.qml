import QtQuick 2.15

// An icon of the main window's tool bar.
Item {
    id: root
    property string icon: ""
    signal clicked()
    width: 32
    height: 32
    Image {
        anchors.centerIn: parent
        width: 24
        height: 24
        source: root.icon
        scale: area.pressed ? 0.9 : 1
    }
    MouseArea { id: area; anchors.fill: parent; onClicked: root.clicked() }
}
