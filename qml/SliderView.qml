import QtQuick 2.15
import QtQuick.Controls 2.15
import "Controls.js" as Controls

// A captioned slider with its value at the right. val follows every movement;
// valueChanged(val) tells the page the operator let go.
Rectangle {
    id: root
    property string caption
    property real from: 0
    property real to: 100
    property real step: 1
    property real val: 0
    property bool showFrame: false
    property int fixedLen: 0
    signal valueChanged(double val)

    width: parent ? parent.width : 0
    height: Theme.inputHeight
    radius: Theme.controlFrameRadius
    border.width: showFrame ? 1 : 0
    border.color: Theme.controlFrame
    color: "transparent"

    Text {
        id: captionText
        objectName: "caption"
        anchors.left: parent.left
        anchors.leftMargin: root.showFrame ? Theme.innerMargin : 0
        anchors.verticalCenter: parent.verticalCenter
        // as wide as the caption needs, up to a third of the row; then set smaller
        width: Math.min(Math.max(Theme.sliderCaptionWidth, implicitWidth), root.width / 3)
        text: root.caption
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Theme.minimumFontSize
        elide: Text.ElideRight
        font.pixelSize: Theme.inputFontSize
        color: root.enabled ? Theme.controlText : Theme.controlDisabledText
    }

    Slider {
        id: slider
        objectName: "slider"
        anchors.left: captionText.right
        anchors.right: valueText.left
        anchors.rightMargin: Theme.innerMargin
        anchors.verticalCenter: parent.verticalCenter
        from: root.from
        to: root.to
        stepSize: root.step
        snapMode: Slider.SnapAlways
        value: root.val
        onMoved: root.val = value
        onPressedChanged: if (!pressed) root.valueChanged(root.val)
    }

    Text {
        id: valueText
        objectName: "valueText"
        anchors.right: parent.right
        anchors.rightMargin: root.showFrame ? Theme.innerMargin : 0
        anchors.verticalCenter: parent.verticalCenter
        text: Controls.sliderText(root.val, root.fixedLen)
        font.pixelSize: Theme.inputFontSize
        color: root.enabled ? Theme.controlText : Theme.controlDisabledText
    }
}
