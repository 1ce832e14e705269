import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Reading back from the controller: its program (after a question), or its stored
// screen settings, compared with the current screen's.
ShellPopup {
    id: root
    caption: qsTr("ReadBack")
    okText: qsTr("ReadSettings")
    extraText: qsTr("ReadProgram")
    readonly property string confirmText: qsTr("ConfirmReadProgram")
    signal readProgramAsked()
    signal readSettingsStarted()

    onAccepted: { close(); readSettingsStarted(); ledManager.cmd_readSetting() }
    onExtra: { close(); readProgramAsked() }
    body: Label {
        width: 360
        wrapMode: Text.WordWrap
        text: qsTr("ReadBackTip")
    }
}
