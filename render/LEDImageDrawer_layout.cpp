// The layout engine of the clock-like areas (dial, date, timer, lunar calendar, sensor) and
// the number and timer texts it and the play data share.

#include "render/LEDImageDrawer.h"

#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <algorithm>

#include "model/KAVClock.h"
#include "model/KAVDecimal.h"
#include "model/KAVInfo.h"
#include "model/KAVResource.h"
#include "render/KAVLunar.h"

namespace {

const QStringList &chineseWeekNames()
{
    static const QStringList names{QStringLiteral("星期一"), QStringLiteral("星期二"),
                                   QStringLiteral("星期三"), QStringLiteral("星期四"),
                                   QStringLiteral("星期五"), QStringLiteral("星期六"),
                                   QStringLiteral("星期日")};
    return names;
}

const QStringList &englishWeekNames()
{
    static const QStringList names{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                   QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                                   QStringLiteral("Sun")};
    return names;
}

const QStringList &dialDatePatterns()
{
    // These are QDate format patterns rendered through QLocale::c(). Index 0 is empty, and
    // calculateLayout treats it as no date line.
    static const QStringList patterns{QString(),
                                      QStringLiteral("MM-dd"),
                                      QStringLiteral("dd/MM"),
                                      QStringLiteral("MM月dd日"),
                                      QStringLiteral("yy-MM-dd"),
                                      QStringLiteral("yy.MM.dd"),
                                      QStringLiteral("dd/MM/yy"),
                                      QStringLiteral("yy年MM月dd日"),
                                      QStringLiteral("yyyy年MM月dd日")};
    return patterns;
}

// Item fields may hold sizes of 0 or less (a numeral's size + 16 too): Qt refuses them and
// would draw at its default size, far larger than the operator's tiny text.
int pixelSize(int size)
{
    return std::max(1, size);
}

QFont clockFont(const QString &family, int size)
{
    QFont font;
    font.setFamily(family);
    font.setPixelSize(pixelSize(size));
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QString padded(qint64 value, int width)
{
    // rightJustified never truncates, so a value wider than the width keeps all its digits.
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// The week name of a date (Monday first) in a style: 0 Chinese, 1 English, else none.
QString weekName(const QDate &date, int style)
{
    // dayOfWeek() is 0 for an invalid date, giving index -1 and an empty name.
    const int index = date.dayOfWeek() - 1;
    if (index < 0)
        return QString();
    if (style == 0)
        return chineseWeekNames().value(index);
    if (style == 1)
        return englishWeekNames().value(index);
    return QString();
}

} // namespace

// Each character's advance is summed on its own, so kerning between neighbours is not counted.
// Date and time widths pass the format pattern here, so the width does not change with the value
// shown.
int LEDImageDrawer::charAdvanceSum(const QFontMetrics &metrics, const QString &text)
{
    int sum = 0;
    for (const QChar c : text)
        sum += metrics.horizontalAdvance(c);
    return sum;
}

int LEDImageDrawer::listAdvanceSum(const QFontMetrics &metrics, const QStringList &texts)
{
    int sum = 0;
    for (const QString &text : texts)
        sum += charAdvanceSum(metrics, text);
    return sum;
}

int LEDImageDrawer::timerSlotWidth(const QFontMetrics &metrics, QChar c)
{
    // A space is measured as '0', so a space-padded slot is as wide as a digit slot.
    return metrics.horizontalAdvance(c == QLatin1Char(' ') ? QLatin1Char('0') : c);
}

int LEDImageDrawer::timerCountWidth(const QFontMetrics &metrics, const QString &count)
{
    int sum = 0;
    for (const QChar c : count)
        sum += timerSlotWidth(metrics, c);
    return sum;
}

QImage LEDImageDrawer::timerGlyph(const QSize &size, QChar c, const QString &colour,
                                  const QFont &font)
{
    // Negative sizes are clamped to 0, which yields a null image that is returned at once.
    const int w = std::max(0, size.width());
    const int h = std::max(0, size.height());
    QImage glyph(w, h, QImage::Format_ARGB32);
    if (glyph.isNull())
        return glyph;
    glyph.fill(Qt::transparent);
    const QFontMetrics metrics(font);
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // Digits start at the slot's left edge; other characters are centred by their advance.
    const int x = digit ? 0 : (w - metrics.horizontalAdvance(c)) / 2;
    // Drawn first with room on both sides, to see which columns its ink takes.
    const int room = std::max(w, h) + 8;
    QImage wide(w + 2 * room, h, QImage::Format_ARGB32);
    if (wide.isNull())
        return glyph;
    wide.fill(Qt::transparent);
    QPainter painter(&wide);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont drawn = font;
    drawn.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(drawn);
    painter.setPen(QColor(colour));
    // The baseline is at the ascent, so the glyph's top aligns with row 0.
    painter.drawText(QPoint(room + x, metrics.ascent()), QString(c));
    painter.end();
    // The rows are scanned for the leftmost and rightmost columns with any alpha. With no ink, as
    // for a space, last stays -1 and the glyph stays transparent.
    int first = wide.width();
    int last = -1;
    for (int row = 0; row < h; ++row) {
        const QRgb *line = reinterpret_cast<const QRgb *>(wide.constScanLine(row));
        for (int col = 0; col < wide.width(); ++col) {
            if (qAlpha(line[col]) != 0) {
                first = std::min(first, col);
                last = std::max(last, col);
            }
        }
    }
    int shift = 0;
    // Ink wider than the slot is centred. Otherwise ink that crosses an edge is moved back inside.
    // For w = 10 with ink at columns -2 to 6, the shift is 2.
    if (last >= 0) {
        const int left = first - room;
        const int right = last - room;
        if (right - left + 1 > w)
            shift = (w - (right - left + 1)) / 2 - left;
        else if (left < 0)
            shift = -left;
        else if (right >= w)
            shift = w - 1 - right;
    }
    QPainter out(&glyph);
    // Source mode copies the wide image's alpha as it is instead of blending it.
    out.setCompositionMode(QPainter::CompositionMode_Source);
    out.drawImage(QPoint(0, 0), wide, QRect(room - shift, 0, w, h));
    return glyph;
}

QString LEDImageDrawer::fixedWidthNumber(int width, int decimals, const QString &value, bool showSign,
                                         bool padWithSpaces)
{
    // Decimals are clamped to 0 to 15 so that 10^d fits in qint64.
    const int d = qBound(0, decimals, 15);
    qint64 scale = 1;
    for (int i = 0; i < d; ++i)
        scale *= 10;
    // trunc((v + 25) × 10^d) on the exact decimal value: the integer part of v × 10^d, and
    // whether digits were cut off past it (they pull a negative sum down toward zero).
    const std::optional<qint64> whole = KAVDecimal::scaled(value, d);
    // If KAVDecimal::scaled gives no value, n stays 25 × 10^d. With "1.5", d = 1 and width 3: n =
    // 250 + 15 = 265, which is padded to "0265" and becomes "026.5".
    qint64 n = 25 * scale;
    if (whole) {
        n += *whole;
        const QString text = value.trimmed();
        const int point = text.indexOf(QLatin1Char('.'));
        bool cut = false;
        if (point >= 0) {
            for (const QChar c : text.mid(point + 1 + d))
                cut = cut || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
        }
        // For "-1.55" with d = 1, whole is -15, so n = 235, and the cut 5 lowers it to 234,
        // matching trunc(23.45 × 10).
        if (cut && text.startsWith(QLatin1Char('-')) && n > 0)
            --n;
    }
    // Any minus sign is dropped; a sign appears only through showSign.
    QString text = QString::number(n).remove(QLatin1Char('-'));
    const int total = std::max(0, width + d);
    if (text.size() > total)
        text = text.right(total);
    else
        text = text.rightJustified(total, padWithSpaces ? QLatin1Char(' ') : QLatin1Char('0'));
    if (d > 0)
        text.insert(std::max(0, text.size() - d), QLatin1Char('.'));
    if (showSign)
        text.prepend(n < 0 ? QLatin1Char('-') : QLatin1Char('+'));
    return text;
}

void LEDImageDrawer::timerTexts(KAVInfo *item)
{
    timerUnits.clear();
    if (!item)
        return;
    QStringList entries = item->sensorClassList();
    // Padding to 14 entries lets indices 2 and 8 to 13 read empty strings instead of going out of
    // range.
    while (entries.size() < 14)
        entries.append(QString());
    QStringList parts = entries.at(12).split(QLatin1Char(','), Qt::KeepEmptyParts);
    // Entry 12 must be four "flag-caption" parts. Otherwise it is replaced by a default that hides
    // days and hours and shows minutes and seconds. mid(2) drops the two-character flag prefix.
    if (parts.size() != 4) {
        entries[12] = QStringLiteral("0-") + tr("Day") + QStringLiteral(",0-") + tr("Hour")
                      + QStringLiteral(",1-") + tr("Minute") + QStringLiteral(",1-") + tr("Second");
        parts = entries.at(12).split(QLatin1Char(','), Qt::KeepEmptyParts);
    }
    static const int unitTable[4][2] = {{86400000, 24}, {3600000, 24}, {60000, 60}, {1000, 60}};
    for (int i = 0; i < 4; ++i) {
        LEDTimerUnit unit;
        // unitMs is milliseconds per unit, and range is the count at which it wraps.
        unit.unitMs = unitTable[i][0];
        unit.range = unitTable[i][1];
        unit.caption = parts.at(i).mid(2);
        unit.digits = 2;
        unit.shown = parts.at(i).startsWith(QLatin1String("1-"));
        timerUnits.append(unit);
    }
    // Any entry 2 other than "0", an empty one included, adds a millisecond unit whose digits come
    // from toInt().
    if (entries.at(2) != QLatin1String("0")) {
        LEDTimerUnit fraction;
        fraction.unitMs = 1;
        fraction.range = 1000;
        fraction.digits = entries.at(2).toInt();
        fraction.shown = true;
        timerUnits.append(fraction);
    }
    const bool stopAtShown = entries.at(13) != QLatin1String("0");
    // A unit following a hidden unit multiplies its range by that unit's range, so the hidden
    // amount shows in it, and its digits become the length of the new range. A chain of hidden
    // units keeps compounding. With entry 13 set, folding stops after the first shown unit.
    for (int i = 0; i < timerUnits.size(); ++i) {
        if (i > 0 && !timerUnits.at(i - 1).shown) {
            LEDTimerUnit &unit = timerUnits[i];
            unit.range *= timerUnits.at(i - 1).range;
            unit.digits = QString::number(unit.range).size();
        }
        if (stopAtShown && timerUnits.at(i).shown)
            break;
    }
    for (LEDTimerUnit &unit : timerUnits) {
        if (unit.shown) {
            // Only the first shown unit takes its digits from entry 11 plus one.
            unit.digits = entries.at(11).toInt() + 1;
            break;
        }
    }
    // When entry 8 is not "0", the start is entry 9 in minutes plus entry 10 in seconds. For "2"
    // and "5" that is 125000 ms, so seconds show 5 and minutes 2.
    const qint64 start = entries.at(8) == QLatin1String("0")
                             ? 0
                             : (60 * qint64(entries.at(9).toInt()) + entries.at(10).toInt()) * 1000;
    for (LEDTimerUnit &unit : timerUnits) {
        if (!unit.shown || unit.unitMs <= 0 || unit.range <= 0)
            continue;
        const qint64 count = (start / unit.unitMs) % unit.range;
        const int digits = std::max(0, unit.digits);
        // right(digits) cuts leading digits that overflow the width.
        unit.text = QString::number(count).rightJustified(digits, QLatin1Char('0')).right(digits);
    }
}

QDateTime LEDImageDrawer::clockTime(int timeDifference) const
{
    const QDateTime local = KAVClock::now().toLocalTime();
    // A zero difference returns local time without asking the resource.
    if (timeDifference == 0)
        return local;
    int hours = 0;
    int minutes = 0;
    m_resource->timeZoneOffset(timeDifference, &hours, &minutes);
    // When the hours are negative the minutes follow their sign, so -5 and 30 give -330 minutes.
    if (hours < 0)
        minutes = -std::abs(minutes);
    // The local wall time is relabelled as UTC and the local offset is subtracted to get true UTC.
    // Then the target offset is added, so the wall time read off is the target zone's. For
    // example, 14:00 at +8 becomes 06:00, and a +5:30 target gives 11:30.
    const QDateTime utc =
        QDateTime(local.date(), local.time(), Qt::UTC).addSecs(-KAVClock::utcOffsetAt(local));
    return utc.addSecs(qint64(60 * hours + minutes) * 60);
}

QSize LEDImageDrawer::calculateLayout(KAVInfo *item, int width, int height, int margin)
{
    // The margin comes off both sides and may leave negative areas. Every returned size takes the
    // max with a content size of at least 0.
    const int areaW = width - 2 * margin;
    const int areaH = height - 2 * margin;
    m_contentWidth = 0;
    m_contentHeight = 0;
    if (!item)
        return QSize(0, 0);
    const int type = item->type();

    // For a dial only the date and week lines are measured, from today's local date without the
    // item's time difference.
    if (type == KAVInfo::Dial) {
        dialDateSize = QSize();
        dialWeekSize = QSize();
        dialDateText.clear();
        dialWeekText.clear();
        const QDate today = KAVClock::now().toLocalTime().date();
        const int dateStyle = item->dialDateStyle();
        // Style 0 or an out-of-range style leaves dialDateSize an invalid QSize and the text
        // empty.
        if (dateStyle > 0 && dateStyle < dialDatePatterns().size()) {
            dialDateText = QLocale::c().toString(today, dialDatePatterns().at(dateStyle));
            const QFontMetrics metrics(clockFont(item->dialDateFontFamily(), item->dialDateFontSize()));
            dialDateSize = QSize(metrics.horizontalAdvance(dialDateText), metrics.height());
        }
        const int weekStyle = item->dialWeekStyle();
        if (weekStyle == 1 || weekStyle == 2) {
            dialWeekText = weekName(today, weekStyle - 1);
            const QFontMetrics metrics(clockFont(item->dialWeekFontFamily(), item->dialWeekFontSize()));
            dialWeekSize = QSize(metrics.horizontalAdvance(dialWeekText), metrics.height());
        }
        // The height is twice the two lines, so they fit in the lower half below the dial's
        // centre.
        m_contentHeight = 2 * (std::max(0, dialWeekSize.height()) + std::max(0, dialDateSize.height()));
        m_contentWidth = std::max({0, dialDateSize.width(), dialWeekSize.width()});
        return QSize(std::max(areaW, m_contentWidth), std::max(areaH, m_contentHeight));
    }

    // Every non-dial type starts from empty parallel lists and a font built from the item.
    m_frameCount = 0;
    textFont = clockFont(item->fontFamily(), item->fontSize());
    const QFontMetrics metrics(textFont);
    const int lineHeight = metrics.height();
    const QDateTime now = clockTime(item->timeDifference());
    layoutTexts.clear();
    layoutRects.clear();
    layoutColours.clear();

    switch (type) {
    case KAVInfo::Date: {
        // add appends to all three lists at once, keeping them parallel. Its rectangle starts at
        // the origin and is placed below.
        auto add = [&](const QString &text, int w, const QString &colour) {
            layoutTexts.append(text);
            layoutRects.append(QRect(0, 0, w, lineHeight));
            layoutColours.append(colour);
        };
        if (!item->content().isEmpty())
            add(item->content(), metrics.horizontalAdvance(item->content()), item->color());
        if (item->showDate()) {
            add(QLocale::c().toString(now.date(), item->formatDate()),
                charAdvanceSum(metrics, item->formatDate()), item->dateColor());
        }
        if (item->showWeek()) {
            const QString name = weekName(now.date(), item->formatWeek());
            if (!name.isEmpty())
                add(name, charAdvanceSum(metrics, name), item->weekColor());
        }
        if (item->showTime()) {
            add(QLocale::c().toString(now.time(), item->formatTime()),
                charAdvanceSum(metrics, item->formatTime()), item->timeColor());
        }
        const int n = layoutRects.size();
        int W = 0;
        int H = 0;
        if (item->dateMultiLine()) {
            for (const QRect &r : qAsConst(layoutRects))
                m_contentWidth = std::max(m_contentWidth, r.width());
            m_contentHeight = n * lineHeight;
            W = std::max(m_contentWidth, areaW);
            H = std::max(m_contentHeight, areaH);
            const int gap = (H - m_contentHeight) / (n + 1);
            int y = gap;
            for (QRect &r : layoutRects) {
                r.moveTo((W - r.width()) / 2, y);
                y += r.height() + gap;
            }
        } else {
            // On one line the pieces are joined by one space width each and centred as a group.
            m_contentHeight = lineHeight;
            H = std::max(lineHeight, areaH);
            const int space = metrics.horizontalAdvance(QLatin1Char(' '));
            for (const QRect &r : qAsConst(layoutRects))
                m_contentWidth += r.width();
            if (n > 1)
                m_contentWidth += (n - 1) * space;
            W = std::max(m_contentWidth, areaW);
            int x = (W - m_contentWidth) / 2;
            for (QRect &r : layoutRects) {
                r.moveTo(x, (H - r.height()) / 2);
                x += r.width() + space;
            }
        }
        return QSize(W, H);
    }
    case KAVInfo::Timer: {
        timerDigits.clear();
        QRect caption;
        const bool hasCaption = !item->content().isEmpty();
        if (hasCaption) {
            layoutTexts.append(item->content());
            caption = QRect(0, 0, metrics.horizontalAdvance(item->content()), lineHeight);
            layoutColours.append(item->color());
        }
        // This colour is for the count, so the colours list has one entry per text whether or not
        // there is a caption.
        layoutColours.append(item->color());

        // A target that does not read as a date-time counts as now: every unit shows 0.
        QDateTime target = QDateTime::fromString(
            item->timerTargetDate() + QLatin1Char(' ') + item->timerTargetTime(),
            QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const QDateTime local = KAVClock::now().toLocalTime();
        // s is seconds from now until the target, positive while the target lies ahead.
        const qint64 s = target.isValid() ? local.secsTo(target) : 0;
        qint64 r = 0;
        int w = 0;
        const int timerType = item->timerType();
        // A future target shows the time remaining, except timerType 0, which shows 0. A past
        // target shows the time elapsed, except timerType 1. Only elapsed time uses the first-unit
        // hold width.
        if (s > 0)
            r = timerType == 0 ? 0 : s;
        else if (s < 0 && timerType != 1) {
            r = -s;
            w = item->timerFirstUnitHold();
        }

        const QString units = item->timerShowUnit();
        // Unit i shows only if character i of timerShowUnit is '1'; a shorter string hides the
        // rest.
        auto shown = [&](int i) { return units.size() > i && units.at(i) == QLatin1Char('1'); };
        const QStringList captions = item->timerUnitCaption().split(QLatin1Char('-'), Qt::KeepEmptyParts);
        const bool accumulate = item->timerAccmulation();
        bool done = false;
        QString count;
        // The hold width w goes to the first unit drawn; each later unit gets its default.
        auto firstWidth = [&](int otherwise) {
            if (w > 0 && !done) {
                done = true;
                return w;
            }
            return otherwise;
        };
        if (shown(0)) {
            const qint64 d = r / 86400;
            r -= 86400 * d;
            QString text;
            if (w > 0) {
                text = padded(d, w);
                done = true;
            } else {
                text = QString::number(d);
            }
            // timerDigits holds the unit texts without captions, joined by '|'; a trailing '|' is
            // chopped.
            timerDigits = text + QLatin1Char('|');
            count = text + captions.value(0);
        }
        if (shown(1)) {
            qint64 h = r / 3600;
            // Hours wrap at 24 unless accumulating, in which case hours carry all the time the
            // units above leave.
            if (!accumulate)
                h %= 24;
            r -= 3600 * h;
            const QString text = padded(h, firstWidth(2));
            count += text + captions.value(1);
            timerDigits += text + QLatin1Char('|');
        }
        if (shown(2)) {
            qint64 m = r / 60;
            if (!accumulate)
                m %= 60;
            r -= 60 * m;
            // Minutes are 2 digits wide, or 4 when accumulating with hours hidden.
            const QString text = padded(m, firstWidth(shown(1) || !accumulate ? 2 : 4));
            count += text + captions.value(2);
            timerDigits += text + QLatin1Char('|');
        }
        if (shown(3)) {
            qint64 v = r;
            if (!accumulate)
                v %= 60;
            // Seconds are 2 digits wide. When accumulating with minutes hidden they are 4 if hours
            // show and 5 otherwise.
            const QString text =
                padded(v, firstWidth(shown(2) || !accumulate ? 2 : (shown(1) ? 4 : 5)));
            count += text + captions.value(3);
            timerDigits += text;
        }
        if (timerDigits.endsWith(QLatin1Char('|')))
            timerDigits.chop(1);
        layoutTexts.append(count);
        // The count is as wide as the slots the controller shows it in, so that no glyph
        // runs past its rectangle or the area.
        QRect value(0, 0, timerCountWidth(metrics, count), lineHeight);

        // With no caption the rectangle is a null QRect, so both of these are 0.
        const int wC = caption.width();
        const int hC = caption.height();
        int W = 0;
        int H = 0;
        if (item->timerMultiLine()) {
            m_contentWidth = std::max(value.width(), wC);
            m_contentHeight = value.height() + hC;
            W = std::max(m_contentWidth, areaW);
            H = std::max(m_contentHeight, areaH);
            // With a caption the leftover height is split into three gaps, with the caption below
            // the top gap and the count above the bottom gap. Without one it is split in two,
            // which centres the count.
            const int gap = (H - hC - value.height()) / (hC != 0 ? 3 : 2);
            if (hasCaption) {
                caption.moveTop(gap);
                value.moveTop(H - gap - value.height());
            } else {
                value.moveTop(gap);
            }
            // xAlign 0 is left, 1 is centred, and anything else is right.
            const int align = item->xAlign();
            auto left = [&](int pieceWidth) {
                return align == 0 ? 0 : align == 1 ? (W - pieceWidth) / 2 : W - pieceWidth;
            };
            caption.moveLeft(left(caption.width()));
            value.moveLeft(left(value.width()));
        } else {
            m_contentHeight = lineHeight;
            H = std::max(lineHeight, areaH);
            // On one line the caption starts at x = 0 with the count right after it, both centred
            // vertically and not shifted horizontally.
            const int y = (H - value.height()) / 2;
            m_contentWidth = value.width() + wC;
            W = std::max(m_contentWidth, areaW);
            caption.moveTo(0, y);
            value.moveTo(wC, y);
        }
        // The caption's rectangle goes with its text, so that the lists stay parallel.
        if (hasCaption)
            layoutRects.append(caption);
        layoutRects.append(value);
        return QSize(W, H);
    }
    case KAVInfo::Lunar: {
        // The width comes from a fixed four-character sample. Two rectangles, each half that
        // width, meet at W / 2 and are centred together.
        m_contentWidth = metrics.horizontalAdvance(QStringLiteral("正月初一"));
        m_contentHeight = lineHeight;
        const int W = std::max(m_contentWidth, areaW);
        const int H = std::max(m_contentHeight, areaH);
        layoutTexts = lunarDate(now.date().year(), now.date().month(), now.date().day());
        layoutColours << item->color() << item->color();
        const int y = (H - m_contentHeight) / 2;
        layoutRects.append(QRect((W - m_contentWidth) / 2, y, m_contentWidth / 2, m_contentHeight));
        layoutRects.append(QRect(W / 2, y, m_contentWidth / 2, m_contentHeight));
        return QSize(W, H);
    }
    case KAVInfo::Sensor:
        // Sensor layout is done by sensorLayout with the same area and metrics.
        return sensorLayout(item, areaW, areaH, metrics);
    default:
        // Other types get a zero size with their lists already cleared.
        return QSize(0, 0);
    }
}
