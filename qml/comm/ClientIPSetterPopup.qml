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
    // the inner items of the body that the functions reach, set when it is made
    property Item modeBox: null
    property Item ipField: null
    property Item maskField: null
    property Item gateField: null
    property Item dnsField: null
    property Item serverBox: null
    property Item serverField: null
    property Item defaultBox: null
    caption: qsTr("ClientIPSetting")
    property string num: ""
    readonly property int type: root.modeBox !== null ? root.modeBox.currentIndex : 0
    readonly property string ip: root.ipField !== null ? root.ipField.text : ""
    readonly property string mask: root.maskField !== null ? root.maskField.text : ""
    readonly property string gateway: root.gateField !== null ? root.gateField.text : ""
    readonly property string dns: root.dnsField !== null ? root.dnsField.text : ""
    readonly property string server: root.serverField !== null ? root.serverField.text : ""
    readonly property bool useServer: root.serverBox !== null && root.serverBox.checked
    // the default server box; the service code's answer ticks it through this
    property bool useDefault: false
    onUseDefaultChanged: if (root.defaultBox !== null) root.defaultBox.checked = useDefault
    signal problem(string text)
    // asks for the service code before the default server can be ticked
    signal defaultServerAsked()

    // f: the fields read back (CommandLogic.networkFields) or a list row.
    function openWith(number, f) {
        num = number || ""
        make()
        root.modeBox.currentIndex = f && String(f.type) === "1" ? 1 : 0
        root.ipField.text = f ? f.ip || "" : ""
        root.maskField.text = f ? f.mask || "" : ""
        root.gateField.text = f ? f.gateway || "" : ""
        root.dnsField.text = f ? f.dns || "" : ""
        var s = f ? f.server || "" : ""
        var p = f ? String(f.port || "") : ""
        root.serverField.text = s === "" ? "" : (p === "" || p === "0" ? s : s + ":" + p)
        root.serverBox.checked = s !== ""
        root.defaultBox.checked = false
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
                                  { type: root.modeBox.currentIndex, ip: root.ipField.text, mask: root.maskField.text,
                                    gateway: root.gateField.text, dns: root.dnsField.text, useServer: root.serverBox.checked,
                                    useDefault: root.defaultBox.checked, server: root.serverField.text,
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
        Component.onCompleted: {
            root.modeBox = modeBox
            root.ipField = ipField
            root.maskField = maskField
            root.gateField = gateField
            root.dnsField = dnsField
            root.serverBox = serverBox
            root.serverField = serverField
            root.defaultBox = defaultBox
        }
        columns: 2
        columnSpacing: 6
        rowSpacing: 4
        Label { text: qsTr("AddressMode") }
        KAVComboBox {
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
            checked: root.useDefault
            onCheckedChanged: root.useDefault = checked
            onToggled: if (checked) { checked = false; root.defaultServerAsked() }
        }
    }
}
