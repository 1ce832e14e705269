import QtQuick 2.15
import QtQuick.Controls 2.15

// Previews as the pages will show them: split thumbnails of several divisions and the
// placeholder of an area whose items were all deleted, each through "image://ledimage/".
// The project is saved as "previews", so the PNG tool can draw the same areas.
ApplicationWindow {
    id: win
    width: 760
    height: 360
    visible: true
    color: "#1f2329"
    title: "previews"

    property string placeholderId: ""
    property int asked: 0

    // As the canvas does: a new last part every time, so the picture is asked for again.
    Connections {
        target: ledManager
        function onRefreshImage(para) { win.placeholderId = para + "-K)SP(V-" + (++win.asked) }
    }

    Component.onCompleted: {
        ledManager.screenWidth = 128
        ledManager.screenHeight = 64
        ledManager.addRect(1)      // a picture area: nothing to render before its items go
        while (ledManager.rectInfoCount() > 0)
            ledManager.deleteCaption(0)
        ledManager.saveToFile("previews")
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }

    Grid {
        x: 16; y: 16
        columns: 4
        spacing: 16
        Repeater {
            model: ["128-64-0-0,1-1-1", "128-64-0-0,1,4,6-3-1", "320-96-4-3.40.16.1,0,1-2-1",
                    "97-41-2-0,1,4-4-1", "4096-2048-8-0,1,4,6-5-1", "333-111-0-11.50.20,9,9,10-2-1"]
            Column {
                spacing: 4
                Image { source: "image://ledimage/split-" + modelData; cache: false; smooth: false }
                Text { text: modelData; color: "#9aa1ab"; font.pixelSize: 11 }
            }
        }
        Column {
            spacing: 4
            Rectangle {
                width: 132; height: 68; color: "#202830"
                Image { x: 2; y: 2; source: win.placeholderId ? "image://ledimage/" + win.placeholderId : ""; cache: false; smooth: false }
            }
            Text { text: "empty area"; color: "#9aa1ab"; font.pixelSize: 11 }
        }
    }
}
