import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "Cloud.js" as Cloud

// Adds a device to the cloud account: its number (digits, not yet listed), a name (the
// number when left empty) and the screen group whose programs it plays.
ShellPopup {
    id: root
    objectName: "popCloudNewController"
    caption: qsTranslate("LEDManager", "AddController")
    // the numbers the controller list shows already
    property var listed: []
    onAboutToShow: {
        number.text = ""
        name.text = ""
        problem.text = ""
        group.model = ledManager.allScreenName
        group.currentIndex = 0
    }
    onAccepted: {
        var num = number.text.trim().toUpperCase()
        var key = Cloud.newControllerProblem(num, listed)
        if (key !== "") {
            problem.text = key === "pleaseInputNumber" ? qsTranslate("LEDManager", key)
                         : key === "numberMustBeDigits" ? qsTr("numberMustBeDigits") : qsTr("controllerAlreadyListed")
            return
        }
        ledManager.cloud_AddDevice(num, name.text === "" ? num : name.text, group.currentIndex)
        close()
    }
    body: Column {
        spacing: 8
        width: 300
        KAVTextInput { id: number; objectName: "cloudNumber"; caption: qsTr("ControllerNumber") }
        KAVTextInput { id: name; objectName: "cloudName"; caption: qsTr("ControllerName") }
        Row {
            spacing: 8
            Text { text: qsTr("ScreenGroup"); anchors.verticalCenter: parent.verticalCenter }
            ComboBox { id: group; objectName: "cloudGroup"; width: 180 }
        }
        Text { id: problem; objectName: "cloudNewProblem"; color: Theme.danger; visible: text !== "" }
    }
}
