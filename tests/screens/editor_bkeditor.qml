import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The background picture editor on the built-in pictures, two of them chosen, as the main
// window opens it for the program's background.
ApplicationWindow {
    id: win
    width: 800
    height: 640
    visible: true
    color: Theme.window
    title: "editor_bkeditor"

    Connections {
        target: ledManager
        function onOpenBackgroundEditorMsg(type, resType, bkPara) { editor.openWith(type, resType, bkPara) }
    }
    Component.onCompleted: {
        ledManager.colorType = 1
        ledManager.programBKPara = "gif-1,6-0"
        ledManager.openBackgroundEditor(1, "gif")
        shot.start()
    }
    Background { id: editor }
    Timer { id: shot; interval: 1200; onTriggered: screens.shoot(win) }
}
