import QtQuick 2.15

// A framed text button.
Rectangle {
    id: root
    property string text
    property int showFrame: 1
    property color txtClr: Theme.controlText
    signal userClicked()

    width: Theme.buttonWidth
    height: Theme.inputHeight
    radius: Theme.controlFrameRadius
    border.width: showFrame
    border.color: Theme.controlFrame
    color: area.pressed ? Theme.controlPressed : Theme.controlBackground

    Text {
        anchors.fill: parent
        anchors.margins: Theme.innerMargin
        text: root.text
        color: root.enabled ? root.txtClr : Theme.controlDisabledText
        font.pixelSize: Theme.inputFontSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    MouseArea {
        id: area
        objectName: "buttonArea"
        anchors.fill: parent
        enabled: root.enabled
        onClicked: root.userClicked()
    }
}
