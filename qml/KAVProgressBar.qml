import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The progress of one download (a font, a background, the firmware library): a fill that
// stands out from its track, the share done under it, and, once the item has come whole,
// a full bar in the finished colour that says so.
ProgressBar {
    id: root
    // the item arrived whole
    property bool done: false

    from: 0
    to: 100
    padding: 0
    implicitWidth: 120
    implicitHeight: contentItem.implicitHeight
    background: null

    contentItem: Column {
        spacing: 2
        Rectangle {
            id: track
            objectName: "progressTrack"
            width: parent.width
            height: Theme.progressBarHeight
            radius: height / 2
            color: Theme.progressTrack
            border.color: Theme.controlFrame
            border.width: 1
            clip: true
            Rectangle {
                objectName: "progressFill"
                // from the reading side: the left, or the right when mirrored
                anchors.left: parent.left
                visible: !runner.visible
                height: parent.height
                radius: parent.radius
                color: root.done ? Theme.progressDone : Theme.progressFill
                width: parent.width * (root.done ? 1 : root.visualPosition)
            }
            // while the share is not known, a piece of the fill goes to and fro
            Rectangle {
                id: runner
                visible: root.indeterminate && !root.done
                height: parent.height
                width: parent.width / 4
                radius: parent.radius
                color: Theme.progressFill
                NumberAnimation on x {
                    running: runner.visible && root.visible
                    from: 0
                    to: track.width - runner.width
                    duration: 900
                    loops: Animation.Infinite
                    easing.type: Easing.InOutQuad
                }
            }
        }
        Text {
            objectName: "progressCaption"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            font.pixelSize: Theme.smallFontSize
            color: root.done ? Theme.progressDone : Theme.text
            text: root.done ? "\u2713 " + qsTr("Downloaded")
                            : root.indeterminate ? "" : qsTr("percentDone").arg(Math.floor(root.value))
        }
    }
}
