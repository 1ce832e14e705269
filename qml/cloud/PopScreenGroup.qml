import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// Chooses the screen group whose programs a cloud device plays. It opens on the device's
// present group; OK moves the device there.
ShellPopup {
    id: root
    // the inner items of the body that the functions reach, set when it is made
    property Item group: null
    objectName: "popScreenGroup"
    caption: qsTr("ChooseScreenGroup")
    // the device number the choice is for
    property string device: ""
    okEnabled: device !== "" && root.group !== null && root.group.count > 0

    function openFor(num) {
        device = String(num)
        open()
    }
    onAboutToShow: {
        root.group.model = ledManager.allScreenName
        var current = ledManager.cloudCardUsedScreenIndex(device)
        root.group.currentIndex = current < root.group.count ? current : 0
    }
    onAccepted: {
        if (root.group.currentIndex < 0 || root.group.currentIndex >= root.group.count)
            return
        ledManager.setCloudCardUsedScreenIndex(device, root.group.currentIndex)
        close()
    }
    body: Column {
        Component.onCompleted: root.group = group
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
            KAVComboBox { id: group; objectName: "screenGroupChoice"; width: 200 }
        }
    }
}
