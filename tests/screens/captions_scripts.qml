import QtQuick 2.15
import QtQuick.Controls 2.15

// Captions in the scripts of the program's languages as the canvas shows them: a page, a
// strip to the left, a colour per character and the size that fits the area, each taken
// through "image://ledimage/" right after the setting changed.
ApplicationWindow {
    id: win
    width: 1040
    height: 760
    visible: true
    color: "#1f2329"
    title: "caption scripts"

    property string lastId: ""
    property int asked: 0
    ListModel { id: shots }

    Connections {
        target: ledManager
        function onRefreshImage(para) { win.lastId = para + "-K)SP(V-" + (++win.asked) }
    }

    function take(label) {
        shots.append({ "label": label, "source": "image://ledimage/" + win.lastId })
    }

    Component.onCompleted: {
        ledManager.languageIndex = 2
        ledManager.colorType = 1
        ledManager.screenWidth = 160
        ledManager.screenHeight = 32
        ledManager.setRectRect(0, 0, 160, 32)
        ledManager.infoColor = "#ffa050"
        var texts = [["Arabic", "مرحبا بالعالم"], ["Uyghur", "ئۇيغۇرچە يېزىق"],
                     ["Tibetan", "བོད་ཀྱི་སྐད་ཡིག"], ["Vietnamese", "Tiếng Việt nhập"],
                     ["Chinese", "欢迎光临显示屏"], ["Latin", "Sorvane LED"]]
        for (var i = 0; i < texts.length; ++i) {
            ledManager.infoContent = texts[i][1]
            ledManager.infoShowStyle = 1
            ledManager.infoFontSize = 9
            ledManager.infoColor = "#ffa050"
            take(texts[i][0] + ", page")
            ledManager.infoShowStyle = 19
            take(texts[i][0] + ", strip to the left")
            ledManager.infoShowStyle = 1
            ledManager.infoColor = "random"
            take(texts[i][0] + ", a colour per character")
            ledManager.infoColor = "#ffa050"
            ledManager.infoFontSize = 0
            take(texts[i][0] + ", size fits the area")
        }
        shot.start()
    }
    Timer { id: shot; interval: 800; onTriggered: screens.shoot(win) }

    Grid {
        x: 12; y: 12
        columns: 4
        spacing: 10
        Repeater {
            model: shots
            Column {
                spacing: 2
                Image { source: model.source; cache: false; smooth: false; width: 160 * 1.5; height: 32 * 1.5 }
                Text { text: model.label; color: "#9aa1ab"; font.pixelSize: 11 }
            }
        }
    }
}
