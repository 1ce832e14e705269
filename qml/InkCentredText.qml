import QtQuick 2.15
import tool.kav.textink 1.0

// A one-line label centred in its height by where its glyphs are drawn. Some scripts' fonts
// (Tibetan) give a line box much deeper than their glyphs, which would leave the text high.
Text {
    verticalAlignment: Text.AlignVCenter
    transform: Translate { y: -TextInk.centreShift(text, font, fontInfo.pixelSize) }
}
