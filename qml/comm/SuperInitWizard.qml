import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import tool.kav.windowoverlay 1.0

// The super initialisation, step by step: restart the screen, connect to its hotspot
// within the minute, then the controller is initialised. The countdown's second can be
// shortened (tests).
LazyPopup {
    id: root
    modal: true
    parent: WindowOverlay.overlay
    anchors.centerIn: parent
    padding: Theme.dialogMargin
    closePolicy: Popup.NoAutoClose
    background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: 10 }

    property int step: 0
    property int countdown: 0
    property alias tickInterval: ticker.interval
    readonly property int connectSeconds: 60

    function start() { goTo(0); open() }
    function goTo(s) {
        step = s
        if (s === 1) {
            countdown = connectSeconds
            ticker.restart()
        } else {
            ticker.stop()
            countdown = 0
        }
    }
    // The step-1 button: the PC is on the controller's hotspot; initialise it.
    function connected() {
        goTo(2)
        ledManager.cmd_test_InitCard(1)
    }

    Timer {
        id: ticker
        interval: 1000
        repeat: true
        onTriggered: {
            root.countdown -= 1
            if (root.countdown <= 0) root.goTo(0)
        }
    }

    contentItem: Loader {
        active: root.made
        sourceComponent: Column {
            // right-to-left languages mirror the popup as they do the window
            LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
            LayoutMirroring.childrenInherit: true
            spacing: 10
            Text {
                text: qsTr("InitCard8")
                color: Theme.controlText
                font.pixelSize: Theme.titleFontSize
            }
            Text {
                objectName: "superInitText"
                width: 420
                wrapMode: Text.WordWrap
                color: Theme.controlText
                font.pixelSize: Theme.fontSize
                text: root.step === 0 ? qsTr("SuperInitStep1OnWin")
                    : root.step === 1 ? qsTr("SuperInitStep2") : qsTr("SuperInitSending")
            }
            Text {
                objectName: "superInitCountdown"
                // kept in the layout, so the popup keeps its size from step to step
                opacity: root.step === 1 ? 1 : 0
                color: Theme.danger
                font.pixelSize: Theme.fontSize
                text: qsTr("%1 s").arg(root.countdown)
            }
            Row {
                spacing: 8
                Button {
                    objectName: "superInitNext"
                    visible: root.step < 2
                    text: root.step === 0 ? qsTr("screenRebooted") : qsTr("cardConnected")
                    onClicked: root.step === 0 ? root.goTo(1) : root.connected()
                }
                Button {
                    objectName: "superInitCancel"
                    text: qsTranslate("MainInterface", "Cancel")
                    onClicked: { root.goTo(0); root.close() }
                }
            }
        }
    }
}
