import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The split popup over the editor page: a program of three areas on a 128 x 64 screen.
ApplicationWindow {
    id: win
    width: 1024
    height: 768
    visible: true
    color: Theme.window
    title: "editor_split"

    Component.onCompleted: {
        ledManager.mainViewEdition = 2
        ledManager.colorType = 1
        ledManager.screenWidth = 128
        ledManager.screenHeight = 64
        ledManager.clearRect()
        page.createObject(win.contentItem)
        ledManager.addRect(0)
        ledManager.addRect(1)
        ledManager.splitRect()
        shot.start()
    }
    Component { id: page; ProEdition { anchors.fill: parent } }
    Timer { id: shot; interval: 900; onTriggered: screens.shoot(win) }
}
