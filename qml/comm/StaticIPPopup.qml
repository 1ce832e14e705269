import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/"
import "CommandLogic.js" as Logic

// A static address for one listed controller: address, mask, gateway and DNS server.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item ipField: null
    property Item maskField: null
    property Item gateField: null
    property Item dnsField: null
    caption: qsTr("StaticIP")
    property string num: ""
    signal problem(string text)

    function openWith(number, ip, mask, gateway, dns) {
        num = number
        make()
        root.ipField.text = ip || ""; root.maskField.text = mask || ""; root.gateField.text = gateway || ""; root.dnsField.text = dns || ""
        open()
    }
    function problemText(key) {
        switch (key) {
        case "ipAddressError": return qsTr("ipAddressError")
        case "maskError": return qsTr("maskError")
        case "gatewayError": return qsTr("gatewayError")
        case "dnsError": return qsTr("dnsError")
        }
        return key
    }
    onAccepted: {
        var p = Logic.staticIPProblem(root.ipField.text, root.maskField.text, root.gateField.text, root.dnsField.text)
        if (p !== "") { problem(problemText(p)); return }
        close()
        ledManager.setClientNum(num)
        ledManager.setClientIP(root.ipField.text, root.maskField.text, root.gateField.text, root.dnsField.text)
    }
    body: GridLayout {
        Component.onCompleted: {
            root.ipField = ipField
            root.maskField = maskField
            root.gateField = gateField
            root.dnsField = dnsField
        }
        columns: 2
        columnSpacing: 6
        rowSpacing: 4
        Label { text: qsTr("IPAddress") }
        TextField { id: ipField; objectName: "staticIPAddress"; Layout.preferredWidth: 200; maximumLength: 15 }
        Label { text: qsTr("SubnetMask") }
        TextField { id: maskField; objectName: "staticIPMask"; Layout.preferredWidth: 200; maximumLength: 15 }
        Label { text: qsTr("Gateway") }
        TextField { id: gateField; objectName: "staticIPGateway"; Layout.preferredWidth: 200; maximumLength: 15 }
        Label { text: qsTr("DNS") }
        TextField { id: dnsField; objectName: "staticIPDns"; Layout.preferredWidth: 200; maximumLength: 15 }
    }
}
