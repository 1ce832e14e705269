import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/cloud"

// The account page PopAccount where accounts are offered (the country is set after the
// page was made, so it is told), with a stored account.
ApplicationWindow {
    id: win
    width: 640
    height: 420
    visible: true
    color: "#f3f4f6"
    title: "cloud_account"

    Component.onCompleted: {
        harness.setSystemCountry("CN")
        ledManager.setAccount("手机号码:13800138000")
        popup.open()
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }
    PopAccount { id: popup; offered: true }
}
