import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Initialising the controller: the ordinary initialisation, the super initialisation for a
// forgotten password (direct and Bluetooth links only) and, first, reading the program back.
ShellPopup {
    id: root
    caption: qsTr("InitController")
    okText: qsTr("InitCard6")
    // both initialisations wipe the controller: the keys start on Cancel
    cancelFirst: true
    readonly property bool directLink: ledManager.communicationMode === 0 || ledManager.communicationMode === 4

    onAccepted: { close(); ledManager.cmd_test_InitCard(0) }

    body: Column {
        spacing: 8
        Label {
            objectName: root.objectName + "Tip"
            width: 360
            wrapMode: Text.WordWrap
            text: qsTr("initCardTip")
        }
        Row {
            spacing: 8
            Button {
                objectName: root.objectName + "Super"
                visible: root.directLink
                text: qsTr("InitCard8")
                onClicked: { root.close(); ledManager.initialization(0) }
            }
            Button {
                objectName: root.objectName + "ReadProgram"
                text: qsTr("ReadProgram")
                onClicked: { root.close(); ledManager.cmd_readProgram() }
            }
        }
    }
}
