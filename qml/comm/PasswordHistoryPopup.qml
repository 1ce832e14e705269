import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Controllers.js" as Ctl

// The passwords saved per controller hotspot, newest first; a password can be copied.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item nameBox: null
    caption: qsTr("PasswordHistoryByHotspot")
    okText: qsTranslate("MainInterface", "Close")
    cancelShown: false
    property var names: []
    property var passwords: []
    signal picked(string pwd)
    onAccepted: close()

    function openFresh() {
        names = []
        passwords = []
        open()
        ledManager.showCardPwdHis("")
    }
    function showName(i) {
        passwords = []
        if (i >= 0 && i < names.length)
            ledManager.showCardPwdHis(names[i])
    }
    function copy(pwd) {
        clip.text = pwd
        clip.selectAll()
        clip.copy()
        picked(pwd)
    }

    TextEdit { id: clip; visible: false }

    Connections {
        target: ledManager
        enabled: root.opened
        function onSavedCardWiFiNameChanged(allName) {
            root.names = String(allName).split("|")
            var i = Ctl.historyNameIndex(root.names, ledManager.btnFindCaption)
            root.nameBox.currentIndex = i
            root.showName(i)
        }
        function onSavedCardWiFiPwdHisChanged(pwdHis) { root.passwords = Ctl.historyPasswords(pwdHis) }
    }

    body: Column {
        Component.onCompleted: root.nameBox = nameBox
        spacing: 8
        Text {
            objectName: "historyEmpty"
            visible: root.names.length === 0
            text: qsTr("NoPasswordRecord")
            color: Theme.controlText
            font.pixelSize: Theme.fontSize
        }
        KAVComboBox {
            id: nameBox
            visible: root.names.length > 0
            objectName: "hotspotName"
            width: 420
            model: root.names
            onActivated: root.showName(index)
        }
        ListView {
            id: pwdList
            objectName: "hotspotPasswords"
            width: 420
            height: Math.min(300, Math.max(40, count * 44))
            clip: true
            model: root.passwords
            delegate: Item {
                objectName: "hotspotPassword" + index
                width: pwdList.width
                height: 44
                Text {
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    text: modelData
                    color: Theme.controlText
                    font.pixelSize: Theme.fontSize
                }
                Button {
                    objectName: "hotspotCopy" + index
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    text: qsTranslate("MainInterface", "Copy")
                    onClicked: root.copy(modelData)
                }
            }
        }
    }
}
