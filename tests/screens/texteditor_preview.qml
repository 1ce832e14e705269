import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/"

// The text editor page opened through the rich-text panel's button on a 240 × 64 area:
// two fonts, three colours, bold and underline, and a table; then its preview.
ApplicationWindow {
    id: win
    width: 1000
    height: 720
    visible: true
    color: Theme.window
    title: "texteditor_preview"
    readonly property bool showPreview: true

    EditRichTextButton { id: way; x: 20; y: 20; width: 220 }

    Component.onCompleted: {
        ledManager.colorType = 1
        ledManager.screenWidth = 256
        ledManager.screenHeight = 128
        ledManager.clearRect()
        ledManager.addRect(6)
        ledManager.setRectRect(0, 0, 240, 96)
        ledManager.infoShowStyle = 0
        way.openEditor()
        fill.start()
    }
    Timer {
        id: fill
        interval: 300
        onTriggered: {
            var page = way.editor
            var fonts = ledManager.allFonts
            page.textArea.text = "<p><span style=\"font-family:'" + ledManager.fontName(0) + "'; font-size:14pt; color:#ff0000\">Red </span>"
                + "<span style=\"font-family:'" + ledManager.fontName(1) + "'; font-size:14pt; font-weight:600; color:#00ff00\">bold green </span>"
                + "<span style=\"font-family:'" + ledManager.fontName(1) + "'; font-size:12pt; text-decoration: underline; color:#ffff00\">underlined yellow</span></p>"
                + "<p align=\"center\"><span style=\"font-family:'" + ledManager.fontName(0) + "'; font-size:11pt; color:#ffff00\">centred line</span></p>"
            page.textArea.cursorPosition = page.textArea.length
            page.handler.insertTable(2, 3, "#00ffff")
            page.textArea.cursorPosition = 3
            if (win.showPreview)
                page.preview()
            screens.shoot(win, 800)
        }
    }
}
