import QtQuick 2.15
import tool.kav.textink 1.0

// Moves a one-line text so that it is centred by where its glyphs are drawn rather than by
// its line box. Only a line box deeper than the room the line has (Tibetan's, far deeper than
// its glyphs) is moved; a line that fits stays as drawn, unless every line is to be centred.
Translate {
    property string text
    property font font
    property real pixelSize: font.pixelSize
    property real lineHeight: 0   // the line box as laid out
    property real room: 0         // the height the line has
    property bool always: false
    readonly property bool deep: always || lineHeight > room
    y: deep ? -TextInk.centreShift(text, font, pixelSize) : 0
}
