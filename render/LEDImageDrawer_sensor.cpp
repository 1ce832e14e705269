// The sensor layout: every reading split into one piece per character (sign and decimal
// point marked) so that previews and the controller place each character alone; and the
// sensor and timer areas drawn from their laid-out pieces.

#include "render/LEDImageDrawer.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "model/KAVInfo.h"
#include "model/KAVResource.h"
#include "model/KAVSensorPara.h"

namespace {

// A sensor kind's parts: pieces placed from x = 0 on one line, and their width.
struct Part
{
    // Pieces keep their order of appending. Each piece's rectangle starts where the previous one
    // ended.
    QVector<LEDTextPiece> pieces;
    // This is the running x at which the next piece starts, and the sum of all piece widths.
    int width = 0;
    bool isEmpty() const { return pieces.isEmpty(); }
};

int advance(const QFontMetrics &metrics, const QString &text)
{
    return metrics.horizontalAdvance(text);
}

// Horizontal place of something width wide in a span by the item's alignment.
int aligned(int align, int span, int width)
{
    // Align 1 centres, 2 puts the item on the right, and anything else puts it on the left. For
    // example, span 64 with width 40 gives 12 when centred and 24 when on the right. A width
    // larger than the span gives a negative place.
    if (align == 1)
        return (span - width) / 2;
    if (align == 2)
        return span - width;
    return 0;
}

// Numbers in the class list are written by the editor; anything else reads as 0.
double numberOf(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Text that does not parse, and infinities or NaN, all become 0.0.
    return ok && std::isfinite(v) ? v : 0.0;
}

int intOf(const QString &text)
{
    // Text that does not parse as an integer gives 0, like an empty entry.
    return text.trimmed().toInt();
}

// The integer part padded on the left with "0" to digits or cut to its last digits.
QString fitInteger(const QString &integer, int digits)
{
    // Negative digits count as 0. For example, "123" with 2 digits gives "23", "7" with 3 digits
    // gives "007", and 0 digits gives an empty string.
    const int n = std::max(0, digits);
    if (integer.size() > n)
        return integer.right(n);
    return integer.rightJustified(n, QLatin1Char('0'));
}

// A number's parts: the integer part, then "." and the fraction completed with "0" or cut
// to decimals; the integer part alone without decimals.
QStringList numberParts(const QString &magnitude, int integerDigits, int decimals)
{
    QString text = magnitude;
    // ".5" becomes "0.5", so the integer part is never empty before padding.
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    const int point = text.indexOf(QLatin1Char('.'));
    const QString integer = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // For example, "12.345" with 3 integer digits and 2 decimals gives "012", ".", "34". With
    // decimals of 0 or below, only "012" is returned.
    QStringList parts{fitInteger(integer, integerDigits)};
    if (decimals > 0) {
        parts << QStringLiteral(".")
              << fraction.leftJustified(decimals, QLatin1Char('0'), true);
    }
    return parts;
}

// One piece per character of a number: the sign character (when signed, the first) kind 2,
// "." kind 0, every other character kind 1. A "+" stands as " " in the width of "+".
void appendNumber(Part &part, const QString &number, bool signFirst, const QString &colour,
                  const QFont &font, const QFontMetrics &metrics, int lineHeight)
{
    for (int i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        const int w = metrics.horizontalAdvance(c);
        int kind = 1;
        // Any "+" or "-" is kind 2 wherever it stands, not only in the first place. The first
        // character is kind 2 when signFirst is set, even if it is a digit or a blank.
        if ((i == 0 && signFirst) || c == QLatin1Char('+') || c == QLatin1Char('-'))
            kind = 2;
        else if (c == QLatin1Char('.'))
            kind = 0;
        // The piece keeps the advance of "+" while showing a blank. The sign slot therefore keeps
        // its width whether or not the sign is drawn.
        LEDTextPiece piece(c == QLatin1Char('+') ? QStringLiteral(" ") : QString(c), colour,
                           QRect(part.width, 0, w, lineHeight), kind);
        piece.font = font;
        part.pieces.append(piece);
        part.width += w;
    }
}

void appendText(Part &part, const QString &text, int width, int kind, const QString &colour,
                const QFont &font, int lineHeight)
{
    // The width is given by the caller and need not equal the text's own advance. Callers pass
    // summed character advances or the widest self-defined text.
    LEDTextPiece piece(text, colour, QRect(part.width, 0, width, lineHeight), kind);
    piece.font = font;
    part.pieces.append(piece);
    part.width += width;
}

// The self-defined texts of a reading: entries split at the self-defined separator, each
// at the string separator; entries of five parts give their fifth. width is the widest of
// all of them; text joins those of the first limit entries, one empty text removed.
struct SelfDefined
{
    // The texts that are kept, joined with the string separator.
    QString text;
    // The advance of the widest fifth part among all entries, including those past the limit.
    int width = 0;
    // False when no non-empty text was kept; callers then add no self-defined piece.
    bool collected = false;
};

SelfDefined selfDefinedTexts(const QString &para, int limit, const QFontMetrics &metrics)
{
    const KAVResource *resource = KAVResource::instance();
    const QString stringSeparator = resource->sensorSelfDefinedStringSeparator();
    const QStringList entries = para.split(resource->sensorSelfDefinedSeparator());
    SelfDefined out;
    QStringList texts;
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList parts = entries.at(i).split(stringSeparator);
        // Entries that do not have exactly five parts add nothing to the text or the width.
        if (parts.size() != 5)
            continue;
        out.width = std::max(out.width, advance(metrics, parts.at(4)));
        // The width still counts entries past the limit, so the slot stays as wide as the widest
        // text even when only the first one is shown.
        if (i < limit)
            texts.append(parts.at(4));
    }
    // Only the first empty text is removed; any further empty texts stay in the join.
    texts.removeOne(QString());
    out.collected = !texts.isEmpty();
    out.text = texts.join(stringSeparator);
    return out;
}

void movePieces(QVector<LEDTextPiece> &pieces, int dx, int dy)
{
    for (LEDTextPiece &piece : pieces)
        piece.rect.translate(dx, dy);
}

} // namespace

QSize LEDImageDrawer::sensorLayout(KAVInfo *item, int areaW, int areaH, const QFontMetrics &metrics)
{
    // Pieces from the previous layout are dropped first. Every branch below either refills
    // sensorPieces or leaves it empty.
    sensorPieces.clear();
    const int lh = metrics.height();
    const QString colour = item->color();
    const int align = item->xAlign();
    const bool twoLines = item->timerMultiLine();
    QStringList entries = item->sensorClassList();
    item->updateSensorPara(entries);
    // Lists read back from documents or controllers may still be short: a missing entry
    // reads as "", never past the end.
    auto entry = [&entries](int i) { return entries.value(i); };
    const int kind = item->sensorType();
    const QFont font = textFont;
    // When sending, every self-defined entry is joined into one text. Otherwise only the first
    // entry is used.
    const int selfLimit = sendMode ? 10000 : 1;

    // Temperature and humidity each form one row. Only the row or rows selected by entry 0 keep
    // their pieces.
    if (kind == KAVSensorPara::ThermoHygrometer) {
        struct Row
        {
            QVector<LEDTextPiece> pieces;
            int width = 0;
        };
        auto buildRow = [&](const QString &label, const QString &rowColour, double sample,
                            const QString &correction, bool clampAtZero, int integerDigits,
                            int decimals, bool withSign, const QString &unit, bool unitAlways) {
            Row row;
            double v = sample;
            // A correction of exactly "0" is skipped. Any other text is added as its number, and
            // unparsable text adds 0.
            if (correction != QLatin1String("0"))
                v += numberOf(correction);
            if (clampAtZero && v < 0)
                v = 0;
            // For example, a Celsius sample of 25 with correction "-3.5", 2 integer digits and 1
            // decimal gives v = 21.5 and the parts "21", ".", "5".
            const QStringList parts =
                numberParts(QString::number(std::fabs(v), 'g', 6), integerDigits, decimals);
            // With a sign shown, negative values get "-" and all others a blank. The digits
            // themselves always show the magnitude.
            const QString signText = withSign ? QString(v < 0 ? QStringLiteral("-") : QStringLiteral(" "))
                                              : QString();
            // The row width is the sum of the label, the sign and unit together, and every part's
            // full advance. This width is used for alignment.
            row.width = advance(metrics, label) + advance(metrics, signText + unit)
                        + listAdvanceSum(metrics, parts);
            auto add = [&](const QString &text, const QRect &rect, int pieceKind) {
                LEDTextPiece piece(text, rowColour, rect, pieceKind);
                piece.font = font;
                row.pieces.append(piece);
            };
            if (!label.isEmpty())
                add(label, QRect(0, 0, advance(metrics, label), lh), 0);
            if (withSign) {
                const int left = row.pieces.isEmpty() ? 0 : row.pieces.last().rect.right();
                add(signText, QRect(left, 0, advance(metrics, QStringLiteral("-")), lh), 2);
            }
            int x = row.pieces.isEmpty() ? 0 : row.pieces.last().rect.right();
            for (const QString &part : parts) {
                for (const QChar c : part) {
                    const int w = metrics.horizontalAdvance(c);
                    add(QString(c), QRect(x, 0, w, lh), c == QLatin1Char('.') ? 0 : 1);
                    x += w;
                }
            }
            // Temperature always adds its unit piece; humidity adds one only when its unit is not
            // empty.
            if (unitAlways || !unit.isEmpty())
                add(unit, QRect(x, 0, advance(metrics, unit), lh), 0);
            return row;
        };
        // Entry 3 "0" means Celsius, with a sample of 25 and ℃. Anything else means Fahrenheit,
        // with 77 and ℉.
        const bool celsius = entry(3) == QLatin1String("0");
        Row temperature = buildRow(entry(1), entry(2), celsius ? 25 : 77, entry(10), false,
                                   intOf(entry(4)) + 1, intOf(entry(5)),
                                   entry(14) == QLatin1String("1"),
                                   celsius ? QStringLiteral("℃") : QStringLiteral("℉"), true);
        // Humidity uses a fixed sample of 50 and is clamped at 0 after correction. It never shows
        // a sign.
        Row humidity = buildRow(entry(6), entry(7), 50, entry(11), true, intOf(entry(12)) + 1,
                                intOf(entry(13)), false, entry(8), false);
        // "0" shows only temperature and "1" only humidity. Any other value shows both, arranged
        // by entry 9.
        const QString shown = entry(0);
        int W = 0;
        int H = 0;
        // This reads W, so W must be set before the call. Pieces only move right when the
        // alignment gives a positive offset.
        auto placeOneRow = [&](Row &row, int top) {
            const int dx = aligned(align, W, row.width);
            for (LEDTextPiece &piece : row.pieces)
                piece.rect.moveTop(top);
            if (dx > 0)
                movePieces(row.pieces, dx, 0);
        };
        if (shown == QLatin1String("0") || shown == QLatin1String("1")) {
            Row &row = shown == QLatin1String("0") ? temperature : humidity;
            (shown == QLatin1String("0") ? humidity : temperature).pieces.clear();
            m_contentWidth = row.width;
            m_contentHeight = lh;
            W = std::max(areaW, row.width);
            H = std::max(areaH, lh);
            // For example, H = 32 and lh = 12 put the row at top 10, so it is centred vertically.
            placeOneRow(row, (H - lh) / 2);
        } else {
            const int arrangement = intOf(entry(9));
            // Arrangement 2 puts temperature on the left and 3 puts humidity on the left. The rows
            // are separated by the width of one "0".
            if (arrangement == 2 || arrangement == 3) {
                Row &left = arrangement == 2 ? temperature : humidity;
                Row &right = arrangement == 2 ? humidity : temperature;
                const int gap = advance(metrics, QStringLiteral("0"));
                m_contentWidth = left.width + right.width + gap;
                m_contentHeight = lh;
                W = std::max(areaW, m_contentWidth);
                H = std::max(areaH, m_contentHeight);
                const int dx = aligned(align, W, m_contentWidth);
                for (Row *row : {&left, &right}) {
                    for (LEDTextPiece &piece : row->pieces)
                        piece.rect.moveTop((H - lh) / 2);
                }
                movePieces(left.pieces, dx, 0);
                // The right row starts after the left row's width and the gap, both measured from
                // the aligned block start.
                movePieces(right.pieces, dx + left.width + gap, 0);
            } else {
                // Other arrangements stack the rows, with humidity on top only for arrangement 1.
                // Each row is centred in its half of H. For example, H = 32 and lh = 12 give tops
                // 2 and 18.
                Row &upper = arrangement == 1 ? humidity : temperature;
                Row &lower = arrangement == 1 ? temperature : humidity;
                m_contentWidth = std::max(upper.width, lower.width);
                m_contentHeight = 2 * lh;
                W = std::max(areaW, m_contentWidth);
                H = std::max(areaH, m_contentHeight);
                placeOneRow(upper, (H / 2 - lh) / 2);
                placeOneRow(lower, H / 2 + (H / 2 - lh) / 2);
            }
        }
        sensorPieces << temperature.pieces << humidity.pieces;
        return QSize(W, H);
    }

    if (kind == KAVSensorPara::EightInOne)
        return eightInOneLayout(entries, align, areaW, areaH, metrics);

    // Counter, stopwatch, Modbus and Modbus slave: a name, a value and a self-defined text.
    Part name;
    Part value;
    Part self;
    // The name, from entry 0, is a single kind-0 piece, and only when it is not empty.
    if (!entry(0).isEmpty())
        appendText(name, entry(0), advance(metrics, entry(0)), 0, colour, font, lh);

    if (kind == KAVSensorPara::Counter) {
        double lo = numberOf(entry(2));
        double hi = numberOf(entry(3));
        // The bounds are reordered so that lo is never above hi.
        if (hi < lo)
            std::swap(lo, hi);
        const double start = entry(10) == QLatin1String("0") ? lo : hi;
        // A negative start shows "-" (mode 2). A range that only reaches below zero reserves a
        // blank sign slot (mode 1). A range with no negatives has no sign (mode 0).
        const int signMode = start < 0 ? 2 : lo < 0 ? 1 : 0;
        auto whole = [](double v) { return QString::number(qint64(std::trunc(std::fabs(v)))); };
        const int digits = std::max(whole(lo).size(), whole(hi).size());
        // The digit count is the widest integer part of the two bounds. For example, lo = -50, hi
        // = 200 and entry 10 "0" give start -50, mode 2 and "-050". With 2 decimals this becomes
        // "-050.00".
        QString number = fitInteger(whole(start), digits);
        if (signMode == 1)
            number.prepend(QLatin1Char(' '));
        else if (signMode == 2)
            number.prepend(QLatin1Char('-'));
        const int decimals = intOf(entry(8));
        if (decimals > 0)
            number += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
        appendNumber(value, number, signMode > 0, colour, font, metrics, lh);
        if (!entry(9).isEmpty())
            appendText(value, entry(9), advance(metrics, entry(9)), 0, colour, font, lh);
    } else if (kind == KAVSensorPara::Stopwatch) {
        // timerTexts fills timerUnits for this item. Only units marked shown add pieces: each
        // character of the unit's text becomes its own kind-1 piece, and the caption becomes one
        // kind-0 piece.
        timerTexts(item);
        for (const LEDTimerUnit &unit : qAsConst(timerUnits)) {
            if (!unit.shown)
                continue;
            for (const QChar c : unit.text)
                appendText(value, QString(c), metrics.horizontalAdvance(c), 1, colour, font, lh);
            if (!unit.caption.isEmpty())
                appendText(value, unit.caption, charAdvanceSum(metrics, unit.caption), 0, colour,
                           font, lh);
        }
        // In two-line mode the name goes above the value, and the method returns here. Without a
        // name, the value is centred alone. For example, H = 32 and lh = 12 put the name at top 4
        // and the value at top 16.
        if (twoLines) {
            m_contentWidth = std::max(name.width, value.width);
            m_contentHeight = lh + (name.isEmpty() ? 0 : lh);
            const int W = std::max(areaW, m_contentWidth);
            const int H = std::max(areaH, m_contentHeight);
            if (name.isEmpty()) {
                movePieces(value.pieces, aligned(align, W, value.width), (H - lh) / 2);
            } else {
                movePieces(name.pieces, aligned(align, W, name.width), H / 2 - lh);
                movePieces(value.pieces, aligned(align, W, value.width), H / 2);
            }
            sensorPieces << name.pieces << value.pieces;
            return QSize(W, H);
        }
    } else if (kind == KAVSensorPara::Modbus) {
        // Display type 1 hides the number. Any type above 0 adds the self-defined text as a
        // separate part.
        const int displayType = item->selfDefinedType();
        const int decimals = std::max(0, intOf(entry(3)));
        if (displayType != 1) {
            // The shown number is the value in entry 9 plus 25, rounded to the decimals in entry
            // 3. For example, "-30" with 1 decimal gives "-5.0". The sign is then taken off for
            // padding: with entry 2 at "1" this becomes "05.0", then "-05.0".
            QString text = QString::number(numberOf(entry(9)) + 25, 'f', decimals);
            const bool negative = text.startsWith(QLatin1Char('-'));
            if (negative)
                text.remove(0, 1);
            QString number = numberParts(text, intOf(entry(2)) + 1, decimals).join(QString());
            // Below -25 the magnitude keeps its digits behind a sign position.
            if (negative)
                number.prepend(QLatin1Char('-'));
            appendNumber(value, number, negative, colour, font, metrics, lh);
        }
        // The unit from entry 8 is added even when the number is hidden.
        if (!entry(8).isEmpty())
            appendText(value, entry(8), advance(metrics, entry(8)), 0, colour, font, lh);
        if (displayType > 0) {
            // The self-defined text comes from entry 11 and forms its own kind-3 part after the
            // value.
            const SelfDefined texts = selfDefinedTexts(entry(11), selfLimit, metrics);
            if (texts.collected)
                appendText(self, texts.text, texts.width, 3, colour, font, lh);
        }
    } else if (kind == KAVSensorPara::ModbusSlave) {
        const int displayType = item->selfDefinedType();
        const bool signShown = entry(5) == QLatin1String("1");
        if (displayType != 1) {
            // The digits, decimals, value and last flag come from entries 2 (plus 1), 3, 4 and 8.
            // Entry 5 decides whether the first character is marked as the sign.
            const QString number = fixedWidthNumber(intOf(entry(2)) + 1, intOf(entry(3)), entry(4),
                                                    signShown, entry(8) == QLatin1String("1"));
            appendNumber(value, number, signShown, colour, font, metrics, lh);
            // The unit here comes from entry 1 and is only added together with the number.
            if (!entry(1).isEmpty())
                appendText(value, entry(1), advance(metrics, entry(1)), 0, colour, font, lh);
        }
        if (displayType > 0) {
            const SelfDefined texts = selfDefinedTexts(entry(10), selfLimit, metrics);
            if (texts.collected)
                appendText(self, texts.text, texts.width, 3, colour, font, lh);
        }
    } else {
        // Other kinds get only a size, the width of "25" by one line. sensorPieces stays empty for
        // them.
        m_contentWidth = charAdvanceSum(metrics, QStringLiteral("25"));
        m_contentHeight = lh;
        return QSize(std::max(areaW, m_contentWidth), std::max(areaH, m_contentHeight));
    }

    QVector<Part *> parts;
    // Empty parts take no line and no width. This keeps blank names or hidden numbers from leaving
    // gaps.
    for (Part *part : {&name, &value, &self}) {
        if (!part->isEmpty())
            parts.append(part);
    }
    int W = 0;
    int H = 0;
    // In two-line mode each part gets its own line, and the block is centred vertically. For
    // example, three parts with lh = 12 in H = 40 start at y = 2. Each line is aligned on its own.
    if (twoLines) {
        m_contentWidth = 0;
        for (const Part *part : qAsConst(parts))
            m_contentWidth = std::max(m_contentWidth, part->width);
        m_contentHeight = lh * parts.size();
        W = std::max(areaW, m_contentWidth);
        H = std::max(areaH, m_contentHeight);
        int y = (H - m_contentHeight) / 2;
        for (Part *part : qAsConst(parts)) {
            movePieces(part->pieces, aligned(align, W, part->width), y);
            y += lh;
        }
    } else {
        // In single-line mode the parts stand side by side. The block is aligned as a whole and
        // centred vertically.
        m_contentWidth = 0;
        for (const Part *part : qAsConst(parts))
            m_contentWidth += part->width;
        m_contentHeight = lh;
        W = std::max(areaW, m_contentWidth);
        H = std::max(areaH, m_contentHeight);
        int x = aligned(align, W, m_contentWidth);
        for (Part *part : qAsConst(parts)) {
            movePieces(part->pieces, x, (H - lh) / 2);
            x += part->width;
        }
    }
    for (const Part *part : qAsConst(parts))
        sensorPieces << part->pieces;
    return QSize(W, H);
}

QSize LEDImageDrawer::eightInOneLayout(const QStringList &entries, int align, int areaW, int areaH,
                                       const QFontMetrics &metrics)
{
    const int lh = metrics.height();
    const QString classSeparator = KAVResource::instance()->sensorClassSeparator();
    const int selfLimit = sendMode ? 10000 : 1;
    // 0, negative or not a number: one reading per line, never a division by zero.
    const int perLine = std::max(1, intOf(entries.value(0)));

    struct Reading
    {
        QString name;
        QString colour;
        QString number;
        QString unit;
        SelfDefined self;
        bool hasSelf = false;
        int width = 0;
        int height = 0;
    };
    QVector<Reading> readings;
    for (int i = 1; i < entries.size(); ++i) {
        const QStringList fields = entries.at(i).split(classSeparator);
        // Only readings whose field 1 is "1" are laid out; the others are skipped.
        if (fields.value(1) != QLatin1String("1"))
            continue;
        // Field 4 is a comma list. It gives the digits (0, plus 1), decimals (1), value (5), sign
        // flag (7), unit (8) and the last flag (9).
        const QStringList numbers = fields.value(4).split(QLatin1Char(','));
        Reading r;
        r.name = fields.value(2);
        r.colour = fields.value(3);
        r.unit = numbers.value(8);
        r.number = fixedWidthNumber(intOf(numbers.value(0)) + 1, intOf(numbers.value(1)),
                                    numbers.value(5), numbers.value(7) == QLatin1String("1"),
                                    numbers.value(9) == QLatin1String("1"));
        const int point = r.number.indexOf(QLatin1Char('.'));
        // A blank just before the decimal point becomes "0", so the integer place next to the
        // point is never blank.
        if (point > 0 && r.number.at(point - 1) == QLatin1Char(' '))
            r.number[point - 1] = QLatin1Char('0');
        const int displayType = intOf(fields.value(5));
        // A self-defined text is used only with a display type above 0 and a non-empty field 6.
        // Type 1 also drops the number.
        if (displayType > 0 && !fields.value(6).isEmpty()) {
            r.hasSelf = true;
            r.self = selfDefinedTexts(fields.value(6), selfLimit, metrics);
            if (displayType == 1)
                r.number.clear();
        }
        r.width = advance(metrics, r.name) + charAdvanceSum(metrics, r.number) + advance(metrics, r.unit);
        // A reading with nothing to show has height 0, so it adds no height to its line.
        r.height = r.width > 0 ? lh : 0;
        // Without a number, the self-defined text stands beside the name on one line. With a
        // number, it takes a second line below.
        if (r.hasSelf) {
            if (r.number.isEmpty()) {
                r.width = advance(metrics, r.name) + r.self.width;
                r.height = r.width > 0 ? lh : 0;
            } else {
                r.height += lh;
            }
        }
        readings.append(r);
    }

    const int count = readings.size();
    // For example, 5 readings at 2 per line give 2 columns and 3 lines. No readings give 0 columns
    // and 0 lines, and the loops below then do nothing.
    const int columns = std::min(perLine, count);
    const int lines = columns > 0 ? (count + columns - 1) / columns : 0;
    QVector<int> colW(columns, 0);
    QVector<int> lineH(lines, 0);
    for (int i = 0; i < count; ++i) {
        const Reading &r = readings.at(i);
        int &c = colW[i % columns];
        // A column is as wide as its widest reading or self-defined text.
        c = std::max({c, r.width, r.hasSelf ? r.self.width : 0});
        int &l = lineH[i / columns];
        l = std::max(l, r.height);
    }
    m_contentWidth = 0;
    m_contentHeight = 0;
    for (int w : qAsConst(colW))
        m_contentWidth += w;
    for (int h : qAsConst(lineH))
        m_contentHeight += h;
    const int W = std::max(areaW, m_contentWidth);
    const int H = std::max(areaH, m_contentHeight);
    // Spare space is shared out over the image's size, which is the area's unless the
    // readings need more: nothing is ever placed outside the image.
    int remaining = W;
    // Every column but the last gets at least an even share of the width still left. The last
    // column takes the rest. For example, W = 100 with widths 20, 30 and 10 gives 33, 33 and 34.
    for (int c = 0; c + 1 < columns; ++c) {
        colW[c] = std::max(colW[c], remaining / (columns - c));
        remaining -= colW[c];
    }
    if (columns > 0) {
        int others = 0;
        for (int c = 0; c + 1 < columns; ++c)
            others += colW[c];
        colW[columns - 1] = std::max(colW[columns - 1], W - others);
    }
    // Spare height is split into lines + 1 shares. Each line grows by one share, and the remainder
    // is split above and below. For example, H = 40 with content 24 over 2 lines gives a grow of 5
    // and a top of 3.
    const int grow = std::max(0, (H - m_contentHeight) / (lines + 1));
    int sum = 0;
    for (int &h : lineH) {
        h += grow;
        sum += h;
    }
    const int top = (H - sum) / 2;

    int y = top;
    for (int line = 0; line < lines; ++line) {
        int x = 0;
        // The last line may hold fewer readings than there are columns.
        for (int c = 0; c < columns && line * columns + c < count; ++c) {
            const Reading &r = readings.at(line * columns + c);
            Part part;
            if (!r.name.isEmpty())
                appendText(part, r.name, advance(metrics, r.name), 0, r.colour, textFont, lh);
            if (!r.number.isEmpty()) {
                // No sign place is forced here; only a "+" or "-" in the text is marked as a sign.
                appendNumber(part, r.number, false, r.colour, textFont, metrics, lh);
                if (!r.unit.isEmpty())
                    appendText(part, r.unit, advance(metrics, r.unit), 0, r.colour, textFont, lh);
            }
            // Each reading is aligned within its own column and centred in its line's height.
            const int px = x + aligned(align, colW.at(c), r.width);
            const int py = y + (lineH.at(line) - r.height) / 2;
            movePieces(part.pieces, px, py);
            // The self-defined piece is added after the move, so it is placed directly in image
            // coordinates. It goes beside the name when there is no number, or on the second line,
            // aligned in the column.
            if (r.hasSelf && r.self.collected) {
                LEDTextPiece piece(r.self.text, r.colour, QRect(0, 0, r.self.width, lh), 3);
                piece.font = textFont;
                if (r.number.isEmpty())
                    piece.rect.moveTo(px + part.width, py);
                else
                    piece.rect.moveTo(x + aligned(align, colW.at(c), r.self.width), py + lh);
                part.pieces.append(piece);
            }
            sensorPieces << part.pieces;
            x += colW.at(c);
        }
        y += lineH.at(line);
    }
    return QSize(W, H);
}

bool LEDImageDrawer::drawSensor(const QRect &rect, KAVInfo *info, const QString &areaBackground,
                                QImage *out)
{
    if (!info || !out)
        return false;
    // The pieces drawn are the ones in sensorPieces as they stand after this layout call.
    const QSize size = calculateLayout(info, rect.width(), rect.height(), 0);
    QImage image;
    // A zero size fails here and leaves out unchanged.
    if (!drawPieces(size, sensorPieces, &image))
        return false;
    applyAreaBackground(areaBackground, &image, size);
    // A stopwatch wider than its area shows the area's part from the start.
    if (info->sensorType() == KAVSensorPara::Stopwatch && rect.width() != size.width())
        image = image.copy(0, 0, rect.width(), rect.height());
    *out = image;
    return true;
}

bool LEDImageDrawer::drawTimer(const QRect &rect, KAVInfo *info, const QString &areaBackground,
                               QImage *out)
{
    if (!info || !out)
        return false;
    const QSize size = calculateLayout(info, rect.width(), rect.height(), 0);
    // The title is one text; the count is its characters, each in its slot as the
    // controller shows it.
    const int countIndex = int(std::min(layoutTexts.size(), layoutRects.size())) - 1;
    QVector<LEDTextPiece> pieces;
    for (int i = 0; i < countIndex; ++i) {
        // A missing colour falls back to the item's colour.
        LEDTextPiece piece(layoutTexts.at(i), layoutColours.value(i, info->color()),
                           layoutRects.at(i), 0);
        piece.font = textFont;
        pieces.append(piece);
    }
    QImage image;
    // The canvas is drawn with no pieces, giving only the background; the title and count are
    // painted onto it below.
    if (!drawPieces(size, {}, &image))
        return false;
    QPainter painter(&image);
    QFont font = textFont;
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    // The title stands on the base line from its rectangle's left, as the controller's glyph.
    for (const LEDTextPiece &piece : qAsConst(pieces)) {
        painter.setPen(QColor(piece.colour));
        // Clipping keeps each title piece inside its own rectangle.
        painter.setClipRect(piece.rect);
        painter.drawText(QPoint(piece.rect.left(), piece.rect.top() + QFontMetrics(font).ascent()),
                         piece.text);
        painter.setClipping(false);
    }
    if (countIndex >= 0) {
        const QString colour = layoutColours.value(countIndex, info->color());
        const QRect &q = layoutRects.at(countIndex);
        const QFontMetrics metrics(textFont);
        const int digitWidth = metrics.horizontalAdvance(QLatin1Char('0'));
        int x = q.left();
        for (const QChar c : layoutTexts.at(countIndex)) {
            // Each character advances by its slot width. Digits are drawn as glyph images of the
            // width of "0", and other characters as images of their slot width.
            const int w = timerSlotWidth(metrics, c);
            const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
            painter.drawImage(QPoint(x, q.top()),
                              timerGlyph(QSize(digit ? digitWidth : w, q.height()), c, colour,
                                         textFont));
            x += w;
        }
    }
    // The painter is ended before applyAreaBackground changes the image.
    painter.end();
    applyAreaBackground(areaBackground, &image, size);
    *out = image;
    return true;
}

bool LEDImageDrawer::drawPieces(const QSize &size, const QVector<LEDTextPiece> &pieces,
                                QImage *image) const
{
    // An empty or negative size gives false and leaves image unchanged.
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    QImage canvas(size, QImage::Format_ARGB32);
    if (canvas.isNull())
        return false;
    canvas.fill(backgroundColour);
    QPainter painter(&canvas);
    // Antialiasing is turned off both in the painter and in each font, so the LED pixels stay
    // hard-edged.
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const LEDTextPiece &piece : pieces) {
        QFont font = piece.font;
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(QColor(piece.colour));
        // Each piece is centred in its rectangle on a single line.
        painter.drawText(piece.rect, Qt::AlignCenter | Qt::TextSingleLine, piece.text);
    }
    painter.end();
    *image = canvas;
    return true;
}
