import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Export to a drive: the current screen's play data is written as "LedRom" at the root of
// the chosen volume.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item combo: null
    caption: qsTr("ExportToDrive")
    okText: qsTr("Export")
    // only removable and mounted media are offered; with none there is nothing to choose
    readonly property bool hasDrives: ledManager.drivers.length > 0
    okEnabled: hasDrives
    signal problem(string text)

    function openFresh() {
        ledManager.drivers = []   // makes the list be read again
        make()
        root.combo.currentIndex = ledManager.drivers.length > 0 ? 0 : -1
        open()
    }
    onAccepted: {
        if (!hasDrives) { problem(qsTr("noRemovableDrive")); return }
        if (root.combo.currentIndex < 0 || root.combo.currentText === "") { problem(qsTr("chooseDrive")); return }
        var entry = root.combo.currentText
        close()
        ledManager.saveDataToFile(entry)
    }
    body: Column {
        spacing: Theme.spacing
        KAVComboBox {
            Component.onCompleted: root.combo = combo
            id: combo
            objectName: "exportDrives"
            width: 320
            visible: root.hasDrives
            model: ledManager.drivers
        }
        Text {
            objectName: "exportNoDrive"
            width: 320
            visible: !root.hasDrives
            wrapMode: Text.Wrap
            text: qsTr("noRemovableDrive")
            color: Theme.controlText
            font.pixelSize: Theme.fontSize
        }
    }
}
