import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/"
import tool.kav.windowoverlay 1.0

// The controllers of the local network with their address settings: Search fills the
// list, choosing a row reads that controller's settings, and each row offers the address
// setter, a static address and the alias. A controller that cannot be reached can have its
// address setting reset by its MAC address.
Item {
    id: root
    property alias popup: listPopup
    readonly property bool opened: listPopup.opened
    function open() { listPopup.open() }
    function close() { listPopup.close() }

    property alias rows: lmIPClient
    property alias setter: setter
    property alias staticIP: staticIP
    property alias aliasEditor: aliasPopup
    property alias searchButton: searchButton
    property alias failure: failure
    // the search stays disabled this long after a click
    property int searchPause: 2000
    signal problem(string text)
    signal defaultServerAsked()

    ListModel { id: lmIPClient }

    function rowOf(num) {
        for (var i = 0; i < lmIPClient.count; ++i) if (lmIPClient.get(i).num === num) return i
        return -1
    }
    function search() {
        lmIPClient.clear()
        ledManager.sendUdpSearchCommand()
        // a disabled button cannot keep the keys: they wait on Close, in sight, and come back
        // to Search when it can be pressed again
        keysBackToSearch = searchButton.activeFocus
        if (keysBackToSearch)
            closeButton.forceActiveFocus(Qt.TabFocusReason)
        searchButton.enabled = false
        pauseTimer.restart()
    }
    property bool keysBackToSearch: false
    function choose(i) {
        var r = lmIPClient.get(i)
        ledManager.getClientIPSetting(r.num, r.ip)
    }
    function resetFailed() {
        var i = -1
        for (var k = 0; k < lmIPClient.count; ++k) if (lmIPClient.get(k).mac === failure.mac) i = k
        ledManager.clearClientIPSetting(failure.mac)
        if (i >= 0) lmIPClient.remove(i)
        failure.close()
    }

    Timer {
        id: pauseTimer
        interval: root.searchPause
        onTriggered: {
            searchButton.enabled = true
            if (root.keysBackToSearch && closeButton.activeFocus)
                searchButton.forceActiveFocus(Qt.TabFocusReason)
            root.keysBackToSearch = false
        }
    }

    Connections {
        target: ledManager
        enabled: listPopup.opened
        function onClientSearched(num, name, mac, ip) {
            var i = root.rowOf(num)
            if (i < 0) lmIPClient.append({ num: num, name: name, type: -1, ip: ip, mac: mac, mask: "", gateway: "",
                                           dns: "", server: "", port: "" })
            else { lmIPClient.setProperty(i, "name", name); lmIPClient.setProperty(i, "mac", mac); lmIPClient.setProperty(i, "ip", ip) }
        }
        function onClientIPSettingGot(num, name, type, ip, mask, gateway, dns, server, port, mac) {
            var i = root.rowOf(num)
            if (i < 0) return
            var r = lmIPClient.get(i)
            if (r.type === -1) lmIPClient.setProperty(i, "name", name)
            lmIPClient.set(i, { type: type, mask: mask, gateway: gateway, dns: dns, server: server, port: port,
                                mac: mac !== "" ? mac : r.mac })
        }
        function onGetClientIPSettingFailed(mac, ip) {
            if (mac === "") return
            if (ledManager.autoSend) {
                ledManager.writeLog(failure.firstText + " " + failure.secondText + " " + ip)
                return
            }
            failure.mac = mac
            failure.ip = ip
            failure.open()
        }
    }

    // takes the keys when it opens, keeps Tab among its rows and gives the keys back on close
    LazyPopup {
        id: listPopup
        objectName: "clientIPListPopup"
        modal: true
        parent: WindowOverlay.overlay
        anchors.centerIn: parent
        padding: Theme.dialogMargin
        closePolicy: Popup.CloseOnEscape
        background: Rectangle { color: Theme.controlBackground; border.color: Theme.controlFrame; radius: 10 }

        contentItem: ColumnLayout {
            // right-to-left languages mirror the popup as they do the window
            LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
            LayoutMirroring.childrenInherit: true
            spacing: 6
            RowLayout {
                Text { text: qsTr("ClientIPList"); font.pixelSize: Theme.titleFontSize; color: Theme.controlText; Layout.fillWidth: true }
                Button { id: searchButton; objectName: "clientIPSearch"; text: qsTr("Search"); onClicked: root.search() }
                Button { id: closeButton; objectName: "clientIPClose"; text: qsTranslate("MainInterface", "Close"); onClicked: root.close() }
            }
            ListView {
                objectName: "clientIPRows"
                Layout.preferredWidth: 640
                Layout.preferredHeight: 300
                clip: true
                model: lmIPClient
                delegate: Rectangle {
                    width: 640
                    height: 56
                    color: index % 2 ? "#f2f2f2" : "white"
                    MouseArea { anchors.fill: parent; onClicked: root.choose(index) }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 6
                        anchors.rightMargin: 6
                        spacing: 4
                        Column {
                            Layout.fillWidth: true
                            Text {
                                objectName: "clientIPRowName" + index
                                width: parent.width
                                elide: Text.ElideRight
                                text: name + "  (" + num + ")"
                                font.pixelSize: Theme.fontSize
                            }
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                font.pixelSize: Theme.smallFontSize
                                color: Theme.textDisabled
                                text: ip + (type === -1 ? "" : "  " + (type === 1 ? qsTr("StaticIP") : qsTr("DHCP"))
                                      + (server !== "" ? "  " + server + ":" + port : "")) + "  " + mac
                            }
                        }
                        Button {
                            objectName: "clientIPSet" + index
                            text: qsTr("Setting")
                            onClicked: { ledManager.setClientNum(num); setter.openWith(num, lmIPClient.get(index)) }
                        }
                        Button {
                            objectName: "clientIPStatic" + index
                            text: qsTr("StaticIP")
                            onClicked: staticIP.openWith(num, type === 1 ? lmIPClient.get(index).ip : "", mask, gateway, dns)
                        }
                        Button { objectName: "clientIPAlias" + index; text: qsTr("Alias"); onClicked: aliasPopup.openWith(num, name) }
                    }
                }
            }
        }
    }

    ClientIPSetterPopup { id: setter; objectName: "clientIPSetter"; onProblem: root.problem(text); onDefaultServerAsked: root.defaultServerAsked() }
    StaticIPPopup { id: staticIP; objectName: "staticIPPopup"; onProblem: root.problem(text) }
    AliasPopup { id: aliasPopup; objectName: "aliasPopup"; onProblem: root.problem(text) }

    // A controller that cannot be reached: back, or reset its address setting by its MAC.
    ShellPopup {
        id: failure
        objectName: "clientIPFailure"
        property string mac: ""
        property string ip: ""
        readonly property string firstText: qsTr("The current controller IP cannot communicate with the local computer. Please confirm whether the setting is correct.")
        readonly property string secondText: qsTr("You can click the reset button to reset or determine whether the controller is working properly")
        okText: qsTr("Reset")
        cancelText: qsTr("Return")
        // the reset wipes the controller's address setting: the keys start on Return
        cancelFirst: true
        onAccepted: root.resetFailed()
        body: Column {
            spacing: 4
            Text { width: 420; wrapMode: Text.WordWrap; text: failure.firstText; font.pixelSize: Theme.fontSize }
            Text { width: 420; wrapMode: Text.WordWrap; text: failure.secondText; font.pixelSize: Theme.fontSize }
            Text { objectName: "clientIPFailureIp"; text: failure.ip; font.pixelSize: Theme.fontSize }
        }
    }
}
