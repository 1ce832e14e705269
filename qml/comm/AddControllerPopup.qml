import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Controllers.js" as Ctl

// Adds a controller of the static-address list by its IPv4 address, filed under a screen
// group. The address is refused here when it is no address or already listed.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item ipField: null
    property Item groupBox: null
    caption: qsTr("AddController")
    // the addresses already in the list
    property var listed: []
    property var groups: ledManager.allScreenName
    signal message(string text)

    function openFresh(listedAddresses) {
        listed = listedAddresses || []
        make()
        root.ipField.text = ""
        root.groupBox.currentIndex = ledManager.currentScreenIndex
        open()
    }
    function groupIndex() {
        var g = root.groupBox.currentIndex
        return g < 0 || g >= groups.length ? 0 : g
    }
    onAccepted: {
        var ip = root.ipField.text.trim()
        if (!Ctl.isIPv4(ip)) { message(qsTr("illegalIPAddress")); return }
        if (listed.indexOf(ip) >= 0) { message(qsTr("theIPAdded")); return }
        ledManager.addNetworkController(ip, groupIndex())
        close()
    }
    body: Column {
        Component.onCompleted: { root.ipField = ipField; root.groupBox = groupBox }
        spacing: 8
        TextField {
            id: ipField
            objectName: "addControllerIp"
            width: 320
            placeholderText: qsTr("inputIPAddress")
            // digits and dots only, as an address is typed
            validator: RegularExpressionValidator { regularExpression: /[0-9.]{0,15}/ }
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
        KAVComboBox {
            id: groupBox
            objectName: "addControllerGroup"
            width: 320
            visible: root.groups.length > 1
            model: root.groups
        }
    }
}
