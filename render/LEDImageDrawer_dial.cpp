// Dial clocks: the face with its marks and numerals, the date and week lines, the hands.

#include "render/LEDImageDrawer.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "model/KAVInfo.h"

namespace {

// The layouts of the date line, by date style: digit positions of "yyyyMMdd" and literals.
const QStringList &dateLineLayouts()
{
    // Index 0 is empty, so date style 0 has no pieces. Digits are 1-based positions in "yyyyMMdd":
    // style 1, "5,6,-,7,8", gives both month digits, a dash and both day digits, the same order as
    // the matching entry of dialDatePatterns.
    static const QStringList layouts{QString(),
                                     QStringLiteral("5,6,-,7,8"),
                                     QStringLiteral("7,8,/,5,6"),
                                     QStringLiteral("5,6,月,7,8,日"),
                                     QStringLiteral("3,4,-,5,6,-,7,8"),
                                     QStringLiteral("3,4,.,5,6,.,7,8"),
                                     QStringLiteral("7,8,/,5,6,/,3,4"),
                                     QStringLiteral("3,4,年,5,6,月,7,8,日"),
                                     QStringLiteral("1,2,3,4,年,5,6,月,7,8,日")};
    return layouts;
}

const QStringList &weekNames(int style)
{
    static const QStringList chinese{QStringLiteral("星期一"), QStringLiteral("星期二"),
                                     QStringLiteral("星期三"), QStringLiteral("星期四"),
                                     QStringLiteral("星期五"), QStringLiteral("星期六"),
                                     QStringLiteral("星期日")};
    static const QStringList english{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                     QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                                     QStringLiteral("Sun")};
    // Style 1 picks the Chinese names; every other style, 0 included, gets the English ones.
    return style == 1 ? chinese : english;
}

const QStringList &arabicNumerals()
{
    // "12" sits at index 0 so that the list can be indexed by clock position, 0 being the top of
    // the face.
    static const QStringList texts{QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("2"),
                                   QStringLiteral("3"),  QStringLiteral("4"), QStringLiteral("5"),
                                   QStringLiteral("6"),  QStringLiteral("7"), QStringLiteral("8"),
                                   QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11")};
    return texts;
}

const QStringList &romanNumerals()
{
    static const QStringList texts{QStringLiteral("XII"), QStringLiteral("I"),    QStringLiteral("II"),
                                   QStringLiteral("III"), QStringLiteral("IV"),   QStringLiteral("V"),
                                   QStringLiteral("VI"),  QStringLiteral("VII"),  QStringLiteral("VIII"),
                                   QStringLiteral("IX"),  QStringLiteral("X"),    QStringLiteral("XI")};
    return texts;
}

QFont dialFont(const QString &family, int size)
{
    QFont font(family);
    // Sizes of 0 or less from the item would fall back to Qt's default size.
    font.setPixelSize(std::max(1, size));
    // Without antialiasing each glyph pixel is fully on or off.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QImage filledImage(int width, int height, const QString &colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A zero or negative size yields a null image, which is returned unfilled.
    if (!image.isNull())
        image.fill(QColor(colour));
    return image;
}

// Angles of the upright numerals at 1, 2, 4, 5, 7, 8, 10 and 11 o'clock, in radians built
// from 3.1415926 so that their places match the controller's faces.
double numeralAngle(int p)
{
    // Positions 0, 3, 6 and 9 return 0 because drawDialFace places them against the face's edges
    // rather than by angle.
    switch (p) {
    case 1: return -1.0471975333333334;
    case 2: return -0.5235987666666667;
    case 4: return 0.5235987666666667;
    case 5: return 1.0471975333333334;
    case 7: return 2.094395066666667;
    case 8: return 2.6179938333333332;
    case 10: return 3.665191366666667;
    case 11: return 4.188790133333334;
    default: return 0.0;
    }
}

// How far the marks of a face of radius R reach in from its edge (the larger group).
int markDepth(KAVInfo *info, int R)
{
    // Mirrors the mark sizes drawDialFace draws: pass 0 is the 12/3/6/9 group, pass 1 the others,
    // and q divides the radius. A dot reaches R / q + size and a bar R / q. A numeral reaches the
    // larger of its widest text and its line height. For example, R = 60, style 0 and size 2 give
    // 60 / 6 + 2 = 12. The floor of 2 matches the 2 × 2 minimum of the drawn marks.
    int depth = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const int q = pass == 0 ? 6 : 10;
        const int style = pass == 0 ? info->dial369Style() : info->dialOtherStyle();
        const int size = pass == 0 ? info->dial369Size() : info->dialOtherSize();
        if (style == 0) {
            depth = std::max(depth, std::max(2, R / q + size));
        } else if (style == 1) {
            depth = std::max(depth, std::max(2, R / q));
        } else if (style == 2 || style == 3) {
            const QFontMetrics metrics(dialFont(QStringLiteral("tlei"), size + 16));
            int widest = 0;
            for (const QString &text : style == 2 ? arabicNumerals() : romanNumerals())
                widest = std::max(widest, metrics.horizontalAdvance(text));
            depth = std::max(depth, std::max(widest, metrics.height()));
        }
    }
    return depth;
}

// Whether a w × h rectangle at (x, y) of a face centred at (c, c) lies wholly inside the
// circle of that radius.
bool insideCircle(int x, int y, int w, int h, int c, int radius)
{
    // A circle is convex, so checking the four corners is enough. The squares are taken in qint64
    // so that large coordinates cannot overflow int.
    for (const int px : {x, x + w})
        for (const int py : {y, y + h}) {
            const qint64 dx = px - c;
            const qint64 dy = py - c;
            if (dx * dx + dy * dy > qint64(radius) * radius)
                return false;
        }
    return true;
}

} // namespace

void LEDImageDrawer::hourHandImage(int length, const QString &colour, QImage *out)
{
    if (out)
        *out = filledImage(2, int(length * 0.6), colour);
}

void LEDImageDrawer::minuteHandImage(int length, const QString &colour, QImage *out)
{
    if (out)
        *out = filledImage(2, int(length * 0.8), colour);
}

void LEDImageDrawer::drawDialFace(QImage *face, int radius, KAVInfo *info)
{
    if (!face || face->isNull() || !info)
        return;
    // Clearing to 0 makes the face transparent, so only the marks and the content text cover the
    // dial image it is later drawn onto.
    face->fill(0);
    const int R = radius;
    QPainter painter(face);
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    // The first group is padded with -1 to eight entries; the loop stops at the first negative.
    static const int groups[2][8] = {{0, 3, 6, 9, -1, -1, -1, -1}, {1, 2, 4, 5, 7, 8, 10, 11}};
    for (int pass = 0; pass < 2; ++pass) {
        const int q = pass == 0 ? 6 : 10;
        const int style = pass == 0 ? info->dial369Style() : info->dialOtherStyle();
        const int size = pass == 0 ? info->dial369Size() : info->dialOtherSize();
        const QString colour = pass == 0 ? info->dial369Color() : info->dialOtherColor();
        for (const int p : groups[pass]) {
            if (p < 0)
                break;
            QImage mark;
            if (style == 0 || style == 1) {
                // Style 0 is a square of side R / q + size holding a dot. Style 1 is a bar size +
                // 2 wide and R / q long, which points inward once rotated. expandedTo keeps a tiny
                // radius from making an empty image.
                const QSize markSize = style == 0 ? QSize(R / q + size, R / q + size)
                                                  : QSize(size + 2, R / q);
                mark = QImage(markSize.expandedTo(QSize(2, 2)), QImage::Format_ARGB32);
                if (style == 0) {
                    // The dot's corners take backgroundColour, not transparency, so they show
                    // against the black dial when the two colours differ.
                    mark.fill(backgroundColour);
                    QPainter dot(&mark);
                    dot.setPen(Qt::NoPen);
                    dot.setBrush(QBrush(QColor(colour), Qt::SolidPattern));
                    dot.drawEllipse(mark.rect());
                } else {
                    mark.fill(QColor(colour));
                }
            } else if (style == 2 || style == 3) {
                const QFont font = dialFont(QStringLiteral("tlei"), size + 16);
                const QFontMetrics metrics(font);
                const QString text = (style == 2 ? arabicNumerals() : romanNumerals()).at(p);
                // The numeral image is exactly its advance by its line height; a null result skips
                // that position.
                mark = QImage(metrics.horizontalAdvance(text), metrics.height(), QImage::Format_ARGB32);
                if (mark.isNull())
                    continue;
                mark.fill(0);
                QPainter numeral(&mark);
                numeral.setFont(font);
                numeral.setPen(QColor(colour));
                numeral.drawText(mark.rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
            } else {
                // Styles other than 0 to 3 draw nothing for that group.
                continue;
            }
            // Arabic numerals stay upright. 12, 3, 6 and 9 sit against the face's edges. The
            // others hang from their point on the rim, and the corner used depends on the
            // quadrant, so the numeral lies inward. For R = 50, p = 4 and a 10 × 12 numeral: cx ≈
            // 93.3 and cy = 75, so it is drawn at (83, 63).
            if (style == 2) {
                const int Fw = face->width();
                const int Fh = face->height();
                const int w = mark.width();
                const int h = mark.height();
                const int half = h / 2;
                const double a = numeralAngle(p);
                const double cx = std::cos(a) * R + R;
                const double cy = std::sin(a) * R + R;
                QPoint at;
                switch (p) {
                case 0: at = QPoint((Fw - w) / 2, 0); break;
                case 1:
                case 2: at = QPoint(int(cx - half), int(cy)); break;
                case 3: at = QPoint(Fw - w, (Fh - h) / 2); break;
                case 4:
                case 5: at = QPoint(int(cx - w), int(cy - h)); break;
                case 6: at = QPoint((Fw - w) / 2, Fh - h); break;
                case 7:
                case 8: at = QPoint(int(cx), int(cy - h)); break;
                case 9: at = QPoint(0, (Fh - h) / 2); break;
                default: at = QPoint(int(cx), int(cy)); break;
                }
                painter.drawImage(at, mark);
            } else {
                // Every other mark is rotated 30° per position about the centre and hung from the
                // top edge at -R, so Roman numerals turn with their position.
                painter.save();
                painter.translate(R, R);
                painter.rotate(p * 30.0);
                painter.drawImage(QPoint(-mark.width() / 2, -R), mark);
                painter.restore();
            }
        }
    }
    // The content is centred horizontally and centred vertically in the upper half, then moved by
    // addY. For a face 200 high with text 20 high, the top is (100 - 20) / 2 = 40 plus addY.
    if (!info->content().isEmpty()) {
        const QFont font = dialFont(info->fontFamily(), info->fontSize());
        const QFontMetrics metrics(font);
        const int tw = metrics.horizontalAdvance(info->content());
        const int th = metrics.height();
        painter.setFont(font);
        painter.setPen(QColor(info->color()));
        painter.drawText(QRect((face->width() - tw) / 2, (face->height() / 2 - th) / 2 + info->addY(),
                               tw, th),
                         Qt::AlignCenter | Qt::TextSingleLine, info->content());
        // This only grows m_contentWidth, which calculateLayout reset, to at least the content's
        // width.
        m_contentWidth = std::max(m_contentWidth, tw);
    }
}

bool LEDImageDrawer::drawDial(const QRect &rect, KAVInfo *info, const QString &areaBackground,
                              QImage *out)
{
    if (!info || !out)
        return false;
    // sensorPieces is rebuilt on every call and filled only in send mode.
    sensorPieces.clear();
    // calculateLayout also fills dialDateSize, dialWeekSize and their texts. Each may be an
    // invalid QSize of -1, hence the clamps to 0.
    const QSize S = calculateLayout(info, rect.width(), rect.height(), 0);
    const int dateH = std::max(0, dialDateSize.height());
    const int weekH = std::max(0, dialWeekSize.height());
    const QFont dateFont = dialFont(info->dialDateFontFamily(), info->dialDateFontSize());
    const QFont weekFont = dialFont(info->dialWeekFontFamily(), info->dialWeekFontSize());
    // For a 200 × 200 area, dateH = weekH = 16 and dial369Size = 2, linesTop is 100 + ((100 - 33 -
    // 32) - 2) / 2 = 116.
    const int shortSide = std::min(S.width(), S.height());
    // The date and week lines stand where the controller draws them, in previews too.
    const int linesTop =
        S.height() / 2 + ((S.height() / 2 - shortSide / 6 - (dateH + weekH)) - info->dial369Size()) / 2;

    // In send mode the date line is split into one piece per layout entry, side by side from the
    // centred left edge. Digit pieces carry their "yyyyMMdd" position in secondNumber; literal
    // pieces carry 0.
    if (sendMode && (dateH > 0 || weekH > 0)) {
        int y = linesTop;
        if (dateH > 0) {
            const QFontMetrics metrics(dateFont);
            int x = (S.width() - dialDateSize.width()) / 2;
            const QStringList parts =
                dateLineLayouts().value(info->dialDateStyle()).split(QLatin1Char(','));
            for (const QString &part : parts) {
                // The string comparison keeps every one-character position digit and excludes
                // literals such as "-", "/", "." and "月".
                const bool digit = part >= QLatin1String("0") && part <= QLatin1String("9");
                LEDTextPiece piece(part, info->dialDateColor(),
                                   QRect(x, info->dialDateAddY() + y, metrics.horizontalAdvance(part),
                                         metrics.height()),
                                   digit ? 1 : 0);
                piece.secondNumber = digit ? part.toInt() : 0;
                piece.font = dateFont;
                sensorPieces.append(piece);
                // Each piece is as wide as the advance of its layout entry, such as "5", not of
                // the date digit it will show.
                x += piece.rect.width();
            }
            y += metrics.height();
        }
        if (weekH > 0) {
            const QFontMetrics metrics(weekFont);
            const QStringList &names = weekNames(info->dialWeekStyle());
            // One piece carries all seven names joined by the separator, and it is only as wide as
            // the first name.
            LEDTextPiece piece(names.join(QStringLiteral("-K)d(V-")), info->dialWeekColor(),
                               QRect((S.width() - dialWeekSize.width()) / 2, info->dialWeekAddY() + y,
                                     metrics.horizontalAdvance(names.first()), metrics.height()),
                               3);
            piece.secondNumber = 9;
            piece.font = weekFont;
            sensorPieces.append(piece);
        }
    }

    QImage dial(S, QImage::Format_ARGB32);
    // An empty layout size gives a null image, which is returned with true and nothing drawn.
    if (dial.isNull()) {
        *out = dial;
        return true;
    }
    // The hands, the second hand and the face are all sized from the shorter side, so the dial
    // stays round in a non-square area.
    const int r = shortSide / 2;
    QImage hourHand;
    QImage minuteHand;
    hourHandImage(r, info->hourColor(), &hourHand);
    minuteHandImage(r, info->minuteColor(), &minuteHand);
    const int d = shortSide;
    QImage face(d, d, QImage::Format_ARGB32);
    drawDialFace(&face, d / 2, info);

    // The black fill shows through wherever the transparent face has no marks.
    dial.fill(QColor(Qt::black));
    QPainter painter(&dial);
    if (!face.isNull())
        painter.drawImage(QPoint((dial.width() - d) / 2, (dial.height() - d) / 2), face);

    if (dateH > 0 || weekH > 0) {
        int y = linesTop;
        if (dateH > 0) {
            painter.setFont(dateFont);
            painter.setPen(QColor(info->dialDateColor()));
            // These are the texts calculateLayout formatted, drawn at the same linesTop and
            // offsets as the send-mode pieces, so a preview and the controller agree.
            painter.drawText(QRect(QPoint((dial.width() - dialDateSize.width()) / 2,
                                          info->dialDateAddY() + y),
                                   dialDateSize),
                             Qt::AlignCenter | Qt::TextSingleLine, dialDateText);
            y += dateH;
        }
        if (weekH > 0) {
            painter.setFont(weekFont);
            painter.setPen(QColor(info->dialWeekColor()));
            painter.drawText(QRect(QPoint((dial.width() - dialWeekSize.width()) / 2,
                                          info->dialWeekAddY() + y),
                                   dialWeekSize),
                             Qt::AlignCenter | Qt::TextSingleLine, dialWeekText);
        }
    }

    const QTime time = clockTime(info->timeDifference()).time();
    const int h = time.hour();
    const int m = time.minute();
    const int s = time.second();
    painter.translate(S.width() / 2, S.height() / 2);
    if (!hourHand.isNull()) {
        painter.save();
        // 30° per hour plus the minutes' fraction, clockwise from 12 in Qt's y-down coordinates.
        // For 3:30 the angle is (0.5 + 3) × 30 = 105°.
        painter.rotate((m / 60.0 + h) * 30.0);
        // The hand starts nine tenths of its height above the centre, so its last tenth reaches
        // past it. For r = 100 the hour hand is 60 tall, with its top at -54 and its tail 6 below.
        painter.drawImage(QPoint(-hourHand.width() / 2, int(-(hourHand.height() / 10.0) * 9.0)),
                          hourHand);
        painter.restore();
    }
    if (!minuteHand.isNull()) {
        painter.save();
        // 6° per minute plus the seconds' fraction. The minute hand's last fifth reaches past the
        // centre.
        painter.rotate((s / 60.0 + m) * 6.0);
        painter.drawImage(QPoint(-minuteHand.width() / 2, int(-(minuteHand.height() / 5.0) * 4.0)),
                          minuteHand);
        painter.restore();
    }
    painter.save();
    painter.rotate(s * 6.0);
    painter.setPen(QPen(QColor(info->secondColor()), 1));
    // The second hand is a 1-pixel line from four fifths of r above the centre to a fifth below
    // it.
    painter.drawLine(QPoint(0, -4 * (r / 5)), QPoint(0, r / 5));
    painter.restore();
    // The painter is ended before applyAreaBackground works on the same image.
    painter.end();

    applyAreaBackground(areaBackground, &dial, dial.size());
    *out = dial;
    return true;
}

QSize LEDImageDrawer::dialMinimumSize(KAVInfo *info)
{
    if (!info)
        return QSize();
    // The call is made only for dialDateSize, dialWeekSize and the content size. With a zero area
    // the content is what it returns.
    calculateLayout(info, 0, 0, 0);
    const QSize content(m_contentWidth, m_contentHeight);
    const int dateH = std::max(0, dialDateSize.height());
    const int weekH = std::max(0, dialWeekSize.height());
    if (dateH + weekH == 0)
        return content;
    const int dateW = std::max(0, dialDateSize.width());
    const int weekW = std::max(0, dialWeekSize.width());
    constexpr int kLargest = 4096;
    // This is a linear search for the smallest square side, starting at the content size but not
    // below 16. The lines must lie below the second hand's tail and inside the ring left within
    // the marks. For side 200, dateH 16 and dial369Size 0, top is 125, which clears 100 + 20.
    for (int side = std::max({content.width(), content.height(), 16}); side <= kLargest; ++side) {
        const int c = side / 2;
        const int r = side / 2;
        // Where the lines stand (as drawDial puts them, the operator's offsets aside).
        const int top = c + ((c - side / 6 - (dateH + weekH)) - info->dial369Size()) / 2;
        // Every hand's tail reaches r / 5 below the centre while it points up.
        if (top <= c + r / 5)
            continue;
        // markDepth builds fonts and metrics for numeral styles on every step of the search.
        const int inner = r - markDepth(info, r);
        if (dateH > 0 && !insideCircle((side - dateW) / 2, top, dateW, dateH, c, inner))
            continue;
        if (weekH > 0 && !insideCircle((side - weekW) / 2, top + dateH, weekW, weekH, c, inner))
            continue;
        return QSize(side, side).expandedTo(content);
    }
    // If no side up to the limit fits, the limit itself is used.
    return QSize(kLargest, kLargest).expandedTo(content);
}
