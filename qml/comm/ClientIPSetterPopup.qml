import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/"
import "CommandLogic.js" as Logic

// A controller's network settings: automatic (DHCP) or static address, and the server a
// controller in client mode connects to (the deployment's default server, or one typed as
// address or address:port). Everything typed is checked before it is sent.
ShellPopup {
    id: root
    caption: qsTr("ClientIPSetting")
    property string num: ""
    property alias type: modeBox.currentIndex
    property alias ip: ipField.text
    property alias mask: maskField.text
    property alias gateway: gateField.text
    property alias dns: dnsField.text
    property alias server: serverField.text
    property alias useServer: serverBox.checked
    property alias useDefault: defaultBox.checked
    signal problem(string text)
    // asks for the service code before the default server can be ticked
    signal defaultServerAsked()

    // f: the fields read back (CommandLogic.networkFields) or a list row.
    function openWith(number, f) {
        num = number || ""
        modeBox.currentIndex = f && String(f.type) === "1" ? 1 : 0
        ipField.text = f ? f.ip || "" : ""
        maskField.text = f ? f.mask || "" : ""
        gateField.text = f ? f.gateway || "" : ""
        dnsField.text = f ? f.dns || "" : ""
        var s = f ? f.server || "" : ""
        var p = f ? String(f.port || "") : ""
        serverField.text = s === "" ? "" : (p === "" || p === "0" ? s : s + ":" + p)
        serverBox.checked = s !== ""
        defaultBox.checked = false
        open()
    }
    function problemText(key) {
        switch (key) {
        case "ipAddressError": return qsTr("ipAddressError")
        case "maskError": return qsTr("maskError")
        case "gatewayError": return qsTr("gatewayError")
        case "dnsError": return qsTr("dnsError")
        case "serverAddressError": return qsTr("serverAddressError")
        case "serverPortError": return qsTr("serverPortError")
        case "noDefaultServer": return qsTr("noDefaultServer")
        }
        return key
    }
    function args() {
        return Logic.clientIPArgs(ledManager.communicationMode,
                                  { type: modeBox.currentIndex, ip: ipField.text, mask: maskField.text,
                                    gateway: gateField.text, dns: dnsField.text, useServer: serverBox.checked,
                                    useDefault: defaultBox.checked, server: serverField.text,
                                    defaultHost: ledManager.clientDefaultServer() })
    }
    onAccepted: {
        var r = args()
        if (r.problem !== "") { problem(problemText(r.problem)); return }
        close()
        var a = r.args
        ledManager.setClientIP(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9])
    }

    body: GridLayout {
        columns: 2
        columnSpacing: 6
        rowSpacing: 4
        Label { text: qsTr("AddressMode") }
        ComboBox {
            id: modeBox
            objectName: "clientIPMode"
            Layout.preferredWidth: 200
            model: [qsTr("DHCP"), qsTr("StaticIP")]
        }
        Label { text: qsTr("IPAddress"); enabled: modeBox.currentIndex === 1 }
        TextField { id: ipField; objectName: "clientIPAddress"; Layout.preferredWidth: 200; enabled: modeBox.currentIndex === 1; maximumLength: 15 }
        Label { text: qsTr("SubnetMask"); enabled: modeBox.currentIndex === 1 }
        TextField { id: maskField; objectName: "clientIPMask"; Layout.preferredWidth: 200; enabled: modeBox.currentIndex === 1; maximumLength: 15 }
        Label { text: qsTr("Gateway"); enabled: modeBox.currentIndex === 1 }
        TextField { id: gateField; objectName: "clientIPGateway"; Layout.preferredWidth: 200; enabled: modeBox.currentIndex === 1; maximumLength: 15 }
        Label { text: qsTr("DNS"); enabled: modeBox.currentIndex === 1 }
        TextField { id: dnsField; objectName: "clientIPDns"; Layout.preferredWidth: 200; enabled: modeBox.currentIndex === 1; maximumLength: 15 }
        CheckBox { id: serverBox; objectName: "clientIPUseServer"; text: qsTr("ServerAddress") }
        TextField {
            id: serverField
            objectName: "clientIPServer"
            Layout.preferredWidth: 200
            enabled: serverBox.checked && !defaultBox.checked
            placeholderText: "address:port"
            maximumLength: 21
        }
        Item { width: 1; height: 1 }
        CheckBox {
            id: defaultBox
            objectName: "clientIPDefaultServer"
            enabled: serverBox.checked
            text: qsTr("UserDefaultServer")
            // ticking asks for the service code first; the answer ticks it
            onToggled: if (checked) { checked = false; root.defaultServerAsked() }
        }
    }
}
