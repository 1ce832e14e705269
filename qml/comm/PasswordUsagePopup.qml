import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Controllers.js" as Ctl

// The passwords used with controllers, newest first, each with the time it was used; the
// copy button takes the password of its entry. The dealer mode switch lets simple controller
// passwords pass after an authorisation code.
ShellPopup {
    id: root
    caption: qsTr("showPasswordHistory")
    okText: qsTranslate("MainInterface", "Close")
    cancelShown: false
    extraText: qsTr("PasswordHistoryByHotspot")
    signal picked(string pwd)
    signal dealerCodeWanted()
    signal hotspotHistoryWanted()
    onAccepted: close()
    onExtra: hotspotHistoryWanted()

    function copy(entry) {
        var pwd = Ctl.lastLine(entry)
        clip.text = pwd
        clip.selectAll()
        clip.copy()
        picked(pwd)
    }

    // the clipboard is reached through a text editor
    TextEdit { id: clip; visible: false }

    body: Column {
        spacing: 8
        Switch {
            id: dealer
            objectName: "dealerSwitch"
            text: qsTr("Dealer model")
            checked: ledManager.isIgnoreSimplePassword
            onToggled: {
                if (checked) {
                    // on only through the authorisation code
                    checked = Qt.binding(function () { return ledManager.isIgnoreSimplePassword })
                    root.dealerCodeWanted()
                } else {
                    ledManager.isIgnoreSimplePassword = false
                }
            }
        }
        Text {
            objectName: "usageEmpty"
            visible: usageList.count === 0
            text: qsTr("NoPasswordRecord")
            color: Theme.controlText
            font.pixelSize: Theme.fontSize
        }
        ListView {
            id: usageList
            objectName: "usageList"
            width: 420
            height: Math.min(300, Math.max(0, count * 52))
            clip: true
            model: ledManager.allPwdUsageRecord
            ScrollBar.vertical: ScrollBar {}
            delegate: Item {
                objectName: "usageRow" + index
                width: usageList.width
                height: 52
                Text {
                    anchors { left: parent.left; right: copyButton.left; verticalCenter: parent.verticalCenter }
                    text: modelData
                    elide: Text.ElideRight
                    color: Theme.controlText
                    font.pixelSize: Theme.fontSize
                }
                Button {
                    id: copyButton
                    objectName: "usageCopy" + index
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    text: qsTranslate("MainInterface", "Copy")
                    onClicked: root.copy(modelData)
                }
            }
        }
    }
}
