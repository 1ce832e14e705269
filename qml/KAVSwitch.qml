import QtQuick 2.15
import QtQuick.Controls 2.15

// The standard switch with the program's own track and knob.
Switch {
    id: root
    indicator: Rectangle {
        objectName: "switchTrack"
        implicitWidth: Theme.switchTrackWidth
        implicitHeight: Theme.switchTrackHeight
        // beside the text on its reading side: to the right of it in a right-to-left language
        x: root.text === "" ? root.leftPadding + (root.availableWidth - width) / 2
                            : (root.mirrored ? root.width - width - root.rightPadding : root.leftPadding)
        y: parent.height / 2 - height / 2
        radius: height / 2
        color: root.checked ? Theme.switchOn : Theme.controlBackground
        border.width: root.checked ? 0 : 1
        border.color: Theme.switchOffBorder
        opacity: root.enabled ? 1.0 : 0.5

        Rectangle {
            objectName: "focusFrame"
            anchors.fill: parent
            anchors.margins: -3
            visible: root.visualFocus
            color: "transparent"
            radius: height / 2
            border.width: Theme.focusRingWidth
            border.color: Theme.focusRing
        }

        Rectangle {
            objectName: "switchKnob"
            width: Theme.switchTrackHeight
            height: Theme.switchTrackHeight
            radius: width / 2
            // on at the end the text reads towards: the left in a right-to-left language
            x: root.checked !== root.mirrored ? parent.width - width : 0
            color: root.down ? Theme.controlPressed : Theme.controlBackground
            border.width: 1
            border.color: Theme.switchOffBorder
        }
    }
}
