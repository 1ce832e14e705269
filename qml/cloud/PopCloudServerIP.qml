import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Cloud.js" as Cloud

// The cloud server's address: empty for the deployment's own server, else an IPv4 host
// with an optional port.
ShellPopup {
    id: root
    objectName: "popCloudServerIP"
    caption: qsTr("CloudServerAddress")
    onAboutToShow: {
        address.text = ledManager.cloudServerIP
        problem.text = ""
    }
    onAccepted: {
        var text = address.text.trim()
        if (!Cloud.validServerAddress(text)) {
            problem.text = qsTr("serverAddressError")
            return
        }
        ledManager.cloudServerIP = text
        close()
    }
    body: Column {
        spacing: 8
        KAVTextInput {
            id: address
            objectName: "cloudServerAddress"
            width: 280
        }
        Text { id: problem; objectName: "cloudServerProblem"; color: Theme.danger; visible: text !== "" }
    }
}
