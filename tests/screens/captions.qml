import QtQuick 2.15
import QtQuick.Controls 2.15

// Caption previews as the canvas shows them, one per setting, each taken through
// "image://ledimage/" right after the setting changed; the frame counter beside each.
ApplicationWindow {
    id: win
    width: 860
    height: 560
    visible: true
    color: "#1f2329"
    title: "captions"

    property string lastId: ""
    property int asked: 0
    ListModel { id: shots }

    Connections {
        target: ledManager
        function onRefreshImage(para) { win.lastId = para + "-K)SP(V-" + (++win.asked) }
    }

    // The image is drawn as the row appears; the page counter is read after it.
    function take(label) {
        shots.append({ "label": label, "source": "image://ledimage/" + win.lastId })
        shots.setProperty(shots.count - 1, "label",
                          label + "  (page " + ledManager.curFrame + " of " + ledManager.frameCount + ")")
    }

    Component.onCompleted: {
        ledManager.languageIndex = 2   // English, as the program starts on this machine
        ledManager.colorType = 1       // the full-colour screen: random colours take its palette
        ledManager.screenWidth = 160
        ledManager.screenHeight = 48
        ledManager.setRectRect(0, 0, 160, 48)
        ledManager.infoContent = "Sorvane LED%0A欢迎光临 welcome"
        ledManager.infoColor = "#ff0000"
        ledManager.infoShowStyle = 1
        take("paged, size fits the area")
        ledManager.infoFontSize = 9
        take("paged, 16 pixels")
        ledManager.showNextFrame(true)
        take("next page")
        ledManager.showNextFrame(false)
        ledManager.infoOutlineColor = "#00ff00"
        take("outline")
        ledManager.infoOutlineColor = "0"
        ledManager.infoColor = "random"
        take("random colours")
        ledManager.infoColor = "JBZ3"
        take("texture JBZ3")
        ledManager.infoColor = "#ffff00"
        ledManager.infoShowStyle = 19
        take("strip to the left")
        ledManager.showNextFrame(true)
        take("strip, next window")
        ledManager.infoShowStyle = 17
        take("strip upwards")
        ledManager.infoContent = "DFCPT"
        ledManager.infoShowStyle = 1
        take("no text yet: the prompt")
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }

    Grid {
        x: 16; y: 16
        columns: 3
        spacing: 16
        Repeater {
            model: shots
            Column {
                spacing: 4
                Image { source: model.source; cache: false; smooth: false; width: 160 * 1.5; height: 48 * 1.5 }
                Text { text: model.label; color: "#9aa1ab"; font.pixelSize: 11 }
            }
        }
    }
}
