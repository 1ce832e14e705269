import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/PanelLists.js" as Lists

// The sheet panel: the way into the table editor, then effect, speed and pause.
Column {
    id: root
    width: parent ? parent.width : 600
    spacing: Theme.smallSpacing

    ButtonItem {
        objectName: "editSheet"
        x: LayoutMirroring.enabled ? root.width - width : 0
        width: 200
        text: qsTr("EditSheet")
        onUserClicked: ledManager.openTableEditor()
    }
    Flow {
        width: root.width
        spacing: Theme.spacing
        PropertyItem {
            objectName: "effect"
            width: 300
            text: qsTr("ShowStyle")
            model: Lists.effects()
            currentIndex: ledManager.infoShowStyle
            onSelected: ledManager.infoShowStyle = selectedIndex
        }
        PropertyItem {
            objectName: "speed"
            width: 220
            text: qsTr("Speed")
            model: Lists.richSpeeds()
            currentIndex: ledManager.infoShowSpeed
            onSelected: ledManager.infoShowSpeed = selectedIndex
        }
        PropertyItem {
            objectName: "pause"
            width: 220
            text: qsTr("Pause")
            model: Lists.pauses()
            currentIndex: ledManager.infoStop
            onSelected: ledManager.infoStop = selectedIndex
        }
    }
}
