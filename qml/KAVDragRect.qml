import QtQuick 2.15
import "qrc:/"

// A drag handle: reports the pointer's offset from where it was pressed while it moves.
Item {
    id: root
    width: Theme.handleSize
    height: Theme.handleSize

    property int posType: Qt.ArrowCursor
    property bool showPoint: true
    readonly property alias pressed: area.pressed

    signal posChanged(int xOffset, int yOffset)
    signal finished()

    Rectangle {
        anchors.centerIn: parent
        width: Theme.handleSize
        height: Theme.handleSize
        radius: width / 2
        color: Theme.handlePressed
        visible: root.showPoint && area.pressed
    }
    Rectangle {
        anchors.centerIn: parent
        width: Theme.handleDotSize
        height: Theme.handleDotSize
        radius: width / 2
        color: Theme.handleDot
        visible: root.showPoint
    }

    MouseArea {
        id: area
        objectName: "dragArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.posType
        property real pressX: 0
        property real pressY: 0
        onPressed: { pressX = mouse.x; pressY = mouse.y }
        onPositionChanged: {
            if (pressed)
                root.posChanged(mouse.x - pressX, mouse.y - pressY)
        }
        onReleased: root.finished()
    }
}
