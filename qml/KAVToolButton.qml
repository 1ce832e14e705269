import QtQuick 2.15
import QtQuick.Controls 2.15

// A picture button that shrinks while pressed and explains itself on hover.
Image {
    id: root
    property string tipMsg
    signal clicked()

    fillMode: Image.PreserveAspectFit
    scale: area.pressed ? Theme.pressedScale : 1.0

    ToolTip.visible: area.containsMouse && root.tipMsg !== ""
    ToolTip.text: root.tipMsg

    MouseArea {
        id: area
        objectName: "toolButtonArea"
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        onClicked: root.clicked()
    }
}
