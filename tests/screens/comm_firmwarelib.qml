import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/comm"

// The special-upgrade popup while the firmware library is updated: one of two new files
// is in, the second comes slowly from the fake download server.
ApplicationWindow {
    id: win
    width: 640
    height: 420
    visible: true
    color: "#f3f4f6"
    title: "comm_firmwarelib"

    Component.onCompleted: {
        harness.startFakeDownload()
        harness.serveDownload("Firmware/1D.bin", "firmware 1D")
        harness.serveDownload("Firmware/2A.bin", "firmware 2A")
        harness.serveDownload("Firmware/Index.json", JSON.stringify([
            { fileName: "1D.bin", displayName: "1D", type: "", ver: "v1.0" },
            { fileName: "2A.bin", displayName: "2A", type: "", ver: "v2.0" }]))
        harness.fakeDownloadFault({ fault: "stall", path: "Firmware/2A.bin", seconds: 5 })
        popup.open()
        popup.extra()
        shot.start()
    }
    Timer {
        id: shot
        interval: 200
        repeat: true
        onTriggered: if (popup.progress >= 50) { stop(); screens.shoot(win) }
    }
    SpecialUpgradePopup { id: popup }
}
