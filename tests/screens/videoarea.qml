import QtQuick 2.15
import QtQuick.Controls 2.15

// A video area's preview as the editor shows it: the frame at the start of the used
// stretch, through "image://ledimage/" and the real video reader. The video comes from
//   python3 tests/data/video/make_fixtures.py build/screens/media coded.avi
// (without it the area shows its background only).
ApplicationWindow {
    id: win
    width: 420
    height: 160
    visible: true
    color: "#1f2329"
    title: "video area"

    property string areaId: ""
    property int asked: 0
    readonly property string video:
        decodeURIComponent(Qt.resolvedUrl("../../build/screens/media/coded.avi").toString().replace("file://", ""))

    Connections {
        target: ledManager
        function onRefreshImage(para) { win.areaId = para + "-K)SP(V-" + (++win.asked) }
    }

    Component.onCompleted: {
        harness.useBuiltInVideoReader()
        ledManager.screenWidth = 96
        ledManager.screenHeight = 32
        ledManager.addRect(4)
        ledManager.infoContent = win.video
        ledManager.captureStart = 37
        ledManager.refreshNow()
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }

    Row {
        x: 16; y: 16
        spacing: 16
        Column {
            spacing: 4
            Rectangle {
                width: 100; height: 36; color: "#202830"
                Image { x: 2; y: 2; source: win.areaId ? "image://ledimage/" + win.areaId : ""; cache: false; smooth: false }
            }
            Text { text: "start frame 37"; color: "#9aa1ab"; font.pixelSize: 11 }
        }
        Column {
            spacing: 4
            Image {
                width: sourceSize.width * 3; height: sourceSize.height * 3
                source: win.areaId ? "image://ledimage/" + win.areaId : ""; cache: false; smooth: false
            }
            Text { text: "the same, three times"; color: "#9aa1ab"; font.pixelSize: 11 }
        }
    }
}
