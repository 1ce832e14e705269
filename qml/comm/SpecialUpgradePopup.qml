import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The firmware upgrade with the firmware carried by the program or downloaded into its
// firmware library, chosen by the connected controller's model. Updating the library
// downloads what the server has newer; the popup shows its progress and how it ended.
ShellPopup {
    id: root
    caption: qsTr("SpecialUpgrade")
    okText: qsTr("FirmwareUpgrade")
    extraText: qsTr("UpdateFirmwareLib")
    okEnabled: !downloading
    extraEnabled: !downloading
    readonly property string confirmText: qsTr("ConfirmUpgrade")
    signal upgradeAsked()

    // the firmware library is being updated
    property bool downloading: false
    // share of the library's new files received, 0–100
    property int progress: 0
    // how the last update went (empty before the first one)
    property string status: ""
    // an update was started while the popup is open: its results are told in the popup's
    // own line, and the window shows them not again
    property bool updateAsked: false

    function finish(text) {
        downloading = false
        status = text
    }
    // A message that ends or retries the library's update.
    function ending(cmd, text) {
        var c = cmd & 0xFF
        if (c === 0xF9)
            return true
        return c === 0 && ["UnknownIndexFile", "downloadServiceNotRun", "downloadResourceFailed",
                            "allFirmwareIsUpToDate", "diskFull"]
                .some(function(k) { return qsTranslate("LEDManager", k) === text })
    }
    function takesMessage(cmd, text) { return opened && updateAsked && ending(cmd, text) }

    onAboutToShow: {
        updateAsked = downloading
        if (!downloading) { status = ""; progress = 0 }
    }
    onAccepted: { close(); upgradeAsked() }
    onExtra: {
        progress = 0
        status = qsTr("firmwareLibUpdating")
        downloading = true
        updateAsked = true
        ledManager.dlStartConnect(2)
    }
    // closing while the library is updated stops the update
    onClosed: {
        updateAsked = false
        if (downloading) { ledManager.dlClose(); finish("") }
    }

    Connections {
        target: ledManager
        enabled: root.downloading
        // each finished file reports the share done so far on row 0
        function onDlStatusChanged(index, value) {
            if (index !== 0 || value <= root.progress)
                return
            root.progress = Math.min(100, value)
            if (value >= 100)
                root.finish(qsTr("firmwareLibUpdated"))
        }
        function onCommandResult(cmd, text) {
            if (!root.ending(cmd, text))
                return
            // a retried index is not the end; the other messages of the download are
            if ((cmd & 0xFF) === 0 && text === qsTranslate("LEDManager", "UnknownIndexFile"))
                root.status = text
            else
                root.finish(text)
        }
    }

    body: Label { width: 360; wrapMode: Text.WordWrap; text: qsTr("SpecialUpgradeTip") }
    // the library's update below the buttons: what comes and goes there moves none of them
    note: Column {
        spacing: 8
        width: 360
        KAVProgressBar {
            objectName: "firmwareLibProgress"
            width: parent.width
            value: root.progress
            done: !root.downloading && root.progress >= 100
            indeterminate: root.downloading && root.progress === 0
            visible: root.downloading || root.progress > 0
        }
        Label {
            objectName: "firmwareLibStatus"
            width: parent.width
            wrapMode: Text.WordWrap
            visible: text !== ""
            text: root.status
        }
    }
}
