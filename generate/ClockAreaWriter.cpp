/*
 * Writes the controller's byte layout for clock-type areas (dial, date, timer, lunar and sensor)
 * into one array per area. render() clears the array and dispatches on the item's type. Each
 * renderer first gets layout rectangles, fonts and pieces from the LEDImageDrawer. It then writes
 * a header and a table of 12-byte slot records left zeroed, appends each slot's entry, and patches
 * the record's link to point at it. Links are play-data offsets computed by Emitter from
 * dataOffset, so dataOffset must be where the array will stand in the play data. Glyphs are drawn
 * upright, turned by quarterTurns and encoded as bit planes with the colour and grey counts given
 * to the constructor. Lists longer than a count field holds are cut, and cut is set.
 */
#include "generate/ClockAreaWriter.h"

#include <QColor>
#include <QDateTime>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "generate/BitPlanes.h"
#include "generate/FrameArrangement.h"
#include "generate/FunctionRecords.h"
#include "generate/TimeZoneBlock.h"
#include "model/KAVInfo.h"
#include "model/KAVPublicTools.h"
#include "render/KAVLunar.h"
#include "render/LEDImageDrawer.h"

namespace {

// Splits the text of a piece whose code is above 2 into the texts of its glyphs; empty parts are
// kept, so two separators in a row give an empty glyph.
const QString kPartSeparator = QStringLiteral("-K)d(V-");
constexpr int kCentred = 0x184;
// Largest value of a 2-byte count field; slot and glyph lists longer than this are cut to it.
constexpr int kMaxCount = 65535;

// The byte writer of one area's data: big-endian fields, links as play-data offsets - 1.
struct Emitter
{
    QByteArray &out;
    // Play-data offset at which out's first byte will stand; every link is computed from it.
    int base;
    int channels;
    int greyBits;

    int size() const { return int(out.size()); }
    // Example: with base 1000, position 20 gives link 1019.
    int link(int position) const { return base + position - 1; }
    void put(int value, int width) { KAVPublicTools::appendBigEndian(out, value, width); }
    void patch(int position, int value, int width)
    {
        KAVPublicTools::writeBigEndian(out, position, value, width);
    }
    // Points the 4-byte link at position to the next byte to be written, so the caller must append
    // the target right after this call.
    void patchLinkHere(int position) { patch(position, link(size()), 4); }
    // Writes a link to the byte just past this field: at size 40 with base 1000 it writes 1043.
    void putLinkToNext() { put(link(size() + 4), 4); }
    void zeros(int count) { out.append(QByteArray(count, '\0')); }

    // Width, height, two further fields and the bitmap of an image already turned.
    void glyphRecord(const QImage &turned, int third, int fourth)
    {
        put(turned.width(), 2);
        put(turned.height(), 2);
        put(third, 2);
        put(fourth, 2);
        if (turned.isNull())
            return;
        QByteArray bitmap;
        BitPlanes::encodeImage(turned.convertToFormat(QImage::Format_ARGB32), bitmap,
                               turned.height(), 0, channels, greyBits);
        out.append(bitmap);
    }

    // A set of upright glyph images: count, links, records of the turned images.
    void glyphSet(const QVector<QImage> &glyphs, int quarterTurns)
    {
        // The link table is zeroed first, then each link is patched just before its record is
        // appended, so the links follow the records in order; the third and fourth fields of every
        // record are 0.
        put(int(glyphs.size()), 2);
        const int links = size();
        zeros(4 * int(glyphs.size()));
        for (int i = 0; i < glyphs.size(); ++i) {
            patch(links + 4 * i, link(size()), 4);
            glyphRecord(FrameArrangement::rotateImage(glyphs.at(i), quarterTurns), 0, 0);
        }
    }
};

// A black image of that size with a painter set to the font and colour; draw() writes the text.
template <typename Draw>
QImage paintedText(const QSize &size, const QString &colour, const QFont &font, Draw draw)
{
    // Negative sizes are clamped to zero, which gives a null image that is returned unpainted.
    QImage image(std::max(0, size.width()), std::max(0, size.height()), QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(QColor(Qt::black));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(colour));
    draw(painter, image.rect());
    return image;
}

// A text on black in an image of that size, one line, placed by the alignment flags.
QImage textImage(const QSize &size, const QString &text, const QString &colour, const QFont &font,
                 int flags)
{
    return paintedText(size, colour, font,
                       [&](QPainter &p, const QRect &r) { p.drawText(r, flags, text); });
}

// A text on black drawn at the base line (0, ascent).
QImage baselineImage(const QSize &size, const QString &text, const QString &colour,
                     const QFont &font)
{
    return paintedText(size, colour, font, [&](QPainter &p, const QRect &) {
        // Using the ascent as the y of the base line puts the tops of the tallest glyphs at row 0.
        p.drawText(QPoint(0, QFontMetrics(font).ascent()), text);
    });
}

// A glyph drawn on a transparent image, put on black as the controller's glyphs are.
QImage onBlack(const QImage &glyph)
{
    // Same size as the glyph, so the glyph's transparent pixels come out black.
    QImage image(glyph.size(), QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(QColor(Qt::black));
    QPainter painter(&image);
    painter.drawImage(QPoint(0, 0), glyph);
    return image;
}

// The place of a w × h slot at (x, y) of an upright area S once the area is turned.
QPoint turned(int x, int y, int w, int h, const QSize &S, int quarterTurns)
{
    // Example: S 64 × 32, an 8 × 16 slot at (10, 4), one quarter turn gives (4, 46). Zero and any
    // value other than 1 to 3 keep the upright place.
    switch (quarterTurns) {
    case 1: return QPoint(y, S.width() - x - w);
    case 2: return QPoint(S.width() - x - w, S.height() - y - h);
    case 3: return QPoint(S.height() - y - h, x);
    default: return QPoint(x, y);
    }
}

// Fills a 12-byte slot record: x, y, width and height, with width and height swapped for an odd
// number of quarter turns; bytes 8 to 11, the entry link, are left for patchLinkHere.
void slotRecord(Emitter &e, int position, const QPoint &at, int w, int h, bool odd)
{
    e.patch(position, at.x(), 2);
    e.patch(position + 2, at.y(), 2);
    e.patch(position + 4, odd ? h : w, 2);
    e.patch(position + 6, odd ? w : h, 2);
}

// Clamps value to limit and sets cut when it had to; cut is only ever set here, never cleared.
int capCount(int value, int limit, bool &cut)
{
    if (value > limit) {
        cut = true;
        return limit;
    }
    return value;
}

// The glyph entry of a sensor-style piece after its 2-byte head: the set link and, unless the
// piece shares its colour's digit set, the set. The glyphs are the piece's own size.
void pieceEntry(Emitter &e, const LEDTextPiece &piece, const QFont &font, int flags,
                int quarterTurns, QHash<QString, int> &digitSets, bool &cut)
{
    const QSize size = piece.rect.size();
    QStringList texts;
    // Code 0 is one glyph of the text; code 1 is ten digits then a space, 11 glyphs; code 2 is a
    // space and a minus; any other code splits the text at the separator.
    switch (piece.pieceCode) {
    case 0:
        texts << piece.text;
        break;
    case 1:
        // Only a colour's first digit piece writes a set; later pieces of that colour write just
        // the 4-byte link, so they use glyphs of the first piece's size.
        if (digitSets.contains(piece.colour)) {
            e.put(digitSets.value(piece.colour), 4);
            return;
        }
        for (int i = 0; i < 10; ++i)
            texts << QString::number(i);
        texts << QStringLiteral(" ");
        break;
    case 2:
        texts << QStringLiteral(" ") << QStringLiteral("-");
        break;
    default:
        texts = piece.text.split(kPartSeparator, Qt::KeepEmptyParts);
        break;
    }
    if (texts.size() > kMaxCount) {
        cut = true;
        texts = texts.mid(0, kMaxCount);
    }
    // Recorded before putLinkToNext at the same size, so the stored link equals the one written
    // next and points at the set that follows it.
    if (piece.pieceCode == 1)
        digitSets.insert(piece.colour, e.link(e.size() + 4));
    e.putLinkToNext();
    QVector<QImage> glyphs;
    for (const QString &text : qAsConst(texts))
        glyphs.append(textImage(size, text, piece.colour, font, flags));
    e.glyphSet(glyphs, quarterTurns);
}

} // namespace

// The Emitters get one more than each count, as channels and grey bits.
ClockAreaWriter::ClockAreaWriter(LEDImageDrawer *drawer, int colorCount, int grayLevel)
    : m_drawer(drawer), m_colorCount(colorCount), m_grayLevel(grayLevel)
{
}

bool ClockAreaWriter::isClockType(int type)
{
    return type == KAVInfo::Dial || type == KAVInfo::Date || type == KAVInfo::Timer
        || type == KAVInfo::Lunar || type == KAVInfo::Sensor;
}

bool ClockAreaWriter::render(int dataOffset, KAVInfo *item, int width, int height, int border,
                             const QString &background, int quarterTurns, QByteArray &out)
{
    // Returns false without touching out for a null item, no drawer or a non-clock type.
    if (!item || !m_drawer || !isClockType(item->type()))
        return false;
    out.resize(0); // a reserved room stays
    switch (item->type()) {
    case KAVInfo::Dial:
        renderDialArea(dataOffset, item, background, width, height, border, out, quarterTurns);
        break;
    case KAVInfo::Date:
        renderDateArea(dataOffset, item, out, width, height, border, quarterTurns);
        break;
    case KAVInfo::Timer:
        renderTimerArea(dataOffset, item, out, width, height, border, quarterTurns);
        break;
    case KAVInfo::Lunar:
        renderLunarArea(dataOffset, item, out, width, height, border, quarterTurns);
        break;
    // Only Sensor can reach here, since isClockType let through nothing else.
    default:
        renderSensorArea(dataOffset, item, out, width, height, border, quarterTurns);
        break;
    }
    return true;
}

int ClockAreaWriter::firstVariableOf(const QVector<GenerateData::CountRec> &blocks,
                                     int programIndex, int slotIndex)
{
    // Returns field c of the sensor block at programIndex and slotIndex, or 0 when there is none.
    const GenerateData::CountRec *block = FunctionRecords::sensorBlock(blocks, programIndex, slotIndex);
    return block ? block->c : 0;
}

void ClockAreaWriter::renderDateArea(int dataOffset, KAVInfo *item, QByteArray &out, int width,
                                     int height, int margin, int quarterTurns)
{
    Emitter e{out, dataOffset, m_colorCount + 1, m_grayLevel + 1};
    const bool odd = quarterTurns % 2 == 1;
    // Layout: time zone block, 2-byte slot count patched once the slots are known, 12-byte slot
    // records, then the entries.
    TimeZoneBlock::appendForIndex(out, item->timeDifference());
    const int countPos = e.size();
    e.put(0, 2);

    // calculateLayout returns the upright area size and fills layoutRects, which are read next;
    // rects is a copy because rectangles are removed as they are used.
    const QSize S = m_drawer->calculateLayout(item, width, height, margin);
    QVector<QRect> rects = m_drawer->layoutRects;
    const QFont font = m_drawer->textFont;
    const QFontMetrics metrics(font);
    const int h = metrics.height();

    enum Kind { Fixed, Digit, ChineseWeek, EnglishWeek };
    struct Slot
    {
        QString text;
        QString colour;
        int code = 0;
        Kind kind = Fixed;
        QSize size;
        QPoint at;
    };
    QVector<Slot> cells;
    // A week glyph is narrower than its slot: the slot is turned by the glyph's size, so that
    // the controller, which draws a glyph at its slot's corner, shows it where it stands upright.
    const QSize englishWeek = metrics.boundingRect(QStringLiteral("Wed")).size();
    const QSize chineseWeek = metrics.boundingRect(QString(QChar(0x4E00))).size();
    auto place = [&](Slot slot, int x, int y) {
        const QSize by = slot.kind == EnglishWeek ? englishWeek
                       : slot.kind == ChineseWeek ? chineseWeek : slot.size;
        slot.at = turned(x, y, by.width(), by.height(), S, quarterTurns);
        cells.append(slot);
    };

    // A title takes the first rectangle as one fixed slot as wide as the whole text.
    if (!item->content().isEmpty() && !rects.isEmpty()) {
        Slot slot;
        slot.text = item->content();
        slot.colour = item->color();
        slot.size = QSize(metrics.horizontalAdvance(slot.text), h);
        place(slot, rects.first().left(), rects.first().top());
        rects.removeFirst();
    }

    // The parts the layout gave a rectangle, each with the codes of its variable characters.
    struct Part
    {
        QString text;
        QString colour;
        QVector<int> codes;
        bool last = false;
    };
    QVector<Part> parts;
    if (item->showDate()) {
        const QString f = item->formatDate();
        QVector<int> codes;
        // Example "yyyy-MM-dd": the eight variable characters take codes 1 to 8 in order, and '-'
        // is fixed.
        if (f.startsWith(QLatin1String("yyyy")))
            codes = {1, 2, 3, 4, 5, 6, 7, 8};
        else if (f == QLatin1String("yy/MM/dd") || f == QLatin1String("yy-MM-dd")
                 || f == QLatin1String("yy.MM.dd") || f == QStringLiteral("yy年MM月dd日"))
            codes = {3, 4, 5, 6, 7, 8};
        else if (f.startsWith(QLatin1String("MM")))
            codes = {5, 6, 7, 8, 3, 4};
        else if (f.startsWith(QLatin1String("dd")))
            codes = {7, 8, 5, 6, 3, 4};
        parts.append({f, item->dateColor(), codes, false});
    }
    // The layout lays out the Chinese and English week names only.
    if (item->showWeek() && (item->formatWeek() == 0 || item->formatWeek() == 1))
        parts.append({item->formatWeek() == 0 ? QStringLiteral("星期一") : QStringLiteral("X"),
                      item->weekColor(), {9}, false});
    if (item->showTime()) {
        const QString f = item->formatTime();
        // Example "hh:mm:ss": h, h, m, m, s, s take 10, 11, 15, 16, 17, 18.
        QVector<int> codes{10, 11, 15, 16};
        if (f.endsWith(QStringLiteral("秒")) || f.endsWith(QLatin1Char('s')))
            codes << 17 << 18;
        parts.append({f, item->timeColor(), codes, true});
    }
    // One list for all parts, consumed by a single counter across parts; a variable character
    // beyond the list gets code 0 and stays Fixed.
    QVector<int> codes;
    for (const Part &part : qAsConst(parts))
        codes += part.codes;

    const QString fixed = QStringLiteral("年月日时分秒星期:/-.");
    const QString punctuation = QStringLiteral(":/-.");
    int nextCode = 0;
    for (const Part &part : qAsConst(parts)) {
        // Parts left without a rectangle are dropped.
        if (rects.isEmpty())
            break;
        // The time part starts at the last rectangle left, while each part removes the first.
        const QRect start = part.last ? rects.last() : rects.first();
        rects.removeFirst();
        int x = start.left();
        for (const QChar c : part.text) {
            Slot slot;
            slot.text = QString(c);
            slot.colour = part.colour;
            int w = 0;
            // A variable character takes the width of what it stands for: "Wed" for 'X', its own
            // advance for 一, and '9' for a digit. Fixed punctuation keeps its own advance; any
            // other fixed character gets the width of one CJK character.
            if (!fixed.contains(c)) {
                slot.code = nextCode < codes.size() ? codes.at(nextCode++) : 0;
                if (c == QLatin1Char('X'))
                    w = metrics.horizontalAdvance(QStringLiteral("Wed"));
                else if (c == QChar(0x4E00))
                    w = metrics.horizontalAdvance(c);
                else
                    w = metrics.horizontalAdvance(QLatin1Char('9'));
                // Code 9 marks a week slot; a zero code leaves the slot Fixed.
                if (slot.code == 9)
                    slot.kind = c == QLatin1Char('X') ? EnglishWeek : ChineseWeek;
                else if (slot.code != 0)
                    slot.kind = Digit;
            } else if (punctuation.contains(c)) {
                w = metrics.horizontalAdvance(c);
            } else {
                w = metrics.horizontalAdvance(QChar(0x4E00));
            }
            slot.size = QSize(w, h);
            // Slots run left to right from the rectangle's left edge along its top.
            place(slot, x, start.top());
            x += w;
        }
    }

    const int n = capCount(int(cells.size()), kMaxCount, cut);
    cells.resize(n);
    e.patch(countPos, n, 2);
    const int records = e.size();
    // Records are zeroed first so that their entries can be appended after them and linked back.
    e.zeros(12 * n);
    for (int i = 0; i < n; ++i)
        slotRecord(e, records + 12 * i, cells.at(i).at, cells.at(i).size.width(),
                   cells.at(i).size.height(), odd);

    QHash<QString, int> digitSets;
    for (int i = 0; i < n; ++i) {
        const Slot &slot = cells.at(i);
        // Each entry is 0, the slot's code, then a link and a glyph set, or for a repeated digit
        // colour just the link to the shared set.
        e.patchLinkHere(records + 12 * i + 8);
        e.put(0, 2);
        e.put(slot.code, 2);
        QVector<QImage> glyphs;
        switch (slot.kind) {
        case Fixed:
            glyphs.append(textImage(slot.size, slot.text, slot.colour, font, kCentred));
            break;
        case EnglishWeek: {
            const QSize size = englishWeek;
            // Seven glyphs, Monday first, all of the "Wed" bounding size that place used.
            for (const char *name : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"})
                glyphs.append(textImage(size, QString::fromLatin1(name), slot.colour, font,
                                        kCentred));
            break;
        }
        case ChineseWeek: {
            const QString names = QStringLiteral("一二三四五六日");
            const QSize size = chineseWeek;
            for (const QChar c : names)
                glyphs.append(textImage(size, QString(c), slot.colour, font, kCentred));
            break;
        }
        case Digit:
            // As in pieceEntry, continue skips the link and glyph set, so a repeated colour's
            // entry ends with the shared link; the set uses the first slot's size.
            if (digitSets.contains(slot.colour)) {
                e.put(digitSets.value(slot.colour), 4);
                continue;
            }
            digitSets.insert(slot.colour, e.link(e.size() + 4));
            for (int d = 0; d < 10; ++d)
                glyphs.append(textImage(slot.size, QString::number(d), slot.colour, font,
                                        kCentred));
            break;
        }
        e.putLinkToNext();
        e.glyphSet(glyphs, quarterTurns);
    }
}

void ClockAreaWriter::renderDialArea(int dataOffset, KAVInfo *item, const QString &background,
                                     int width, int height, int border, QByteArray &out,
                                     int rotation)
{
    Emitter e{out, dataOffset, m_colorCount + 1, m_grayLevel + 1};
    const bool odd = rotation % 2 == 1;
    // Inner area inside the border on each side; the face is the largest square in it, and r is
    // the hand radius.
    const int W = width - 2 * border;
    const int H = height - 2 * border;
    const int side = std::max(0, std::min(W, H));
    const int r = side / 2;
    // A turned dial is drawn on the turned area, so a dial that is not square keeps its shape.
    const int CW = std::max(0, odd ? H : W);
    const int CH = std::max(0, odd ? W : H);

    QImage face(side, side, QImage::Format_ARGB32);
    // The face is drawn with radius side / 2 on a side × side image.
    m_drawer->drawDialFace(&face, side / 2, item);
    QImage hourHand;
    QImage minuteHand;
    LEDImageDrawer::hourHandImage(r, item->hourColor(), &hourHand);
    LEDImageDrawer::minuteHandImage(r, item->minuteColor(), &minuteHand);
    QColor handBackground(Qt::black);
    // A background of the form "color-<name>" gives the hands' background, read as a QColor name;
    // anything else leaves black.
    const QStringList bk = background.split(QLatin1Char('-'));
    if (bk.size() == 2 && bk.at(0) == QLatin1String("color"))
        handBackground = QColor(bk.at(1));

    QVector<LEDTextPiece> pieces = m_drawer->sensorPieces;
    // 251 keeps the one-byte record count P + 4 at most 255.
    if (pieces.size() > 251) {
        cut = true;
        pieces.resize(251);
    }
    const int P = int(pieces.size());
    TimeZoneBlock::appendForIndex(out, item->timeDifference());
    // Header: 0, then the record count: one face record, P piece records and three hand records.
    e.put(0, 1);
    e.put(P + 4, 1);
    const int facePos = e.size();
    // Zeroes all 12-byte records; the face record's x and y stay 0.
    e.zeros(12 + 12 * P + 36);

    e.patch(facePos + 4, CW, 2);
    e.patch(facePos + 6, CH, 2);
    // Face entry: 0, 0, link to its set, count 1, link to the record, then the record carrying the
    // border as its third and fourth fields.
    e.patchLinkHere(facePos + 8);
    e.put(0, 2);
    e.put(0, 2);
    e.putLinkToNext();
    e.put(1, 2);
    e.putLinkToNext();
    {
        // The face is placed on the upright dial and turned with it.
        QImage canvas(std::max(0, W), std::max(0, H), QImage::Format_ARGB32);
        if (!canvas.isNull()) {
            canvas.fill(QColor(Qt::black));
            if (!face.isNull()) {
                QPainter painter(&canvas);
                painter.drawImage(QPoint((W - side) / 2, (H - side) / 2), face);
            }
            canvas = FrameArrangement::rotateImage(canvas, rotation);
        }
        e.glyphRecord(canvas, border, border);
    }

    QHash<QString, int> digitSets;
    for (int i = 0; i < P; ++i) {
        const LEDTextPiece &piece = pieces.at(i);
        const QRect &q = piece.rect;
        QPoint at;
        switch (rotation) {
        // Same mapping as turned(), with the inner area W × H as the upright size.
        case 1: at = QPoint(q.top(), W - q.left() - q.width()); break;
        case 2: at = QPoint(W - q.left() - q.width(), H - q.top() - q.height()); break;
        case 3: at = QPoint(H - q.top() - q.height(), q.left()); break;
        default: at = q.topLeft(); break;
        }
        const int record = facePos + 12 + 12 * i;
        slotRecord(e, record, at, q.width(), q.height(), odd);
        e.patchLinkHere(record + 8);
        e.put(0, 2);
        e.put(piece.pieceCode == 0 ? 0 : piece.secondNumber, 2);
        pieceEntry(e, piece, piece.font, kCentred, rotation, digitSets, cut);
    }

    // A turned canvas shows upright position i at a different angle. With one quarter turn,
    // upright 12 o'clock lands on the left edge per turned(), which is position 45, 270°; likewise
    // 30 for two turns and 15 for three.
    const int start = rotation == 1 ? 45 : rotation == 2 ? 30 : rotation == 3 ? 15 : 0;
    // origin is the centre of the turned area and uprightOrigin the centre of the upright canvas,
    // both in integer halves.
    const QPointF origin(CW / 2, CH / 2);
    const QPointF uprightOrigin(std::max(0, W) / 2, std::max(0, H) / 2);
    for (int k = 0; k < 3; ++k) {
        e.patchLinkHere(facePos + 12 + 12 * P + 12 * k + 8);
        // Hand entry: 2, code 19, 20 or 21 for hour, minute and second, link, count 60, and a
        // 240-byte table of 60 links.
        e.put(2, 2);
        e.put(19 + k, 2);
        e.putLinkToNext();
        e.put(60, 2);
        const int links = e.size();
        e.zeros(240);
        const QImage &hand = k == 0 ? hourHand : minuteHand;
        // The pivot sits this far below the hand image's top; for a 50-pixel image, the hour lift
        // is 45 and the minute lift 40.
        const double lift = k == 0 ? (hand.height() / 10.0) * 9.0 : (hand.height() / 5.0) * 4.0;
        const QPointF handTopLeft(-hand.width() / 2, int(-lift));
        QVector<QPointF> corners;
        // The box is computed from the hand image's four corners around the pivot; the second hand
        // is a line whose ends, for r = 30, are (0, -24) and (0, 6).
        if (k < 2) {
            corners << handTopLeft << handTopLeft + QPointF(hand.width(), 0)
                    << handTopLeft + QPointF(0, hand.height())
                    << handTopLeft + QPointF(hand.width(), hand.height());
        } else {
            corners << QPointF(0, -(4 * r / 5)) << QPointF(0, r / 5);
        }
        // Image i is the hand drawn upright at 6i degrees and then turned, and its box is computed
        // at 6p degrees in the turned area, the same spot.
        for (int i = 0; i < 60; ++i) {
            const int p = (start + i) % 60;
            const double angle = 6.0 * p;
            // Drawn on the upright dial at position i and turned with it, so that a turned
            // screen shows the very pixels of an upright one.
            QImage canvas(std::max(0, W), std::max(0, H), QImage::Format_ARGB32);
            if (!canvas.isNull()) {
                canvas.fill(handBackground);
                QPainter painter(&canvas);
                painter.translate(uprightOrigin);
                painter.rotate(6.0 * i);
                if (k < 2) {
                    if (!hand.isNull())
                        painter.drawImage(handTopLeft.toPoint(), hand);
                } else {
                    painter.setPen(QPen(QColor(item->secondColor()), 1));
                    painter.drawLine(corners.at(0).toPoint(), corners.at(1).toPoint());
                }
                painter.end();
                canvas = FrameArrangement::rotateImage(canvas, rotation);
            }
            const double rad = angle * 3.14159265358979323846 / 180.0;
            const double cs = std::cos(rad);
            const double sn = std::sin(rad);
            int left = 0, top = 0, right = 0, bottom = 0;
            // Each corner is rotated by the angle about origin, rounded, and truncated to whole
            // pixels; the box is the corners' min and max.
            for (int c = 0; c < corners.size(); ++c) {
                const QPointF &pt = corners.at(c);
                // Rounded to a millionth first, so that cos 90° = 6e-17 does not truncate to -1.
                const double x = std::round((pt.x() * cs - pt.y() * sn + origin.x()) * 1e6) / 1e6;
                const double y = std::round((pt.x() * sn + pt.y() * cs + origin.y()) * 1e6) / 1e6;
                const int xi = int(x);
                const int yi = int(y);
                if (c == 0) {
                    left = right = xi;
                    top = bottom = yi;
                } else {
                    left = std::min(left, xi);
                    right = std::max(right, xi);
                    top = std::min(top, yi);
                    bottom = std::max(bottom, yi);
                }
            }
            // Example: at 0° with CW = CH = 60 and r = 30, the second hand's x is 30 at both ends,
            // so the box widens to 26..34, eight pixels.
            if (k == 2 && right == left) {
                left -= 4;
                right += 4;
            }
            if (k == 2 && bottom == top) {
                top -= 1;
                bottom += 1;
            }
            // The box is clamped into CW × CH, and right and bottom never fall below left and top,
            // so sizes are never negative.
            left = std::max(0, left);
            top = std::max(0, top);
            right = std::max(left, std::min(right, CW));
            bottom = std::max(top, std::min(bottom, CH));
            e.patch(links + 4 * i, e.link(e.size()), 4);
            const QImage region = canvas.copy(left, top, right - left, bottom - top)
                                      .convertToFormat(QImage::Format_ARGB32);
            // The third and fourth fields carry the box's top-left corner, which tells each of the
            // 60 glyphs where it is drawn.
            e.glyphRecord(right > left && bottom > top ? region : QImage(), left, top);
            if (right <= left || bottom <= top) {
                // glyphRecord wrote the null image's 0 × 0; keep the box's own size.
                e.patch(e.size() - 8, right - left, 2);
                e.patch(e.size() - 6, bottom - top, 2);
            }
        }
    }
}

void ClockAreaWriter::renderTimerArea(int dataOffset, KAVInfo *item, QByteArray &out, int width,
                                      int height, int margin, int quarterTurns)
{
    Emitter e{out, dataOffset, m_colorCount + 1, m_grayLevel + 1};
    const bool odd = quarterTurns % 2 == 1;
    const QSize S = m_drawer->calculateLayout(item, width, height, margin);
    const QFont font = m_drawer->textFont;
    const QFontMetrics metrics(font);
    const int lh = metrics.height();

    // numbers holds one entry per shown unit, in order, while captions are indexed by unit.
    const QStringList numbers = m_drawer->timerDigits.split(QLatin1Char('|'));
    const QStringList captions = item->timerUnitCaption().split(QLatin1Char('-'));
    const QString units = item->timerShowUnit();
    auto shown = [&](int k) { return k < units.size() && units.at(k) == QLatin1Char('1'); };
    QStringList parts;
    int nextNumber = 0;
    // Eight strings, a number and a caption per unit; a hidden unit adds two empty strings, so
    // part p belongs to unit p / 2.
    for (int k = 0; k < 4; ++k) {
        if (shown(k)) {
            parts << numbers.value(nextNumber++) << captions.value(k);
        } else {
            parts << QString() << QString();
        }
    }

    QDateTime target = QDateTime::fromString(
        item->timerTargetDate() + QLatin1Char(' ') + item->timerTargetTime(),
        QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A target that does not read stands for the earliest moment the controller counts from.
    if (!target.isValid())
        target = QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0));
    // Header: 10, 1, then the target's second, minute, hour, day, month, weekday, year byte, timer
    // type and unit mask, one byte each.
    e.put(10, 2);
    e.put(1, 1);
    e.put(target.time().second(), 1);
    e.put(target.time().minute(), 1);
    e.put(target.time().hour(), 1);
    e.put(target.date().day(), 1);
    e.put(target.date().month(), 1);
    // Qt numbers Monday 1 to Sunday 7, so Sunday is written as 0.
    e.put(target.date().dayOfWeek() % 7, 1);
    // 2048 is a multiple of 256, so the byte is (year − 2000) mod 256; for example 2024 gives 24,
    // and the fallback year 2000 gives 0.
    e.put((target.date().year() + 48) & 0xFF, 1);
    e.put(item->timerType(), 1);
    // Unit 0 is bit 3 down to unit 3 at bit 0; units "0111" give 7.
    e.put((shown(0) ? 8 : 0) | (shown(1) ? 4 : 0) | (shown(2) ? 2 : 0) | (shown(3) ? 1 : 0), 1);

    const QVector<QRect> &rects = m_drawer->layoutRects;
    const QString title = item->content();
    const bool hasTitle = !title.isEmpty() && !rects.isEmpty();
    int count = hasTitle ? 1 : 0;
    // One slot per character of every part, but none without rectangles; a title needs a rectangle
    // too, so no rectangles give a count of 0.
    if (!rects.isEmpty())
        for (const QString &part : qAsConst(parts))
            count += int(part.size());
    const int n = capCount(count, kMaxCount, cut);
    e.put(n, 2);
    const int records = e.size();
    e.zeros(12 * n);
    int slot = 0;

    // The title takes the first rectangle, is as wide as its advance, and has a one-glyph set
    // written inline.
    if (hasTitle && slot < n) {
        const QRect R = rects.first();
        const int tw = metrics.horizontalAdvance(title);
        slotRecord(e, records, turned(R.left(), R.top(), tw, lh, S, quarterTurns), tw, lh, odd);
        e.patchLinkHere(records + 8);
        e.put(0, 2);
        e.put(0, 2);
        e.putLinkToNext();
        e.put(1, 2);
        e.putLinkToNext();
        e.glyphRecord(FrameArrangement::rotateImage(
                          baselineImage(QSize(tw, lh), title, item->color(), font), quarterTurns),
                      0, 0);
        ++slot;
    }
    if (rects.isEmpty())
        return;

    const bool accumulate = item->timerAccmulation();
    // A digit's code is its unit's base plus its place from the right. With base 30, "123" gives
    // '1' 32, '2' 31 and '3' 30. With accumulation, a unit whose preceding unit is hidden takes
    // another base.
    const int bases[4] = {32, accumulate && !shown(0) ? 41 : 30, accumulate && !shown(1) ? 50 : 28,
                          accumulate && !shown(2) ? 59 : 26};
    const QRect Q = rects.last();
    int x = Q.left();
    // A single digit set for the whole area, since every digit uses the item's colour; the first
    // digit slot writes it and later ones link to it.
    int digitSet = -1;
    for (int p = 0; p < 8 && slot < n; ++p) {
        const QString &text = parts.at(p);
        // A continue inside still runs ++j and ++slot.
        for (int j = 0; j < text.size() && slot < n; ++j, ++slot) {
            const QChar c = text.at(j);
            const int w = LEDImageDrawer::timerSlotWidth(metrics, c);
            const int record = records + 12 * slot;
            slotRecord(e, record, turned(x, Q.top(), w, lh, S, quarterTurns), w, lh, odd);
            x += w;
            e.patchLinkHere(record + 8);
            e.put(0, 2);
            if (p % 2 == 0) {
                e.put(bases[p / 2] + int(text.size()) - 1 - j, 2);
                if (digitSet >= 0) {
                    e.put(digitSet, 4);
                    continue;
                }
                digitSet = e.link(e.size() + 4);
                e.putLinkToNext();
                QVector<QImage> glyphs;
                // Digit glyphs are as wide as '0', whatever width timerSlotWidth gave the slot.
                const QSize size(metrics.horizontalAdvance(QLatin1Char('0')), lh);
                for (int d = 0; d < 10; ++d)
                    glyphs.append(onBlack(LEDImageDrawer::timerGlyph(
                        size, QChar(QLatin1Char(char('0' + d))), item->color(), font)));
                e.glyphSet(glyphs, quarterTurns);
            } else {
                // Captions get code 0 and a one-glyph set of the character at its slot's width.
                e.put(0, 2);
                e.putLinkToNext();
                e.glyphSet({onBlack(LEDImageDrawer::timerGlyph(QSize(w, lh), c, item->color(), font))},
                           quarterTurns);
            }
        }
    }
}

void ClockAreaWriter::renderLunarArea(int dataOffset, KAVInfo *item, QByteArray &out, int width,
                                      int height, int margin, int quarterTurns)
{
    Emitter e{out, dataOffset, m_colorCount + 1, m_grayLevel + 1};
    const bool odd = quarterTurns % 2 == 1;
    const QSize S = m_drawer->calculateLayout(item, width, height, margin);
    const QVector<QRect> &rects = m_drawer->layoutRects;
    // value(0) gives an empty rectangle when there are none; with one rectangle, both names are
    // placed on it.
    const QRect R0 = rects.value(0);
    const QRect R1 = rects.isEmpty() ? QRect() : rects.last();
    // Header: 0, count 2, then the two slot records.
    e.put(0, 2);
    e.put(2, 2);
    const int records = e.size();
    e.zeros(24);
    // Both names take the month's size; each is turned from its own place.
    slotRecord(e, records, turned(R0.left(), R0.top(), R0.width(), R0.height(), S, quarterTurns),
               R0.width(), R0.height(), odd);
    slotRecord(e, records + 12,
               turned(R1.left(), R1.top(), R0.width(), R0.height(), S, quarterTurns), R0.width(),
               R0.height(), odd);
    // Entries 1 to 12 and 1 to 30 of the name lists; entry 0 is left out.
    const QStringList months = lunarMonthNames().mid(1, 12);
    const QStringList days = lunarDayNames().mid(1, 30);
    for (int part = 0; part < 2; ++part) {
        e.patchLinkHere(records + 12 * part + 8);
        e.put(0, 2);
        // Code 68 is written for the month and 69 for the day.
        e.put(part == 0 ? 68 : 69, 2);
        e.putLinkToNext();
        QVector<QImage> glyphs;
        for (const QString &name : part == 0 ? months : days)
            glyphs.append(textImage(R0.size(), name, item->color(), m_drawer->textFont, kCentred));
        e.glyphSet(glyphs, quarterTurns);
    }
}

void ClockAreaWriter::renderSensorArea(int dataOffset, KAVInfo *item, QByteArray &out, int width,
                                       int height, int margin, int quarterTurns)
{
    Emitter e{out, dataOffset, m_colorCount + 1, m_grayLevel + 1};
    const bool odd = quarterTurns % 2 == 1;
    const QSize S = m_drawer->calculateLayout(item, width, height, margin);
    QVector<LEDTextPiece> pieces = m_drawer->sensorPieces;
    if (pieces.size() > kMaxCount) {
        cut = true;
        pieces.resize(kMaxCount);
    }
    const int n = int(pieces.size());
    e.put(0, 2);
    e.put(n, 2);
    const int records = e.size();
    e.zeros(12 * n);
    // Each piece with a nonzero code takes the next variable number, while code-0 pieces write 0;
    // with firstVariable 5, codes 0, 1, 2 give 0, 5, 6.
    int v = firstVariable;
    const int align = item->xAlign();
    // xAlign picks the flags for code-3 pieces only; 1 gives the same flags as kCentred, 2 and any
    // other value one set each.
    const int selfFlags = align == 1 ? 0x184 : align == 2 ? 0x182 : 0x181;
    // Digit sets are shared per colour only within this area.
    QHash<QString, int> digitSets;
    for (int i = 0; i < n; ++i) {
        const LEDTextPiece &piece = pieces.at(i);
        const QRect &q = piece.rect;
        const int record = records + 12 * i;
        slotRecord(e, record, turned(q.left(), q.top(), q.width(), q.height(), S, quarterTurns),
                   q.width(), q.height(), odd);
        e.patchLinkHere(record + 8);
        e.put(0, 2);
        e.put(piece.pieceCode == 0 ? 0 : v++, 2);
        pieceEntry(e, piece, m_drawer->textFont, piece.pieceCode == 3 ? selfFlags : kCentred,
                   quarterTurns, digitSets, cut);
    }
}
