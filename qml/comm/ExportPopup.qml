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
    signal problem(string text)

    function openFresh() {
        ledManager.drivers = []   // makes the list be read again
        make()
        root.combo.currentIndex = ledManager.drivers.length > 0 ? 0 : -1
        open()
    }
    onAccepted: {
        if (root.combo.currentIndex < 0 || root.combo.currentText === "") { problem(qsTr("chooseDrive")); return }
        var entry = root.combo.currentText
        close()
        ledManager.saveDataToFile(entry)
    }
    body: ComboBox {
        Component.onCompleted: root.combo = combo
        id: combo
        objectName: "exportDrives"
        width: 320
        model: ledManager.drivers
    }
}
