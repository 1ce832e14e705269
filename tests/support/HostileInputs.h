#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

class KAVInfo;
class KAVScreen;

// Hostile inputs made on the spot, shared by the tests that draw or refuse them and the
// benchmark that times them: a word without a break, areas far larger than their screen,
// and a stream of "rpac" false starts.
namespace hostileinputs {

// A rich text of one word of that many letters.
QString longWord(int letters);

// The stored form of a rich-text item: Base64 (URL alphabet) of the UTF-8 HTML.
QString storedRichText(const QString &html);

// A screen of screenSize with one program holding one area of that type at areaRect, with
// one item that has something to draw (a caption or an animation says "Hostile", a rich
// text holds a line). The caller owns the screen, which owns everything else.
KAVScreen *screenWithArea(const QSize &screenSize, int type, const QRect &areaRect);

// The id the image provider is asked for the first item of the first area of screen.
QString previewId(KAVScreen *screen);

// About `bytes` of a stream in which every 18 bytes begin a frame header whose own sum is
// right and whose declared data reaches to the end of the stream, with a data sum one off,
// followed by `tail`, a whole frame. A reader takes each header for the start of a frame,
// waits for its data, finds the sum wrong and looks again from the byte after it.
QByteArray falseStartStream(int bytes, const QByteArray &tail);

} // namespace hostileinputs
