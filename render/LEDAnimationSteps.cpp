/*
 * Builds the parts of an animated caption that styles share. animationCharacters and animationFont
 * turn an item into a character list and a font. fitCharacters trims that list to the area, and
 * renderTextImage draws what remains in one row and cuts it into per-character records. The angle,
 * width-factor and track functions keep no state, so every call rebuilds the same sequence for the
 * same arguments. frameLimit caps how many frames of an area fit in kFrameMemory.
 */
#include "render/LEDAnimationSteps.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "model/KAVInfo.h"

namespace animationsteps {

int frameLimit(int width, int height)
{
    // Bytes of one ARGB32 frame; a zero or negative side counts as 1. For example, 128 x 32 gives
    // 16384 bytes.
    const qint64 frame = qint64(std::max(width, 1)) * std::max(height, 1) * 4;
    // 256 MiB divided by 16384 bytes allows 16384 frames; the result stays between 1 and 2^30.
    return int(std::max<qint64>(1, std::min<qint64>(kFrameMemory / frame, 1 << 30)));
}

QStringList animationCharacters(const KAVInfo *item)
{
    if (!item)
        return {};
    // Breaks go before the prompt check and the reversal: a reversed "%0A" would no longer
    // be found, and a reversed "A0%" must stay.
    QString text = item->content();
    text.remove(QLatin1Char('\n'));
    text.remove(QStringLiteral("%0A"));
    // A copy with reversal switched off, so that captionText sees the text in reading order; the
    // reversal is applied only to the finished list below.
    KAVInfo line(KAVInfo::Animation, item->languageIndex());
    line.setContent(text);
    line.setTextReverse(false);
    const QString prepared = LEDImageDrawer::captionText(&line, true);
    QStringList chars;
    // Splits the text into drawn characters, keeping a high and low surrogate together as one
    // entry so that reversal cannot separate them.
    for (int i = 0; i < prepared.size(); ++i) {
        if (prepared.at(i).isHighSurrogate() && i + 1 < prepared.size()
            && prepared.at(i + 1).isLowSurrogate()) {
            chars << prepared.mid(i, 2);
            ++i;
        } else {
            chars << QString(prepared.at(i));
        }
    }
    if (item->textReverse())
        std::reverse(chars.begin(), chars.end());
    return chars;
}

namespace {

void applyStyle(QFont *font, const KAVInfo *item, bool plainBold)
{
    font->setStyleStrategy(QFont::NoAntialias);
    if (plainBold)
        font->setBold(item->fontBold());
    else
        font->setWeight(item->fontBold() ? 87 : 50);
    font->setLetterSpacing(QFont::AbsoluteSpacing, item->charSP());
    font->setItalic(item->fontItalic());
    font->setUnderline(item->fontUnderLine());
    font->setStyleStrategy(QFont::NoAntialias);
}

} // namespace

QFont animationFont(const KAVInfo *item, int width, int height, int style)
{
    QFont font(item->fontFamily());
    // A stored size of 0 falls back to the smaller side of the area; any other size is used plus 7
    // pixels.
    int pixels = item->fontSize() != 0 ? item->fontSize() + 7 : std::min(width, height);
    font.setStyleStrategy(QFont::NoAntialias);
    // For example, with height 32 and font size 30, 37 pixels becomes 16; with height 20 the cap
    // bottoms out at 8.
    if ((style == 5 || style == 10) && pixels >= height)
        pixels = std::max(height - 16, 8);
    font.setPixelSize(std::max(pixels, 1));
    applyStyle(&font, item, false);
    return font;
}

QFont scaledFont(const QFont &font, int pixelSize)
{
    QFont f(font);
    f.setPixelSize(std::max(pixelSize, 1));
    // Any non-normal weight, including the 87 set by animationFont, becomes plain bold here.
    if (font.weight() != QFont::Normal)
        f.setBold(true);
    return f;
}

QStringList fitCharacters(const QStringList &chars, const QFont &font, int rotate, int charSP,
                          int width)
{
    const QFontMetrics metrics(font);
    // An odd rotation stacks characters, so each takes one line height plus spacing. With width
    // 64, height 16 and charSP 0, four fit.
    if (rotate % 2 == 1) {
        const int k = std::max(width / std::max(metrics.height() + charSP, 1), 1);
        return k < chars.size() ? QStringList(chars.mid(0, k)) : chars;
    }
    qint64 sum = 0;
    for (int i = 0; i < chars.size(); ++i) {
        sum += metrics.horizontalAdvance(chars.at(i));
        // The character that overflows is dropped, but the first one is always kept, even if it is
        // wider than the area.
        if (sum > width)
            return QStringList(chars.mid(0, std::max(i, 1)));
    }
    return chars;
}

TextImage renderTextImage(const QStringList &chars, const QFont &font, int rotate, int charSP,
                          int addY, LEDTextPen pen, const QColor &background, int areaWidth,
                          int areaHeight)
{
    TextImage result;
    const QFontMetrics metrics(font);
    const QString text = chars.join(QString());
    const int n = chars.size();
    const bool stacked = rotate % 2 == 1;
    const int th = std::max(metrics.height(), 1);
    // Stacked text is n line heights with n - 1 gaps; a row of side-by-side text drops the
    // trailing spacing after its last character.
    const int tw = stacked ? th * n + (n - 1) * charSP : metrics.horizontalAdvance(text) - charSP;
    result.image = QImage(std::max(tw, 1), th, QImage::Format_ARGB32);
    result.image.fill(background);

    const int ascent = metrics.ascent();
    // Centres the ascent plus descent vertically within the line height.
    const int baseline = ascent + (th - ascent - metrics.descent()) / 2;
    const bool random = pen.mode == LEDTextPen::Random;
    // The pen is a copy, so restarting and advancing it leaves the caller's pen untouched, and
    // every call starts at the same colour.
    pen.restart();
    {
        QPainter painter(&result.image);
        painter.setFont(font);
        painter.setPen(pen.colour);
        if (rotate == 0) {
            if (random) {
                int x = 0;
                for (const QString &ch : chars) {
                    painter.setPen(pen.next());
                    painter.drawText(x, baseline + addY, ch);
                    x += metrics.horizontalAdvance(ch);
                }
            } else {
                painter.drawText(0, baseline + addY, text);
            }
        } else {
            QTransform turn;
            // Rotated text draws each character on its own, turns it by 90 degrees per step,
            // centres it vertically and then moves right by its turned width plus spacing.
            turn.rotate(-90.0 * rotate);
            int x = 0;
            for (const QString &ch : chars) {
                QImage one(std::max(metrics.horizontalAdvance(ch), 1), th, QImage::Format_ARGB32);
                one.fill(background);
                {
                    QPainter p(&one);
                    p.setFont(font);
                    p.setPen(pen.next());
                    p.drawText(0, ascent, ch);
                }
                const QImage turned = one.transformed(turn, Qt::FastTransformation);
                painter.drawImage(x, (th - turned.height()) / 2 + addY, turned);
                x += turned.width() + charSP;
            }
        }
    }
    // Texture colouring is applied to the finished row, using the area size rather than the image
    // size.
    if (pen.mode == LEDTextPen::Texture)
        LEDImageDrawer::colourByTexture(&result.image, pen.texture, areaWidth, areaHeight,
                                        background);

    // The records are cut left to right; a stacked character is one line height wide.
    int offset = 0;
    for (const QString &ch : chars) {
        const int w = stacked ? th : metrics.horizontalAdvance(ch);
        result.widths << w;
        result.chars << result.image.copy(offset, 0, w, th);
        offset += w;
    }
    return result;
}

QVector<int> shearAngles()
{
    QVector<int> angles;
    int a = 0;
    int state = 0;
    // Produces 0 down to -30, then -30 up to 30, then 30 back to 0 in steps of 5, ending with an
    // extra 0: 28 angles in all.
    while (state != 3) {
        angles << a;
        if (state == 0) {
            a -= 5;
            if (a < -33) {
                a = -30;
                state = 1;
            }
        } else if (state == 1) {
            a += 5;
            if (a > 34) {
                a = 30;
                state = 2;
            }
        } else {
            a -= 5;
            if (a < -3) {
                a = 0;
                state = 3;
                angles << a;
            }
        }
    }
    return angles;
}

QVector<int> pendulumAngles()
{
    QVector<int> angles;
    // Gives 0, -15, -30, -15, 0, 15, 30, 15, 0.
    for (int a = 0; a >= -30; a -= 15)
        angles << a;
    for (int a = -15; a <= 30; a += 15)
        angles << a;
    for (int a = 15; a >= 0; a -= 15)
        angles << a;
    return angles;
}

QVector<double> cardFactors()
{
    QVector<double> factors;
    double f = 1.0;
    double step = 0.2;
    for (;;) {
        factors << f;
        f -= step;
        if (f < -1.0) {
            step = -step;
            f = -1.0;
        }
        // A factor near zero is stepped past, so no frame gets zero width.
        if (std::fabs(f) < 0.00001)
            f -= step;
        // Stops only after the rising pass goes beyond 1.
        if (f > 1.0 && step < 0)
            break;
    }
    return factors;
}

QVector<TrackPoint> track(int width, int firstWidth, int firstHeight, int restY, int *finalStep)
{
    const int w0 = firstWidth;
    const int h0 = firstHeight;
    // With width 128 and firstWidth 16, the step is 8 and x starts at 56, the centred position.
    int step = std::max((width - w0) / 14, 4);
    int x = (width - w0) / 2;
    double scale = 1.0;
    enum { None, Shrink, Grow } mode = None;
    QVector<TrackPoint> points;
    points << TrackPoint{x, restY, 1.0};
    // 27 moves after the resting point give 28 points. Shrinking starts after move 3, reverses at
    // move 7 by jumping to x = step, grows from move 14 and reverses again at move 21.
    for (int i = 0; i <= 26; ++i) {
        if (mode == Shrink)
            scale = std::max(scale - 0.1, 0.4);
        else if (mode == Grow)
            scale = std::min(scale + 0.1, 1.0);
        x -= step;
        // The y value drops as the scale falls, so a shrunken character keeps its bottom edge on
        // the full-size one's.
        const int y = int(h0 - scale * h0) + restY;
        if (i == 3)
            mode = Shrink;
        if (i == 7) {
            x = step;
            step = -step;
        }
        if (i == 14)
            mode = Grow;
        if (i == 21) {
            x += 2 * step;
            step = -step;
        }
        // Subtracting the truncated negative half of the lost width shifts a shrunken character
        // right, centring it in its full-size slot.
        points << TrackPoint{x - int((w0 - scale * w0) * -0.5), y, scale};
    }
    if (finalStep)
        *finalStep = step;
    return points;
}

int trackLevel(double scale)
{
    return int((1.0 - scale) * 10.0);
}

QVector<int> trackStarts(int characters, int points, int firstHeight, int charSP, int finalStep)
{
    // A zero step is treated as 1 so that the division below cannot be by zero.
    const int step = finalStep == 0 ? 1 : finalStep;
    // With firstHeight 16, charSP 0 and step 8, g is 3; on 28 points the starts are 0, 25, 22, 19
    // and so on, each floored at 0.
    const int g = std::min((firstHeight + charSP) / step + 1, 5);
    QVector<int> starts;
    for (int i = 0; i < characters; ++i) {
        if (i == 0)
            starts << 0;
        else if (i == 1)
            starts << std::max(points - g, 0);
        else
            starts << std::max(starts.last() - g, 0);
    }
    return starts;
}

} // namespace animationsteps
