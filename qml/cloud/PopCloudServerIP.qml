import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Cloud.js" as Cloud

// The cloud server's address: empty for the deployment's own server, else an IPv4 host
// with an optional port.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item address: null
    property Item problem: null
    objectName: "popCloudServerIP"
    caption: qsTr("CloudServerAddress")
    onAboutToShow: {
        root.address.text = ledManager.cloudServerIP
        root.problem.text = ""
    }
    onAccepted: {
        var text = root.address.text.trim()
        if (!Cloud.validServerAddress(text)) {
            root.problem.text = qsTr("serverAddressError")
            return
        }
        ledManager.cloudServerIP = text
        close()
    }
    body: Column {
        Component.onCompleted: root.address = address
        spacing: 8
        KAVTextInput {
            id: address
            objectName: "cloudServerAddress"
            width: 280
        }
    }
    note: Text {
        id: problem
        objectName: "cloudServerProblem"
        Component.onCompleted: root.problem = problem
        color: Theme.danger
        wrapMode: Text.Wrap
        visible: text !== ""
    }
}
