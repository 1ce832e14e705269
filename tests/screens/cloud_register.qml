import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"
import "qrc:/cloud"

// The registration popup while its get-code button counts down: the code was texted by
// the fake SMS endpoint and the button waits before it may ask again.
ApplicationWindow {
    id: win
    width: 640
    height: 560
    visible: true
    color: "#f3f4f6"
    title: "cloud_register"

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var f = find(item.children[i], name)
            if (f)
                return f
        }
        return null
    }
    function put(name, text) {
        var field = find(popup.contentItem, name)
        var input = find(field, "textInput") || find(field, "passwordInput")
        input.text = text
    }

    Component.onCompleted: {
        harness.startFakeSms()
        popup.open()
        put("registerCode", "hall-east")
        put("registerName", "Ann Lee")
        put("registerPassword", "secret")
        put("registerContact", "Li Lei")
        put("registerPhone", "13800138000")
        popup.askCode()
        shot.start()
    }
    // the shot is taken some seconds into the countdown
    Timer {
        id: shot
        interval: 300
        repeat: true
        onTriggered: {
            if (popup.countdown > 0 && popup.countdown <= 117) {
                stop()
                screens.shoot(win)
            }
        }
    }
    PopVerfiCode { id: popup }
}
