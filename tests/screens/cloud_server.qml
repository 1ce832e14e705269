import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/cloud"

// The cloud popup PopCloudServerIP as the operator first sees it.
ApplicationWindow {
    id: win
    width: 640
    height: 420
    visible: true
    color: "#f3f4f6"
    title: "cloud_server"

    Component.onCompleted: {
        ledManager.cloudServerIP = "192.168.1.20:40000"
        popup.open()
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }
    PopCloudServerIP { id: popup }
}
