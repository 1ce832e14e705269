import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The test scan: the controller shows a test picture with one candidate scan after another
// every few seconds until the operator sees a correct picture and stops; Prev and Next
// step by hand while no scan runs. The scan the controller shows when the test ends (Stop,
// or the popup closed) becomes the screen's scan.
ShellPopup {
    id: root
    caption: qsTr("TestScan")
    okText: scanning ? qsTr("Stop") : qsTr("Begin")
    cancelText: qsTranslate("MainInterface", "Close")
    property bool scanning: false
    property int lastCandidate: -1
    // whether this view is the one the program's permission (canShowTestView) opens
    property bool opensOnRequest: true

    onAccepted: scanning ? ledManager.cmd_stopTestScan() : ledManager.cmd_startTestScan()
    // a candidate reached by Prev or Next is kept as a stopped scan's is
    onClosed: ledManager.cmd_stopTestScan()
    onAboutToShow: { lastCandidate = -1; held = "" }
    // A click beside the popup reaches nothing while the test runs on the controller: the
    // popup says what to do first, in a line whose room is kept, so that nothing moves under
    // the pointer when it is written.
    property string held: ""
    // (the overlay tells some presses on the popup too: those reach its own controls)
    Overlay.onPressed: if (opened && !pointerOver.hovered) held = qsTr("testScanHoldsWindow")
    background: Rectangle {
        color: Theme.controlBackground
        border.color: Theme.controlFrame
        radius: 10
        HoverHandler { id: pointerOver }
    }
    note: Item {
        implicitWidth: 360
        implicitHeight: 3 * heldMetrics.height
        FontMetrics { id: heldMetrics }
        Text {
            objectName: "testScanHeld"
            anchors.fill: parent
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            text: root.held
            color: Theme.controlText
        }
    }

    Connections {
        target: ledManager
        function onCanShowTestView() { if (root.opensOnRequest) root.open() }
        function onScanStateChanged(isScanning) { root.scanning = isScanning }
        function onCorrectScan(val) { root.lastCandidate = val }
    }

    body: Column {
        spacing: 6
        // on the reading side (the right in a right-to-left language)
        Label {
            objectName: "testScanCurrent"
            anchors.left: parent.left
            width: 360
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            // the candidate the controller shows, else the screen's scan
            text: qsTr("Scan:") + " " + (root.lastCandidate >= 0 && root.lastCandidate < ledManager.allScanDesc.length
                                         ? ledManager.allScanNums[root.lastCandidate] + ":" + ledManager.allScanDesc[root.lastCandidate]
                                         : ledManager.screenCurrentScanDesc)
        }
        Label {
            objectName: "testScanTip"
            anchors.left: parent.left
            width: 360
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            text: qsTr("TestScanTip")
        }
        Row {
            anchors.left: parent.left
            spacing: 6
            Button {
                objectName: "testScanPrev"
                enabled: !root.scanning
                text: qsTr("Prev")
                onClicked: ledManager.moveTestScanIndex(false)
            }
            Button {
                objectName: "testScanNext"
                enabled: !root.scanning
                text: qsTr("Next")
                onClicked: ledManager.moveTestScanIndex(true)
            }
        }
    }
}
