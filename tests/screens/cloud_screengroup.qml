import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/cloud"

// The screen group choice PopScreenGroup for a device assigned to the second group.
ApplicationWindow {
    id: win
    width: 640
    height: 420
    visible: true
    color: "#f3f4f6"
    title: "cloud_screengroup"

    Component.onCompleted: {
        ledManager.communicationMode = 3
        ledManager.addScreen()
        ledManager.setCloudCardUsedScreenIndex("101", 1)
        popup.openFor("101")
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }
    PopScreenGroup { id: popup }
}
