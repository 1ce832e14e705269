import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/cloud"

// The cloud popup PopCloudPwd as the operator first sees it.
ApplicationWindow {
    id: win
    width: 640
    height: 420
    visible: true
    color: "#f3f4f6"
    title: "cloud_password"

    Component.onCompleted: {
        
        popup.open()
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }
    PopCloudPwd { id: popup }
}
