import QtQuick 2.15
import "Controls.js" as Controls

// A captioned text field of the sensor panels, with an optional colour swatch that asks
// the page to open the colour picker.
Rectangle {
    id: root
    property alias text: edit.text
    property string cap: qsTr("StaticText") + ":"
    property bool showClr: false
    property string clr
    signal textValueChanged()
    signal openColorPicker(string clr)

    height: Theme.inputHeight
    implicitWidth: 300
    color: "transparent"

    KAVTextInput {
        id: edit
        objectName: "staticText"
        anchors.left: parent.left
        anchors.right: swatch.visible ? swatch.left : parent.right
        anchors.rightMargin: swatch.visible ? Theme.innerMargin : 0
        anchors.verticalCenter: parent.verticalCenter
        caption: root.cap
        onEndEdit: root.textValueChanged()
    }

    Rectangle {
        id: swatch
        objectName: "colorSwatch"
        visible: root.showClr
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.fieldSwatchSize
        height: Theme.fieldSwatchSize
        radius: Theme.controlFrameRadius
        border.width: 1
        border.color: Theme.controlFrame
        color: Controls.swatchFill(root.clr)

        MouseArea {
            objectName: "swatchArea"
            anchors.fill: parent
            enabled: root.enabled
            onClicked: root.openColorPicker(root.clr)
        }
    }
}
