import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Export to a drive: the current screen's play data is written as "LedRom" at the root of
// the chosen volume.
ShellPopup {
    id: root
    caption: qsTr("ExportToDrive")
    okText: qsTr("Export")
    signal problem(string text)

    function openFresh() {
        ledManager.drivers = []   // makes the list be read again
        combo.currentIndex = ledManager.drivers.length > 0 ? 0 : -1
        open()
    }
    onAccepted: {
        if (combo.currentIndex < 0 || combo.currentText === "") { problem(qsTr("chooseDrive")); return }
        var entry = combo.currentText
        close()
        ledManager.saveDataToFile(entry)
    }
    body: ComboBox {
        id: combo
        objectName: "exportDrives"
        width: 320
        model: ledManager.drivers
    }
}
