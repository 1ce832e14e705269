import QtQuick 2.15

// A one-line label centred in its height by where its glyphs are drawn. Some scripts' fonts
// (Tibetan) give a line box much deeper than their glyphs, which would leave the text high.
Text {
    id: label
    verticalAlignment: Text.AlignVCenter
    transform: InkShift { always: true; text: label.text; font: label.font; pixelSize: label.fontInfo.pixelSize }
}
