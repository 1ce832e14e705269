import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Controllers.js" as Ctl
import tool.kav.windowoverlay 1.0

// The progress of a send: the value the program reports (a percentage while generating)
// and what has been sent so far; it closes a moment after the program says it is done.
// The transfer holds the window (the controller's link is in use until it ends): a click
// beside the popup, or Escape, is answered in its last line, which says so.
LazyPopup {
    id: root
    property string value: "0%"
    property int cur: 0
    property int all: 0
    property alias closeDelay: closer.interval
    readonly property string line: Ctl.progressLine(qsTr("generateDataing"), qsTr("sended"), cur, all)
    // why a click or a key went unanswered, once one was tried
    property string held: ""
    function tellHeld() { if (opened) held = qsTr("transferHoldsWindow") }
    Overlay.onPressed: tellHeld()
    onEscapePressed: tellHeld()
    onAboutToShow: held = ""

    modal: true
    parent: WindowOverlay.overlay
    anchors.centerIn: parent
    closePolicy: Popup.NoAutoClose
    padding: Theme.dialogMargin
    background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: 10 }

    // A send begins: nothing generated yet.
    function start() { report("0%", 0, 0) }
    function report(val, c, a) {
        closer.stop()
        value = val
        cur = c
        all = a
        if (!opened) open()
    }
    function finish() { closer.restart() }

    Timer { id: closer; interval: 1000; onTriggered: root.close() }

    contentItem: Loader {
        active: root.made
        sourceComponent: Column {
            // right-to-left languages mirror the popup as they do the window
            LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
            LayoutMirroring.childrenInherit: true
            spacing: 8
            Text {
                objectName: "progressLine"
                width: 320
                text: root.line
                color: Theme.controlText
                font.pixelSize: Theme.fontSize
            }
            ProgressBar {
                objectName: "progressBar"
                width: 320
                from: 0
                to: Math.max(1, root.all)
                value: root.all > 0 ? root.cur : 0
                indeterminate: root.all === 0
            }
            Text {
                objectName: "progressValue"
                width: 320
                text: root.value
                horizontalAlignment: Text.AlignHCenter
                color: Theme.controlText
                font.pixelSize: Theme.smallFontSize
            }
            // (its room is kept: the popup does not move when it is written)
            Text {
                objectName: "progressHeld"
                width: 320
                height: 2 * heldMetrics.height
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: root.held
                color: Theme.controlText
                font.pixelSize: Theme.smallFontSize
                FontMetrics { id: heldMetrics; font.pixelSize: Theme.smallFontSize }
            }
        }
    }
}
