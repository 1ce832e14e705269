import QtQuick 2.15

// A framed text button; with iconSource set it shows that picture in place of the text,
// at iconSize (the icon files are drawn at twice the size shown).
Rectangle {
    id: root
    property string text
    property url iconSource
    property int iconSize: 16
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
        visible: root.iconSource == ""
        text: root.text
        color: root.enabled ? root.txtClr : Theme.controlDisabledText
        font.pixelSize: Theme.inputFontSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    Image {
        objectName: "buttonIcon"
        anchors.centerIn: parent
        visible: root.iconSource != ""
        width: root.iconSize
        height: root.iconSize
        source: root.iconSource
        fillMode: Image.PreserveAspectFit
        smooth: true
        opacity: root.enabled ? 1.0 : 0.4
    }

    MouseArea {
        id: area
        objectName: "buttonArea"
        anchors.fill: parent
        enabled: root.enabled
        onClicked: root.userClicked()
    }
}
