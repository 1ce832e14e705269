import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Chooses the screen group whose programs a cloud device plays. It opens on the device's
// present group; OK moves the device there.
ShellPopup {
    id: root
    objectName: "popScreenGroup"
    caption: qsTr("ChooseScreenGroup")
    // the device number the choice is for
    property string device: ""
    okEnabled: device !== "" && group.count > 0

    function openFor(num) {
        device = String(num)
        open()
    }
    onAboutToShow: {
        group.model = ledManager.allScreenName
        var current = ledManager.cloudCardUsedScreenIndex(device)
        group.currentIndex = current < group.count ? current : 0
    }
    onAccepted: {
        if (group.currentIndex < 0 || group.currentIndex >= group.count)
            return
        ledManager.setCloudCardUsedScreenIndex(device, group.currentIndex)
        close()
    }
    body: Column {
        spacing: 8
        width: 300
        Text {
            objectName: "screenGroupDevice"
            text: qsTr("ControllerNumber") + ": " + root.device
            color: Theme.controlText
            font.pixelSize: Theme.inputFontSize
        }
        Row {
            spacing: 8
            Text {
                text: qsTr("ScreenGroup")
                color: Theme.controlText
                anchors.verticalCenter: parent.verticalCenter
            }
            ComboBox { id: group; objectName: "screenGroupChoice"; width: 200 }
        }
    }
}
