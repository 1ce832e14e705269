import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/cloud"

// The cloud popup PopCloudLogin as the operator first sees it.
ApplicationWindow {
    id: win
    width: 640
    height: 420
    visible: true
    color: "#f3f4f6"
    title: "cloud_login"

    Component.onCompleted: {
        ledManager.setCloudUser("u1")
        popup.open()
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }
    PopCloudLogin { id: popup }
}
