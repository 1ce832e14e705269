import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The editor page in edition 2 showing the program page: timer play with its dates,
// times and weekdays, the program's border and (full colour) its background.
ApplicationWindow {
    id: win
    width: 1024
    height: 900
    visible: true
    color: Theme.window
    title: "editor_program"

    Component.onCompleted: {
        ledManager.mainViewEdition = 2
        ledManager.colorType = 1
        ledManager.screenWidth = 192
        ledManager.screenHeight = 48
        ledManager.addProgram()
        ledManager.setShowProgramIndex(0)
        ledManager.programLacePara = "lace-lace/03003002.bmp-2-4"
        ledManager.programPlayMode = 1
        ledManager.programPlayModePara = "2026-01-05|2026-12-20|08:00:00|21:30:00|1111100"
        ledManager.programBKPara = "gif-5-0"
        var p = page.createObject(win.contentItem)
        ledManager.setShowProgramIndex(0)
        p.showProgramPage()
        shot.start()
    }
    Component { id: page; ProEdition { anchors.fill: parent } }
    Timer { id: shot; interval: 1000; onTriggered: screens.shoot(win) }
}
