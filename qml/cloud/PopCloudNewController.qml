import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Cloud.js" as Cloud

// Adds a device to the cloud account: its number (digits, not yet listed), a name (the
// number when left empty) and the screen group whose programs it plays.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item number: null
    property Item name: null
    property Item group: null
    property Item problem: null
    objectName: "popCloudNewController"
    caption: qsTranslate("LEDManager", "AddController")
    // the numbers the controller list shows already
    property var listed: []
    onAboutToShow: {
        root.number.text = ""
        root.name.text = ""
        root.problem.text = ""
        root.group.model = ledManager.allScreenName
        root.group.currentIndex = 0
    }
    onAccepted: {
        var num = root.number.text.trim().toUpperCase()
        var key = Cloud.newControllerProblem(num, listed)
        if (key !== "") {
            root.problem.text = key === "pleaseInputNumber" ? qsTranslate("LEDManager", key)
                         : key === "numberMustBeDigits" ? qsTr("numberMustBeDigits") : qsTr("controllerAlreadyListed")
            return
        }
        ledManager.cloud_AddDevice(num, root.name.text === "" ? num : root.name.text, root.group.currentIndex)
        close()
    }
    body: Column {
        Component.onCompleted: {
            root.number = number
            root.name = name
            root.group = group
        }
        spacing: 8
        width: 300
        KAVTextInput { id: number; objectName: "cloudNumber"; caption: qsTr("ControllerNumber") }
        KAVTextInput { id: name; objectName: "cloudName"; caption: qsTr("ControllerName") }
        Row {
            spacing: 8
            Text {
                objectName: "cloudGroupCaption"
                text: qsTr("ScreenGroup")
                color: Theme.controlText
                font.pixelSize: Theme.inputFontSize
                anchors.verticalCenter: parent.verticalCenter
            }
            KAVComboBox { id: group; objectName: "cloudGroup"; width: 180 }
        }
    }
    note: Text {
        id: problem
        objectName: "cloudNewProblem"
        Component.onCompleted: root.problem = problem
        color: Theme.danger
        wrapMode: Text.Wrap
        visible: text !== ""
    }
}
