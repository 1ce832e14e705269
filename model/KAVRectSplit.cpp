/*
 * Checks a split description field by field and turns it into rectangles filed by area type. parse
 * reads width, height, lace, items and variant, and cuts at most one clock-like area off as a
 * full-height strip: at the left for an even variant, at the right for an odd one. With such a
 * strip the variant is halved to pick the layout of the other areas. The layout helpers divide
 * what is left among two, three or four areas, and cellCount gives the number of variants for each
 * area count.
 */
#include "model/KAVRectSplit.h"

#include <QStringList>
#include <QVector>

#include <climits>

namespace {

struct SplitItem
{
    int type = 0;
    bool clock = false;
    qint64 width = 0; // needed width of a clock-like area
};

bool isClockType(int type)
{
    return type == 2 || type == 3 || type == 5 || type == 8 || type == 11;
}

// Plain decimal digits only: a sign cannot occur inside a "-"-joined text anyway, and
// anything else means the description was not built by us.
bool readNumber(const QString &text, qint64 *value)
{
    // Ten digits at most keep toLongLong from overflowing; the INT_MAX test then refuses ten-digit
    // values such as 2147483648.
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    *value = text.toLongLong();
    return *value <= INT_MAX;
}

bool readItem(const QString &text, SplitItem *item)
{
    // parts.at(0) always exists, because split returns at least one part even for empty text; for
    // a clock-like type the width is the second part, and parts after it are not read.
    const QStringList parts = text.split(QLatin1Char('.'));
    qint64 type = 0;
    // Types are written in their plain decimal form; "02" or "12" is no area type.
    if (!readNumber(parts.at(0), &type) || type >= KAVRectSplit::TypeCount
        || QString::number(type) != parts.at(0))
        return false;
    item->type = int(type);
    item->clock = isClockType(item->type);
    if (item->clock && (parts.size() < 2 || !readNumber(parts.at(1), &item->width)))
        return false;
    return true;
}

bool readItems(const QString &text, QVector<SplitItem> *items)
{
    // An empty item text splits into one empty part, which readNumber refuses, so a list of no
    // areas never reads.
    const QStringList parts = text.split(QLatin1Char(','));
    items->clear();
    for (const QString &part : parts) {
        SplitItem item;
        if (!readItem(part, &item))
            return false;
        items->append(item);
    }
    return true;
}

// Sizes are at most INT_MAX, so products like 3h stay in 64 bits and every edge that
// results lies inside the screen.
QRect rect(qint64 x, qint64 y, qint64 w, qint64 h)
{
    return QRect(int(x), int(y), int(w), int(h));
}

// The layouts of two, three and four areas inside (L, T, w, h); empty when the
// layout number k is not one of them.
QVector<QRect> layoutTwo(qint64 L, qint64 T, qint64 w, qint64 h, qint64 k)
{
    // Variant 0 puts the two areas side by side and variant 1 stacks them, both by halves, so an
    // odd size drops a column or row: w = 101 gives 50 and 50.
    if (k == 0)
        return {rect(L, T, w / 2, h), rect(L + w / 2, T, w / 2, h)};
    if (k == 1)
        return {rect(L, T, w, h / 2), rect(L, T + h / 2, w, h / 2)};
    // Upper share of the height for k = 2..5.
    static const int shares[4][2] = {{2, 3}, {1, 3}, {3, 4}, {1, 4}};
    if (k < 2 || k > 5)
        return {};
    // Multiplying before dividing keeps the share exact to a pixel: h = 90 and k = 2 give a = 60
    // on top, and the lower area takes the remaining 30.
    const qint64 a = shares[k - 2][0] * h / shares[k - 2][1];
    return {rect(L, T, w, a), rect(L, T + a, w, h - a)};
}

QVector<QRect> layoutThree(qint64 L, qint64 T, qint64 w, qint64 h, qint64 k)
{
    // Variants 0 and 1 are three columns or rows, the last taking the remainder (w = 100 gives 33,
    // 33, 34); variants 2 to 5 set one full-width or full-height area opposite two half-size ones.
    const qint64 a = w / 3, b = h / 3, hw = w / 2, hh = h / 2;
    switch (k) {
    case 0: return {rect(L, T, a, h), rect(L + a, T, a, h), rect(L + 2 * a, T, w - 2 * a, h)};
    case 1: return {rect(L, T, w, b), rect(L, T + b, w, b), rect(L, T + 2 * b, w, h - 2 * b)};
    case 2: return {rect(L, T, hw, hh), rect(L + hw, T, hw, hh), rect(L, T + hh, w, hh)};
    case 3: return {rect(L, T, w, hh), rect(L, T + hh, hw, hh), rect(L + hw, T + hh, hw, hh)};
    case 4: return {rect(L, T, hw, hh), rect(L, T + hh, hw, hh), rect(L + hw, T, hw, h)};
    case 5: return {rect(L, T, hw, h), rect(L + hw, T, hw, hh), rect(L + hw, T + hh, hw, hh)};
    default: return {};
    }
}

QVector<QRect> layoutFour(qint64 L, qint64 T, qint64 w, qint64 h, qint64 k)
{
    // The last area of a row or column takes the remainder, such as w - 3 * qw, so no pixel is
    // lost: w = 103 in variant 0 gives 25, 25, 25 and 28.
    const qint64 qw = w / 4, qh = h / 4, hw = w / 2, hh = h / 2;
    switch (k) {
    case 0:
        return {rect(L, T, qw, h), rect(L + qw, T, qw, h), rect(L + 2 * qw, T, qw, h),
                rect(L + 3 * qw, T, w - 3 * qw, h)};
    case 1:
        return {rect(L, T, w, qh), rect(L, T + qh, w, qh), rect(L, T + 2 * qh, w, qh),
                rect(L, T + 3 * qh, w, h - 3 * qh)};
    case 2:
        return {rect(L, T, hw, hh), rect(L, T + hh, hw, h - hh), rect(L + hw, T, w - hw, hh),
                rect(L + hw, T + hh, w - hw, h - hh)};
    case 3:
        return {rect(L, T, hw, hh), rect(L, T + hh, hw, h - hh), rect(L + hw, T, qw, h),
                rect(L + hw + qw, T, w - hw - qw, h)};
    case 4:
        return {rect(L, T, qw, h), rect(L + qw, T, hw, hh), rect(L + qw, T + hh, hw, h - hh),
                rect(L + qw + hw, T, w - hw - qw, h)};
    case 5:
        return {rect(L, T, qw, h), rect(L + qw, T, qw, h), rect(L + 2 * qw, T, w - 2 * qw, hh),
                rect(L + 2 * qw, T + hh, w - 2 * qw, h - hh)};
    case 6:
        return {rect(L, T, hw, hh), rect(L + hw, T, w - hw, hh), rect(L, T + hh, w, qh),
                rect(L, T + hh + qh, w, h - hh - qh)};
    case 7:
        return {rect(L, T, w, qh), rect(L, T + qh, hw, hh), rect(L + hw, T + qh, w - hw, hh),
                rect(L, T + qh + hh, w, h - hh - qh)};
    case 8:
        return {rect(L, T, w, qh), rect(L, T + qh, w, qh), rect(L, T + 2 * qh, hw, h - 2 * qh),
                rect(L + hw, T + 2 * qh, w - hw, h - 2 * qh)};
    default:
        return {};
    }
}

} // namespace

KAVRectSplit::KAVRectSplit(QObject *parent)
    : QObject(parent)
{
}

int KAVRectSplit::cellCount(const QString &description)
{
    // Only the fourth field, the item list, is read; the fields before it only have to be present.
    const QStringList fields = description.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    QVector<SplitItem> items;
    if (fields.size() != 4 || !readItems(fields.at(3), &items))
        return 0;
    bool clock = false;
    for (const SplitItem &item : items)
        clock = clock || item.clock;
    // Variants by area count, without and with a clock-like area.
    static const int counts[4][2] = {{1, 2}, {6, 2}, {6, 4}, {9, 12}};
    if (items.isEmpty() || items.size() > 4)
        return 0;
    // With a clock the strip may sit at either edge: one area gives 2, two give 2, three give 2 ×
    // 2 (the others then use two-area layouts 0 and 1), four give 2 × 6.
    return counts[items.size() - 1][clock ? 1 : 0];
}

bool KAVRectSplit::parse(const QString &description)
{
    const QStringList fields = description.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (fields.size() != 7)
        return false;
    // Cleared before any check, so every refusal after the field count leaves all lists empty.
    for (QList<QRect> &list : m_rects)
        list.clear();

    // The preview feeds whatever id it is asked for, so everything is checked before a
    // single rectangle is filed.
    qint64 width = 0, height = 0, lace = 0, variant = 0;
    QVector<SplitItem> items;
    if (!readNumber(fields.at(1), &width) || !readNumber(fields.at(2), &height)
        || !readNumber(fields.at(3), &lace) || !readNumber(fields.at(5), &variant)
        || !readItems(fields.at(4), &items))
        return false;

    int clockIndex = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (!items.at(i).clock)
            continue;
        if (clockIndex >= 0)
            return false;
        clockIndex = i;
    }

    const qint64 innerW = width - 2 * lace;
    const qint64 innerH = height - 2 * lace;
    if (innerW <= 0 || innerH <= 0)
        return false;

    std::array<QList<QRect>, TypeCount> lists;
    qint64 L = lace, T = lace, w = innerW, h = innerH;
    qint64 k = variant;
    if (clockIndex >= 0) {
        // Taken out so that the remaining items line up with the layout's parts by index.
        const SplitItem clock = items.takeAt(clockIndex);
        if (clock.width > innerW)
            return false;
        // E.g. inner width 124, clock width 40 and variant 3: the strip starts at lace + 84, and
        // the other areas share 84 columns from the lace with layout 1.
        if (variant % 2 == 0) {
            lists[clock.type].append(rect(lace, lace, clock.width, innerH));
            L = lace + clock.width;
        } else {
            lists[clock.type].append(rect(lace + innerW - clock.width, lace, clock.width, innerH));
        }
        w = innerW - clock.width;
        k = variant / 2;
    }

    QVector<QRect> parts;
    switch (items.size()) {
    case 0:
        break;
    case 1:
        parts = {rect(L, T, w, h)};
        break;
    case 2:
        parts = layoutTwo(L, T, w, h, k);
        break;
    case 3:
        parts = layoutThree(L, T, w, h, k);
        break;
    case 4:
        // With a clock, four remaining items mean five areas in all, for which there is no layout;
        // parts stays empty and the count check refuses them.
        if (clockIndex < 0)
            parts = layoutFour(L, T, w, h, k);
        break;
    default:
        break;
    }
    // A layout number the area count does not have would leave areas without a place.
    if (parts.size() != items.size())
        return false;
    // Areas of one type are appended in item order, which is the order in which takeRect hands
    // them out.
    for (int i = 0; i < items.size(); ++i)
        lists[items.at(i).type].append(parts.at(i));
    m_rects = lists;
    return true;
}

QList<QRect> KAVRectSplit::rects(int type) const
{
    if (type < 0 || type >= TypeCount)
        return {};
    return m_rects[type];
}

bool KAVRectSplit::takeRect(int type, QRect *rect)
{
    // Each call removes what it returns, so the next area of the same type gets the next
    // rectangle.
    if (type < 0 || type >= TypeCount || m_rects[type].isEmpty())
        return false;
    *rect = m_rects[type].takeFirst();
    return true;
}
