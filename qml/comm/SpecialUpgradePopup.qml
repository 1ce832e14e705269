import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The firmware upgrade with the firmware carried by the program or downloaded into its
// firmware library, chosen by the connected controller's model.
ShellPopup {
    id: root
    caption: qsTr("SpecialUpgrade")
    okText: qsTr("FirmwareUpgrade")
    extraText: qsTr("UpdateFirmwareLib")
    readonly property string confirmText: qsTr("ConfirmUpgrade")
    signal upgradeAsked()

    onAccepted: { close(); upgradeAsked() }
    onExtra: { close(); ledManager.dlStartConnect(2) }
    body: Label { width: 360; wrapMode: Text.WordWrap; text: qsTr("SpecialUpgradeTip") }
}
