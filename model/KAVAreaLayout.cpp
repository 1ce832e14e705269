/*
 * Places and sizes the areas of a program on a screen. It adds new areas in a free place, fits
 * clock-like areas to the content an injected measuring callback reports, and lays areas out from
 * a text table of templates. It also moves areas back inside the border after a screen size change
 * or a rotation, and builds split variants through KAVRectSplit. Every border width comes from the
 * laceHeight callback through laceOf, and a missing callback counts as no border. The natural
 * widths of date, timer and lunar areas are computed lazily: measureNaturalSizesOnNeed only
 * records a language, and the next naturalWidth or setNaturalWidth settles it. Both quarter turns
 * and the undoing of a turn go through finishTurn, which swaps the stored size and refits every
 * area.
 */
#include "model/KAVAreaLayout.h"

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVRectSplit.h"
#include "model/KAVScreen.h"
#include "model/KAVSensorPara.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// ---- the template table ---------------------------------------------------------------
//
// One row per area of a template: its type and left, top, width and height relative to
// the inner screen. Coordinates are sums of terms: a number, a size or "(size/n)"
// (divided, truncating) with an optional factor in front. Sizes: W and H of the inner
// screen, Dw and Dh of a date area's content, and the caption (a) and dial (b) widths of
// templates 9 and 11: W - H and H on a wide screen, both W/2 otherwise.
struct TemplateRow
{
    // Template index the row belongs to; templateCells picks every row whose layout equals the
    // requested index.
    int layout;
    // Area type the cell is for; applyTemplate matches it against each area's effective type.
    int type;
    // Expressions read by evaluate with the Sizes of the inner screen.
    const char *x, *y, *w, *h;
};

// Rows of one template are handed out in table order, so the first area of a type gets the first
// matching row. The last row of a split absorbs the truncation remainder: with H = 100, template 1
// gives heights 2(H/3) = 66 and H-2(H/3) = 34, which sum to H.
const TemplateRow kTemplates[] = {
    {0, 0, "0", "0", "W", "H"},
    {1, 0, "0", "0", "W", "2(H/3)"},
    {1, 0, "0", "2(H/3)", "W", "H-2(H/3)"},
    {2, 0, "0", "0", "W", "(H/2)"},
    {2, 0, "0", "(H/2)", "W", "(H/2)"},
    {3, 0, "0", "0", "(W/2)", "H"},
    {3, 0, "(W/2)", "0", "(W/2)", "H"},
    {4, 0, "0", "0", "(W/3)", "H"},
    {4, 0, "(W/3)", "0", "(W/3)", "H"},
    {4, 0, "2(W/3)", "0", "W-2(W/3)", "H"},
    {5, 0, "0", "0", "W", "(H/3)"},
    {5, 0, "0", "(H/3)", "W", "(H/3)"},
    {5, 0, "0", "2(H/3)", "W", "H-2(H/3)"},
    {6, 0, "0", "0", "W", "(H/4)"},
    {6, 0, "0", "(H/4)", "W", "(H/4)"},
    {6, 0, "0", "2(H/4)", "W", "(H/4)"},
    {6, 0, "0", "3(H/4)", "W", "H-3(H/4)"},
    {7, 0, "0", "0", "(W/4)", "H"},
    {7, 0, "(W/4)", "0", "(W/4)", "H"},
    {7, 0, "2(W/4)", "0", "(W/4)", "H"},
    {7, 0, "3(W/4)", "0", "W-3(W/4)", "H"},
    {8, 0, "0", "0", "(W/2)", "(H/2)"},
    {8, 0, "(W/2)", "0", "(W/2)", "(H/2)"},
    {8, 0, "0", "(H/2)", "(W/2)", "(H/2)"},
    {8, 0, "(W/2)", "(H/2)", "(W/2)", "(H/2)"},
    {9, 0, "0", "0", "a", "H"},
    {9, 2, "a", "0", "b", "H"},
    {10, 0, "0", "0", "W-Dw", "H"},
    {10, 3, "W-Dw", "0", "Dw", "H"},
    {11, 2, "0", "0", "b", "H"},
    {11, 0, "b", "0", "a", "H"},
    {12, 3, "0", "0", "Dw", "H"},
    {12, 0, "Dw", "0", "W-Dw", "H"},
    {13, 1, "0", "0", "W", "H"},
};

// Area types a template arranges, in the order they are handed out.
const int kTemplateTypes[] = {0, 1, 2, 3};

// Values of the size letters an expression may use; W and H are the inner screen, without the
// border.
struct Sizes
{
    int W, H, Dw, Dh, a, b;
};

// Reads one size name at p and advances p past it. "D" is always followed by one more character:
// 'w' gives Dw and any other character gives Dh.
int readSize(const char *&p, const Sizes &s)
{
    if (p[0] == 'D') {
        const char c = p[1];
        p += 2;
        return c == 'w' ? s.Dw : s.Dh;
    }
    // An unknown letter still advances p by one and yields 0, so evaluation moves on after the
    // assertion.
    switch (*p++) {
    case 'W': return s.W;
    case 'H': return s.H;
    case 'a': return s.a;
    case 'b': return s.b;
    default: Q_ASSERT(false); return 0;
    }
}

// Reads a run of decimal digits and advances p past it; with no digit it returns 0 and clears
// found.
int readNumber(const char *&p, bool *found)
{
    int n = 0;
    *found = false;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p++ - '0');
        *found = true;
    }
    return n;
}

// Sums signed terms of the form [factor](size/divisor), [factor]size or a bare number. For
// "H-2(H/3)" with H = 100, the first term is H = 100, the '-' makes the next term negative, and 2
// times (100/3 = 33) gives 66, so the result is 34.
int evaluate(const char *text, const Sizes &s)
{
    int total = 0;
    int sign = 1;
    const char *p = text;
    while (*p) {
        if (*p == '+' || *p == '-') {
            // A sign applies only to the next term; it is reset to 1 after every term.
            sign = *p++ == '-' ? -1 : 1;
            continue;
        }
        bool hasFactor = false;
        const int factor = readNumber(p, &hasFactor);
        int value = 1;
        // A bracket divides with integer truncation before the factor multiplies, so 2(W/3)
        // differs from (2W/3) whenever W is not a multiple of 3.
        if (*p == '(') {
            ++p;
            const int size = readSize(p, s);
            Q_ASSERT(*p == '/');
            ++p;
            bool ok = false;
            const int divisor = readNumber(p, &ok);
            Q_ASSERT(ok && divisor > 0 && *p == ')');
            ++p;
            value = size / divisor;
        } else if (*p && *p != '+' && *p != '-') {
            value = readSize(p, s);
        } else {
            value = 1;
            Q_ASSERT(hasFactor);
        }
        total += sign * (hasFactor ? factor : 1) * value;
        sign = 1;
    }
    return total;
}

// ---- small helpers ----------------------------------------------------------------------

bool isSensorLike(int type)
{
    return type == KAVInfo::Sensor || type == KAVInfo::OldSensor;
}

// Keeps the top left corner and replaces only the size.
QRect withSize(const QRect &r, int w, int h)
{
    return QRect(r.left(), r.top(), w, h);
}

// Left (or top) of an area of size along an axis so that it ends at the border's inner
// edge, but not before the border while it fits.
int intoRange(int pos, int size, int screenSize, int lace)
{
    // Example with screenSize 100, lace 2, size 30 and pos 80: 80 + 30 exceeds 98, so pos becomes
    // 68.
    if (pos + size > screenSize - lace)
        pos = screenSize - lace - size;
    // An area larger than the inner range keeps the position that makes it end at the inner edge,
    // even if it then starts before the border: size 120 in the same screen gives pos -22.
    if (size <= screenSize - 2 * lace)
        pos = std::max(pos, lace);
    return pos;
}

} // namespace

// The services hold callbacks that may be empty; every use below checks them first.
KAVAreaLayout::KAVAreaLayout(Services services) : m_services(std::move(services)) {}

// ---- types and plain rectangles ------------------------------------------------------------

bool KAVAreaLayout::isClockLike(int type)
{
    // OldSensor counts as clock-like here as well, through isSensorLike.
    return type == KAVInfo::Dial || type == KAVInfo::Date || type == KAVInfo::Timer
           || type == KAVInfo::Lunar || isSensorLike(type);
}

// A null area gives -1. An area of type -1 takes the current area type from the service when one
// is set; otherwise it stays -1. OldSensor is reported as Sensor, so callers compare against a
// single value.
int KAVAreaLayout::effectiveType(const KAVRect *rect) const
{
    if (!rect)
        return -1;
    int type = rect->type();
    if (type == -1 && m_services.currentAreaType)
        type = m_services.currentAreaType();
    return type == KAVInfo::OldSensor ? int(KAVInfo::Sensor) : type;
}

bool KAVAreaLayout::isClockLike(const KAVRect *rect) const
{
    return isClockLike(effectiveType(rect));
}

// Example: a 128 x 64 screen with border 2 gives the rectangle at (2, 2) of size 124 x 60.
QRect KAVAreaLayout::innerRect(QSize screen, int lace)
{
    return QRect(lace, lace, screen.width() - 2 * lace, screen.height() - 2 * lace);
}

// The first area of a program spans the full width. A later one is a square of the screen height,
// or 80 wide for a date area, never wider than the screen. For 128 x 32 with border 1, a non-date
// area gets 30 x 30 and a date area 78 x 30; both sides stay at least 1.
QRect KAVAreaLayout::newAreaRect(QSize screen, int lace, bool first, int type)
{
    int side = screen.width();
    if (!first)
        side = std::min(type == KAVInfo::Date ? 80 : screen.height(), screen.width());
    return QRect(lace, lace, std::max(1, side - 2 * lace),
                 std::max(1, screen.height() - 2 * lace));
}

// Keeps the top and the size and moves the area so that it ends at the border's inner edge.
QRect KAVAreaLayout::atRightEdge(QRect rect, int screenWidth, int lace)
{
    rect.moveLeft(screenWidth - lace - rect.width());
    return rect;
}

// Returns the first place of the area's size that lies inside the border and overlaps no existing
// area, else the area moved to the right edge at its own top. With no areas at all the fallback is
// returned at once.
QRect KAVAreaLayout::freePlace(const KAVProgram *program, QRect rect, QSize screen, int lace)
{
    const QRect fallback = atRightEdge(rect, screen.width(), lace);
    QVector<QRect> taken;
    if (program) {
        for (const KAVRect *r : program->rects)
            if (r)
                taken << r->geometry;
    }
    if (taken.isEmpty())
        return fallback;
    const QRect inner = innerRect(screen, lace);
    const int w = rect.width(), h = rect.height();
    // a free place can be pushed right and up until it meets the border or an area
    QVector<int> xs{inner.right() + 1 - w};
    QVector<int> ys{inner.top()};
    for (const QRect &t : taken) {
        xs << t.left() - w << t.right() + 1;
        ys << t.bottom() + 1 << t.top();
    }
    // Lefts are tried from the right and tops from the top, so the place returned is the highest
    // free one and, within that row, the rightmost.
    std::sort(xs.begin(), xs.end(), std::greater<int>());
    std::sort(ys.begin(), ys.end());
    for (int y : ys) {
        for (int x : xs) {
            const QRect place(x, y, w, h);
            if (!inner.contains(place))
                continue;
            if (std::none_of(taken.cbegin(), taken.cend(), [&place](const QRect &t) { return t.intersects(place); }))
                return place;
        }
    }
    return fallback;
}

// Like intoRange, except the border always wins: an area too large for the inner range starts at
// lace and overruns on the far side.
int KAVAreaLayout::movedOnAxis(int value, int size, int screenSize, int lace)
{
    if (value + size > screenSize - lace)
        value = screenSize - lace - size;
    return std::max(value, lace);
}

// Gives a size along one axis. A non-positive value becomes kDefaultSide and is raised to minimum,
// then cut at the border's inner edge, which may take it back below minimum; the result is never
// below 1.
int KAVAreaLayout::resizedOnAxis(int value, int pos, int screenSize, int lace, int minimum)
{
    // A zero or negative size would leave an area nobody can see or grab.
    if (value <= 0)
        value = kDefaultSide;
    value = std::max(value, minimum);
    if (pos + value > screenSize - lace)
        value = screenSize - lace - pos;
    return std::max(value, 1);
}

// Turns a dropped or typed rectangle into one inside the border. The position is first raised to
// the border, and a size of zero or less becomes kDefaultSide before the size is cut at the far
// border. Only a valid minimum is then enforced, by moving the area back.
QRect KAVAreaLayout::placed(const QRect &wanted, QSize screen, int lace, QSize minimum)
{
    const int sw = screen.width(), sh = screen.height();
    int x = std::max(wanted.left(), lace);
    int y = std::max(wanted.top(), lace);
    // Dropped on (or past) the border's inner edge: keep a grabbable area there.
    if (x >= sw - lace)
        x = std::max(lace, sw - kDefaultSide - lace);
    if (y >= sh - lace)
        y = std::max(lace, sh - kDefaultSide - lace);
    int w = wanted.width() > 0 ? wanted.width() : kDefaultSide;
    int h = wanted.height() > 0 ? wanted.height() : kDefaultSide;
    if (x + w > sw - lace)
        w = sw - lace - x;
    if (y + h > sh - lace)
        h = sh - lace - y;
    if (minimum.isValid()) {
        // A clock-like area keeps its minimum; it moves back rather than leave the screen.
        w = std::max(w, minimum.width());
        h = std::max(h, minimum.height());
        x = intoRange(x, w, sw, lace);
        y = intoRange(y, h, sh, lace);
    }
    return QRect(x, y, std::max(w, 1), std::max(h, 1));
}

// Moves the area back only when it overruns the right or bottom inner edge; a position before the
// border is not raised, and the size never changes.
QRect KAVAreaLayout::clamped(QRect rect, QSize screen, int lace)
{
    if (rect.left() + rect.width() > screen.width() - lace)
        rect.moveLeft(screen.width() - lace - rect.width());
    if (rect.top() + rect.height() > screen.height() - lace)
        rect.moveTop(screen.height() - lace - rect.height());
    return rect;
}

// Grows or moves the area in a slot as far as its neighbours and the border allow. Type 0 fills
// the whole free box, 1 to 4 move it to the left, top, bottom or right bound, 5 widens it and 6
// heightens it. A missing area or any other type gives a null QRect.
QRect KAVAreaLayout::expanded(const KAVProgram *program, int slot, int type, QSize screen,
                              int lace)
{
    const KAVRect *current = program ? program->rect(slot) : nullptr;
    if (!current || type < 0 || type > 6)
        return QRect();
    const QRect c = current->geometry;
    int leftBound = lace, topBound = lace;
    int rightBound = screen.width() - lace, bottomBound = screen.height() - lace;
    // Each slot is scanned; empty slots and the area itself are skipped.
    for (int i = 0; i < KAVProgram::kMaxRects; ++i) {
        const KAVRect *other = program->rect(i);
        if (!other || i == slot)
            continue;
        const QRect o = other->geometry;
        // A neighbour that touches the area bounds it too, so that growing never covers it.
        if (o.top() + o.height() >= c.top() && o.top() <= c.top() + c.height()) {
            if (o.left() + o.width() <= c.left())
                leftBound = std::max(leftBound, o.left() + o.width());
            if (o.left() >= c.left() + c.width())
                rightBound = std::min(rightBound, o.left());
        }
        // Likewise, a neighbour whose horizontal range overlaps or touches the area's bounds it
        // vertically.
        if (o.left() + o.width() >= c.left() && o.left() <= c.left() + c.width()) {
            if (o.top() + o.height() <= c.top())
                topBound = std::max(topBound, o.top() + o.height());
            if (o.top() >= c.top() + c.height())
                bottomBound = std::min(bottomBound, o.top());
        }
    }
    QRect r = c;
    switch (type) {
    case 0: r = QRect(leftBound, topBound, rightBound - leftBound, bottomBound - topBound); break;
    case 1: r.moveLeft(leftBound); break;
    case 2: r.moveTop(topBound); break;
    case 3: r.moveTop(bottomBound - c.height()); break;
    case 4: r.moveLeft(rightBound - c.width()); break;
    case 5: r = QRect(leftBound, c.top(), rightBound - leftBound, c.height()); break;
    case 6: r = QRect(c.left(), topBound, c.width(), bottomBound - topBound); break;
    }
    return r;
}

// True only when all four edges lie within the border; an area touching the inner edge is inside.
bool KAVAreaLayout::isInside(const QRect &rect, QSize screen, int lace)
{
    return rect.left() >= lace && rect.top() >= lace
           && rect.left() + rect.width() <= screen.width() - lace
           && rect.top() + rect.height() <= screen.height() - lace;
}

// ---- new areas ------------------------------------------------------------------------------

KAVRect *KAVAreaLayout::addArea(const KAVScreen *screen, KAVProgram *program, int type,
                                int subType, int languageIndex, AddResult *result,
                                const QDate &today, Room *room) const
{
    // The result pointer is optional; every return reports through this lambda.
    const auto outcome = [result](AddResult r) {
        if (result)
            *result = r;
    };
    // A missing screen or program is reported as Full, the same as a program that already holds
    // kMaxRects areas.
    if (!screen || !program || program->rectCount() >= KAVProgram::kMaxRects) {
        outcome(AddResult::Full);
        return nullptr;
    }
    const int lace = laceOf(program->lacePara);
    // The unique_ptr destroys the area on every early return below, so a refused area leaves
    // nothing behind.
    auto area = std::make_unique<KAVRect>(320, 32);
    area->setType(type);
    // Only the program's first area gets the full width.
    area->geometry = newAreaRect(QSize(screen->width(), screen->height()), lace,
                                 program->rectCount() == 0, type);
    if (type != KAVInfo::Picture) {
        auto *item = new KAVInfo(type, languageIndex, area.get());
        area->infos.append(item);
        if (isClockLike(type)) {
            // The date formats are chosen before fitting, with no border, so that fitToContent
            // measures the formats that will be shown.
            if (type == KAVInfo::Date)
                fitDateItemToArea(item, 0, area->geometry.size());
            if (type == KAVInfo::Timer)
                item->setTimerTargetDate(today.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
            if (isSensorLike(type))
                item->setSensorType(subType == -1 ? 3 : subType);
            // fitToContent writes the area's size, minimum and position only when it succeeds.
            bool ok = fitToContent(screen, program, area.get(), item);
            // Days only needs less room: a timer too wide with every unit may still fit.
            if (type == KAVInfo::Timer) {
                item->setTimerShowUnit(QStringLiteral("1000"));
                ok = fitToContent(screen, program, area.get(), item);
            }
            // Reports, through room, the content size measured with the area's own border and the
            // inner screen within the program's border, so the caller can tell how much is
            // missing.
            if (!ok) {
                if (room) {
                    room->needed = measure(item, area->geometry.width(), area->geometry.height(),
                                           laceOf(area->lacePara)).content;
                    room->available = QSize(screen->width() - 2 * lace, screen->height() - 2 * lace);
                }
                outcome(AddResult::TooSmall);
                return nullptr;
            }
        }
        if (type == KAVInfo::Caption)
            item->setContent(QCoreApplication::translate("LEDManager", "PleaseInputMsg"));
    }
    // The free place is searched after fitting, so it uses the final size.
    area->geometry = freePlace(program, area->geometry, QSize(screen->width(), screen->height()), lace);
    // A program that refuses the area is reported as Full, and the unique_ptr deletes the area.
    if (program->addRect(area.get()) < 0) {
        outcome(AddResult::Full);
        return nullptr;
    }
    outcome(AddResult::Added);
    // Releasing stops the unique_ptr from deleting the area now that addRect has accepted it.
    return area.release();
}

// ---- clock-like areas ----------------------------------------------------------------------

int KAVAreaLayout::laceOf(const QString &lace) const
{
    // Without the callback there is no border; a negative height from it counts as 0.
    return m_services.laceHeight ? std::max(0, m_services.laceHeight(lace)) : 0;
}

// needed is the size the area is given and content is its minimum; both include the border. With
// border 2, a content of 40 x 16 gives 44 x 20.
KAVAreaLayout::Layout KAVAreaLayout::measure(KAVInfo *item, int width, int height,
                                             int lace) const
{
    Layout l;
    if (item && m_services.measure) {
        l = m_services.measure(item, width, height, lace);
    } else {
        // Without a drawer an item needs the room it has.
        l.needed = QSize(std::max(width, kDefaultSide), std::max(height, kDefaultSide));
        // Without a measuring callback both sizes are the given room raised to kDefaultSide, and
        // no border is added, because lace is set to 0.
        l.content = l.needed;
        lace = 0;
    }
    // The content is drawn inside the area's border, so the area is that much larger.
    const QSize border(2 * lace, 2 * lace);
    l.needed += border;
    l.content += border;
    return l;
}

bool KAVAreaLayout::isStopwatchBar(const KAVInfo *item) const
{
    // A stopwatch sensor whose seventh class entry is "1".
    return item && item->type() == KAVInfo::Sensor
           && item->sensorType() == KAVSensorPara::Stopwatch
           && item->sensorClassList().value(6) == QLatin1String("1");
}

// Sizes and places a clock-like area for its content. R is the area's own border and P the
// program's; non-empty override strings replace the stored ones. It fails, changing nothing, when
// the inner screen is narrower or lower than the minimum.
bool KAVAreaLayout::fitToContent(const KAVScreen *screen, const KAVProgram *program,
                                 KAVRect *rect, KAVInfo *item, const QString &rectLace,
                                 const QString &programLace) const
{
    if (!screen || !rect || !item)
        return false;
    const int R = laceOf(rectLace.isEmpty() ? rect->lacePara : rectLace);
    const int P = laceOf(programLace.isEmpty() ? (program ? program->lacePara : QString())
                                               : programLace);
    const int sw = screen->width(), sh = screen->height();
    QRect g = rect->geometry;
    const Layout l = measure(item, g.width(), g.height(), R);
    QSize needed = l.needed;
    QSize minimum = l.content;
    const int availW = sw - 2 * P, availH = sh - 2 * P;
    const bool bar = isStopwatchBar(item);
    // For a stopwatch bar the width check uses the area's current width, at least 16, and the
    // stored minimum width becomes 16 regardless of the measured content.
    const int checkW = bar ? std::max(g.width(), 16) : minimum.width();
    if (availW < checkW || availH < minimum.height())
        return false;
    if (bar)
        minimum.setWidth(16);
    // Never wider or higher than the inner screen, and placed inside the border.
    needed = needed.boundedTo(QSize(availW, availH)).expandedTo(QSize(1, 1));
    rect->minSize = minimum;
    g.setSize(needed);
    // intoRange leaves a fitting area where it is, if possible, and only moves it back inside the
    // program's border.
    g.moveLeft(intoRange(g.left(), g.width(), sw, P));
    g.moveTop(intoRange(g.top(), g.height(), sh, P));
    rect->geometry = g;
    return true;
}

// Refreshes the stored minimum of a clock-like area from its first item, measured at its current
// size; areas without items are left alone.
void KAVAreaLayout::updateMinimumSize(KAVRect *rect) const
{
    if (!rect || !isClockLike(rect) || rect->infos.isEmpty())
        return;
    KAVInfo *item = rect->infos.first();
    const Layout l = measure(item, rect->geometry.width(), rect->geometry.height(),
                             laceOf(rect->lacePara));
    rect->minSize = l.content;
    if (isStopwatchBar(item))
        rect->minSize.setWidth(16);
}

// True when every clock-like area's minimum fits inside the border of a screen of the given size;
// other areas and a missing program do not count against it.
bool KAVAreaLayout::clockAreasFit(const KAVProgram *program, QSize screen, int lace) const
{
    if (!program)
        return true;
    for (const KAVRect *r : program->rects) {
        if (r && isClockLike(r)
            && (r->minSize.width() > screen.width() - 2 * lace
                || r->minSize.height() > screen.height() - 2 * lace))
            return false;
    }
    return true;
}

// Chooses which of date, week and time a date item shows and in which formats, so that its lines
// fit an area of the given size.
void KAVAreaLayout::fitDateItemToArea(KAVInfo *item, int lace, QSize size,
                                      const QDateTime &now) const
{
    if (!item || item->type() != KAVInfo::Date)
        return;
    // A font size of 0 would divide by zero; it draws as one pixel high anyway.
    const int fontSize = std::max(1, item->fontSize());
    QFont font(item->fontFamily());
    font.setPixelSize(fontSize);
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);

    // Lines are counted as the layout stacks them: a line is the font's line height, which
    // is more than its pixel size with most fonts (more lines than fit would make the area
    // too high for the screen).
    const int lines = (size.height() - 2 * lace) / std::max(fontSize, metrics.height());
    const int usable = size.width() - 2 * lace;
    bool showDate = lines >= 2;
    const bool showWeek = lines >= 3;

    if (showDate) {
        const QString format = QStringLiteral("yyyy.MM.dd");
        // The date is measured on the given date itself, so its width is that of real text in this
        // font.
        showDate = metrics.horizontalAdvance(now.date().toString(format)) <= usable;
        if (showDate)
            item->setFormatDate(format);
    }
    // Outside Chinese the formats without Chinese characters are tried first and the week
    // is named in English; the Chinese formats stay for a time that nothing else fits.
    const bool chinese = item->languageIndex() == 12 || item->languageIndex() == 13;
    QStringList timeFormats = m_services.timeFormats;
    if (!chinese) {
        // The stable partition moves formats with no Han character to the front and keeps the
        // configured order within each group.
        std::stable_partition(timeFormats.begin(), timeFormats.end(), [](const QString &f) {
            return std::none_of(f.begin(), f.end(),
                                [](QChar c) { return c.script() == QChar::Script_Han; });
        });
    }
    item->setFormatWeek(chinese ? 0 : 1);
    bool showTime = false;
    // The first format, in this order, whose time text fits the width is kept.
    for (const QString &format : qAsConst(timeFormats)) {
        if (metrics.horizontalAdvance(now.time().toString(format)) <= usable) {
            item->setFormatTime(format);
            showTime = true;
            break;
        }
    }
    // When nothing fits, HH:mm is shown anyway so that the area is not left empty.
    if (!showDate && !showWeek && !showTime) {
        showTime = true;
        item->setFormatTime(QStringLiteral("HH:mm"));
    }
    item->setShowDate(showDate);
    item->setShowWeek(showWeek);
    item->setShowTime(showTime);
}

// Restores the item's default parameters and keeps only what makes it the same kind of item: the
// sensor kind and, for a timer, a target of tomorrow with unit "1000".
void KAVAreaLayout::resetClockItem(KAVInfo *item, const QDate &today)
{
    if (!item)
        return;
    const int type = item->type();
    const int kind = item->sensorType();
    item->setDefaultPara(type);
    if (type == KAVInfo::Sensor)
        item->setSensorType(kind);
    if (type == KAVInfo::Timer) {
        item->setTimerTargetDate(today.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
        item->setTimerShowUnit(QStringLiteral("1000"));
    }
}

// Records the language and measures the natural widths at once.
void KAVAreaLayout::measureNaturalSizes(int languageIndex)
{
    m_naturalLanguage = languageIndex;
    settleNaturalSizes();
}

// Only records the language; the widths are measured when naturalWidth or setNaturalWidth next
// needs them.
void KAVAreaLayout::measureNaturalSizesOnNeed(int languageIndex)
{
    m_naturalLanguage = languageIndex;
}

// Being const, it changes members that must be mutable. The pending language is cleared before
// measuring, so one request is measured only once.
void KAVAreaLayout::settleNaturalSizes() const
{
    if (m_naturalLanguage < 0)
        return;
    const int languageIndex = m_naturalLanguage;
    m_naturalLanguage = -1;
    for (int type : {int(KAVInfo::Date), int(KAVInfo::Timer), int(KAVInfo::Lunar)}) {
        KAVInfo item(type, languageIndex);
        // The natural size is the layout of a 1 x 1 area, without a border.
        const int width = m_services.measure ? m_services.measure(&item, 1, 1, 0).needed.width()
                                             : 0;
        switch (type) {
        case KAVInfo::Date: m_naturalDate = width; break;
        case KAVInfo::Timer: m_naturalTimer = width; break;
        // Only three types reach here, so the default case is the lunar one.
        default: m_naturalLunar = width; break;
        }
    }
}

// A pending measurement is settled first, so that it cannot later overwrite the width set here.
void KAVAreaLayout::setNaturalWidth(int type, int width)
{
    settleNaturalSizes();
    switch (type) {
    case KAVInfo::Date: m_naturalDate = width; break;
    case KAVInfo::Timer: m_naturalTimer = width; break;
    case KAVInfo::Lunar: m_naturalLunar = width; break;
    default: break;
    }
}

int KAVAreaLayout::naturalWidth(int type) const
{
    settleNaturalSizes();
    switch (type) {
    case KAVInfo::Date: return m_naturalDate;
    case KAVInfo::Timer: return m_naturalTimer;
    case KAVInfo::Lunar: return m_naturalLunar;
    default: return 0;
    }
}

// ---- templates -----------------------------------------------------------------------------

QVector<KAVAreaLayout::Cell> KAVAreaLayout::templateCells(int index, int width, int height,
                                                         QSize date)
{
    // Templates 10 and 12 fall back to template 0 when the inner screen is smaller than the date
    // content in either direction.
    if (index < 0 || index >= kTemplateCount)
        return {};
    if ((index == 10 || index == 12) && (width < date.width() || height < date.height()))
        index = 0;
    // Example on a wide 128 x 32 inner screen: a = 96 and b = 32, so template 9 puts a caption 96
    // wide at the left and a dial 32 x 32 at the right. A square 64 x 64 gives both a width of 32.
    const bool wide = width > height;
    const Sizes s{width, height, date.width(), date.height(),
                  wide ? width - height : width / 2, wide ? height : width / 2};
    QVector<Cell> cells;
    for (const TemplateRow &row : kTemplates) {
        if (row.layout != index)
            continue;
        cells.append({row.type, QRect(evaluate(row.x, s), evaluate(row.y, s),
                                      evaluate(row.w, s), evaluate(row.h, s))});
    }
    return cells;
}

bool KAVAreaLayout::applyTemplate(const KAVScreen *screen, KAVProgram *program, int index,
                                  int languageIndex, const AreaFactory &newArea,
                                  int *removed) const
{
    // A negative index is taken as template 0 rather than refused, and it is stored as the
    // program's layout index.
    if (!screen || !program || index >= kTemplateCount)
        return false;
    index = std::max(index, 0);
    program->LayoutIndex = index;
    const int A = laceOf(program->lacePara);
    const int W = screen->width() - 2 * A, H = screen->height() - 2 * A;

    QSize date;
    QString dateText;
    // The date content of templates 10 and 12 is measured once on a model item: multi-line, with
    // the week only above 44 pixels of height and the time only above 28. Its parameters are then
    // copied into every date area.
    if (index == 10 || index == 12) {
        KAVInfo item(KAVInfo::Date, languageIndex);
        const bool chinese = languageIndex == 12 || languageIndex == 13;
        // An empty configured format leaves the model item's own default in place.
        const QString dateFormat = m_services.dateFormats.value(chinese ? 0 : 1);
        const QString timeFormat = m_services.timeFormats.value(chinese ? 0 : 2);
        if (!dateFormat.isEmpty())
            item.setFormatDate(dateFormat);
        item.setFormatWeek(chinese ? 0 : 1);
        if (!timeFormat.isEmpty())
            item.setFormatTime(timeFormat);
        item.setDateMultiLine(true);
        item.setShowDate(true);
        item.setShowWeek(H > 44);
        item.setShowTime(H > 28);
        dateText = item.paraString(false);
        // Width 1 lets the measurement report the narrowest width the content needs at the full
        // inner height.
        date = measure(&item, 1, H, 0).content;
    }

    const QVector<Cell> cells = templateCells(index, W, H, date);
    const auto giveDate = [&](KAVRect *r) {
        r->minSize = date;
        if (!r->infos.isEmpty())
            r->infos.first()->setParaString(dateText, false);
    };
    // For each template type, existing areas of that type, in slot order, take the template's
    // rectangles in table order. Surplus areas are deleted and counted, missing ones are made by
    // the factory, and areas of other types are left untouched.
    for (const int type : kTemplateTypes) {
        QVector<QRect> rects;
        for (const Cell &c : cells) {
            if (c.type == type)
                rects.append(c.rect.translated(A, A));
        }
        int next = 0;
        for (int slot = 0; slot < KAVProgram::kMaxRects; ++slot) {
            KAVRect *r = program->rect(slot);
            if (!r || effectiveType(r) != type)
                continue;
            if (next >= rects.size()) {
                program->deleteRect(slot);
                if (removed)
                    ++*removed;
                continue;
            }
            r->geometry = rects.at(next++);
            if (type == KAVInfo::Date)
                giveDate(r);
        }
        // The new areas belong to this program, whichever program is being edited.
        for (; next < rects.size() && newArea; ++next) {
            KAVRect *r = newArea(program, type);
            if (!r)
                break;
            r->geometry = rects.at(next);
            if (type == KAVInfo::Date)
                giveDate(r);
        }
    }
    return true;
}

// ---- after a change of the screen size -------------------------------------------------------

int KAVAreaLayout::relayoutProgram(const KAVScreen *screen, KAVProgram *program, int dx,
                                   int languageIndex, const AreaFactory &newArea) const
{
    // Refits every area after the screen size changed and returns how many areas were deleted.
    // Screens with main view edition 1 simply get their template applied again.
    if (!screen || !program)
        return 0;
    if (screen->mainViewEdition == 1) {
        int removed = 0;
        applyTemplate(screen, program, program->LayoutIndex, languageIndex, newArea, &removed);
        return removed;
    }
    const int A = laceOf(program->lacePara);
    const QSize screenSize(screen->width(), screen->height());
    const QRect inner = innerRect(screenSize, A);
    int removed = 0;
    for (int slot = 0; slot < KAVProgram::kMaxRects; ++slot) {
        KAVRect *r = program->rect(slot);
        if (!r)
            continue;
        QRect g = r->geometry;
        // Only a positive dx shifts areas to the right.
        if (dx > 0)
            g.translate(dx, 0);
        // Areas still inside the border keep their geometry; the others are cut to the inner size
        // and then moved inside it.
        if (!isInside(g, screenSize, A)) {
            g = withSize(g, std::max(1, std::min(g.width(), inner.width())),
                         std::max(1, std::min(g.height(), inner.height())));
            // A clock-like area whose minimum no longer fits is reset to defaults and measured
            // again; if it still does not fit, or has no item, it is deleted.
            if (isClockLike(r)
                && (r->minSize.width() > g.width() || r->minSize.height() > g.height())) {
                KAVInfo *item = r->infos.value(0);
                if (item) {
                    resetClockItem(item);
                    r->minSize = measure(item, g.width(), g.height(), laceOf(r->lacePara)).content;
                }
                if (!item || r->minSize.width() > g.width() || r->minSize.height() > g.height()) {
                    program->deleteRect(slot);
                    ++removed;
                    continue;
                }
            }
            if (g.left() < inner.left())
                g.moveLeft(inner.left());
            if (g.top() < inner.top())
                g.moveTop(inner.top());
            if (g.left() + g.width() > inner.left() + inner.width())
                g.moveLeft(inner.left() + inner.width() - g.width());
            if (g.top() + g.height() > inner.top() + inner.height())
                g.moveTop(inner.top() + inner.height() - g.height());
        }
        r->geometry = g;
    }
    return removed;
}

// Applies relayoutProgram to each program of the screen and adds up the deleted areas.
int KAVAreaLayout::relayoutAllPrograms(const KAVScreen *screen, int dx, int languageIndex,
                                       const AreaFactory &newArea) const
{
    if (!screen)
        return 0;
    int removed = 0;
    for (KAVProgram *p : screen->programs)
        removed += relayoutProgram(screen, p, dx, languageIndex, newArea);
    return removed;
}

// ---- rotation --------------------------------------------------------------------------------
//
// An area turns with the screen: its rectangle is rotated and it goes to the top left
// corner of the rotated rectangle. A clock-like area keeps its size, so turning back
// puts it where it came from, not at the corner of the back-turned rectangle.

bool KAVAreaLayout::canRotate(const KAVScreen *screen, int code) const
{
    // Half turns and no turn always work. For a quarter turn, each date, timer or lunar area needs
    // a natural width no larger than the screen height before the turn, because that height
    // becomes the new width.
    if (!screen || code < 0 || code > 3)
        return false;
    if (code % 2 == 0)
        return true;
    // The height the screen has before it turns: turning always starts from rotation 0.
    const int height = screen->rotate() % 2 ? screen->width() : screen->height();
    for (const KAVProgram *p : screen->programs) {
        for (const KAVRect *r : p->rects) {
            const int type = effectiveType(r);
            if (r && (type == KAVInfo::Date || type == KAVInfo::Timer || type == KAVInfo::Lunar)
                && naturalWidth(type) > height)
                return false;
        }
    }
    return true;
}

// Turns every area back to rotation 0; it undoes rotateScreen for the same code. Example with a
// stored 32 x 128 screen at code 1: a non-clock area at (22, 0) of size 10 x 40 becomes 40 x 10 at
// (0, 128... no, at (0, 32 - 10 - 22) = (0, 0), which is where rotateScreen took it from.
void KAVAreaLayout::unrotateScreen(KAVScreen *screen) const
{
    if (!screen)
        return;
    const int code = screen->rotate();
    if (code < 1 || code > 3)
        return;
    screen->setRotate(0);
    const int W = screen->width(), H = screen->height();
    for (KAVProgram *p : screen->programs) {
        for (KAVRect *r : p->rects) {
            if (!r)
                continue;
            const QRect g = r->geometry;
            const int l = g.left(), t = g.top(), w = g.width(), h = g.height();
            // A half turn reflects the area through the screen centre and keeps its size.
            if (code == 2) {
                r->geometry.moveTo(W - w - l, H - h - t);
                continue;
            }
            // Clock-like areas keep their size; all others swap width and height.
            const QSize size = isClockLike(r) ? g.size() : g.size().transposed();
            if (code == 1)
                r->geometry = QRect(QPoint(t, W - size.height() - l), size);
            else
                r->geometry = QRect(QPoint(H - size.width() - t, l), size);
        }
    }
    finishTurn(screen, code, W, H);
}

// After every area was turned: an odd turn swaps the stored size, then every area is
// kept inside its program's border.
void KAVAreaLayout::finishTurn(KAVScreen *screen, int code, int W, int H) const
{
    // A quarter turn swaps the stored width and height; the areas were turned with the old ones.
    if (code % 2) {
        screen->setWidth(H);
        screen->setHeight(W);
    }
    for (KAVProgram *p : screen->programs) {
        const int A = laceOf(p->lacePara);
        for (KAVRect *r : p->rects) {
            if (r)
                fitToScreenSize(r, A, screen->width(), screen->height());
        }
    }
}

// Turns every area by a quarter, half or three-quarter turn and returns how many areas were
// deleted. Date, timer and lunar areas whose natural width exceeds the old height are deleted on
// quarter turns. Example on 128 x 32 with code 1: an area at (0, 0) of size 40 x 10 goes to (32 -
// 10 - 0, 0) = (22, 0) with size 10 x 40.
int KAVAreaLayout::rotateScreen(KAVScreen *screen, int code) const
{
    if (!screen || code < 1 || code > 3)
        return 0;
    screen->setRotate(code);
    const int W = screen->width(), H = screen->height();
    int removed = 0;
    for (KAVProgram *p : screen->programs) {
        for (int slot = 0; slot < KAVProgram::kMaxRects; ++slot) {
            KAVRect *r = p->rect(slot);
            if (!r)
                continue;
            const QRect g = r->geometry;
            const int l = g.left(), t = g.top(), w = g.width(), h = g.height();
            if (code == 2) {
                r->geometry.moveTo(W - w - l, H - h - t);
                continue;
            }
            const int type = effectiveType(r);
            if ((type == KAVInfo::Date || type == KAVInfo::Timer || type == KAVInfo::Lunar)
                && naturalWidth(type) > H) {
                p->deleteRect(slot);
                ++removed;
                continue;
            }
            const QSize size = isClockLike(type) ? g.size() : g.size().transposed();
            if (code == 1)
                r->geometry = QRect(QPoint(H - h - t, l), size);
            else
                r->geometry = QRect(QPoint(t, W - w - l), size);
        }
    }
    finishTurn(screen, code, W, H);
    return removed;
}

// Keeps an area inside a screen of the given size with the given border. A width or height of zero
// or less first becomes the inner size. Other areas are moved back and cut; a clock-like area
// keeps its size unless it is larger than the inner screen, in which case it is reset and measured
// again.
void KAVAreaLayout::fitToScreenSize(KAVRect *rect, int lace, int width, int height) const
{
    if (!rect)
        return;
    const int A = lace;
    QRect g = rect->geometry;
    g.moveLeft(std::max(g.left(), A));
    g.moveTop(std::max(g.top(), A));
    if (g.width() <= 0)
        g.setWidth(width - 2 * A);
    if (g.height() <= 0)
        g.setHeight(height - 2 * A);
    if (!isClockLike(rect)) {
        // Cut at the border; an area lying wholly beyond it comes back first.
        if (g.left() >= width - A)
            g.moveLeft(std::max(A, width - A - g.width()));
        if (g.top() >= height - A)
            g.moveTop(std::max(A, height - A - g.height()));
        // The size is cut to the room left after the moved position and never drops below 1.
        g.setWidth(std::max(1, std::min(g.width(), width - A - g.left())));
        g.setHeight(std::max(1, std::min(g.height(), height - A - g.top())));
        rect->geometry = g;
        return;
    }
    if (g.width() > width - 2 * A || g.height() > height - 2 * A) {
        KAVInfo *item = rect->infos.value(0);
        if (item) {
            resetClockItem(item);
            // Measuring with a 0 x 0 room gives the size the reset content needs by itself.
            const Layout l = measure(item, 0, 0, laceOf(rect->lacePara));
            g.setSize(l.needed);
            rect->minSize = l.content;
        }
    }
    // A clock-like area that overruns on the right is moved to end at the inner edge; one that
    // overruns at the bottom goes to the top border. One larger than the inner screen stays where
    // it is.
    if (g.left() + g.width() > width - A && g.width() <= width - 2 * A)
        g.moveLeft(width - A - g.width());
    if (g.top() + g.height() > height - A && g.height() <= height - 2 * A)
        g.moveTop(A);
    rect->geometry = g;
}

// ---- split window ----------------------------------------------------------------------------

bool KAVAreaLayout::canSplitProgram(const KAVProgram *program) const
{
    if (!program)
        return false;
    const int count = program->rectCount();
    int clocks = 0;
    for (const KAVRect *r : program->rects)
        clocks += r && isClockLike(r) ? 1 : 0;
    // A split needs one to four areas, at most one of them clock-like.
    return count >= 1 && count <= 4 && clocks < 2;
}

QString KAVAreaLayout::splitDescription(const KAVScreen *screen, const KAVProgram *program) const
{
    if (!screen || !program)
        return QString();
    const int W = screen->width(), H = screen->height();
    // The description starts as "width-height-border-" and continues with one comma-separated
    // entry per area, in slot order: its type and, for clock-like areas, ".width.height.flag".
    QString text = QStringLiteral("%1-%2-%3-").arg(W).arg(H).arg(laceOf(program->lacePara));
    bool first = true;
    for (const KAVRect *r : program->rects) {
        if (!r)
            continue;
        if (!first)
            text += QLatin1Char(',');
        first = false;
        const int type = effectiveType(r);
        text += QString::number(type);
        if (!isClockLike(type))
            continue;
        // The area's own border, added into the size it needs.
        const int R = laceOf(r->lacePara);
        KAVInfo *item = r->infos.value(0);
        QSize size;
        if (item) {
            // The split makes this the area's width, so it is the width the area needs: its
            // own border included, as in its minimum size.
            size = measure(item, 0, 0, R).needed;
            // A dial has no width of its own: a square of the screen height.
            if (type == KAVInfo::Dial && size.width() - 2 * R == 0)
                size = QSize(std::min(W - 2 * R, H - 2 * R), H - 2 * R) + QSize(2 * R, 2 * R);
        }
        // The flag is 1 for multi-line date, timer or sensor content and 0 otherwise.
        int flag = 0;
        if (item && type == KAVInfo::Date)
            flag = item->dateMultiLine() ? 1 : 0;
        else if (item && (type == KAVInfo::Timer || type == KAVInfo::Sensor))
            flag = item->timerMultiLine() ? 1 : 0;
        text += QStringLiteral(".%1.%2.%3").arg(size.width()).arg(size.height()).arg(flag);
    }
    return text;
}

// Parses split variant index for the program's description and, if every resulting rectangle
// reaches kSplitMinWidth by kSplitMinHeight, hands the rectangles to the areas.
KAVAreaLayout::SplitResult KAVAreaLayout::applySplit(const KAVScreen *screen, KAVProgram *program,
                                                     int index) const
{
    if (!screen || !program)
        return SplitResult::NotParsed;
    KAVRectSplit split;
    const QString description = splitDescription(screen, program);
    if (!split.parse(QStringLiteral("split-") + description + QLatin1Char('-')
                     + QString::number(index) + QStringLiteral("-10")))
        return SplitResult::NotParsed;
    // All rectangles are checked before any area is moved, so TooSmall leaves the program
    // unchanged.
    for (int type = 0; type < KAVRectSplit::TypeCount; ++type) {
        for (const QRect &r : split.rects(type)) {
            if (r.width() < kSplitMinWidth || r.height() < kSplitMinHeight)
                return SplitResult::TooSmall;
        }
    }
    // Each area takes the next rectangle for its type; an area whose type has no rectangle left
    // keeps its geometry.
    for (KAVRect *r : program->rects) {
        QRect g;
        if (r && split.takeRect(effectiveType(r), &g))
            r->geometry = g;
    }
    return SplitResult::Applied;
}

namespace {
// -1 when a comes before b, 1 after, 0 when neither does (same left and top).
int readingOrder(const QRect &a, const QRect &b)
{
    // Columns come first: the left edge decides, and the top decides only between equal lefts.
    if (a.left() != b.left())
        return a.left() < b.left() ? -1 : 1;
    if (a.top() != b.top())
        return a.top() < b.top() ? -1 : 1;
    return 0;
}
}

// Lists every split variant, with those that keep more pairs of areas in their previous
// left-then-top order first.
QList<int> KAVAreaLayout::splitVariantOrder(const KAVScreen *screen, const KAVProgram *program) const
{
    QList<int> order;
    if (!screen || !program)
        return order;
    const QString description = splitDescription(screen, program);
    const int count = KAVRectSplit::cellCount(description);
    QVector<QRect> before;
    for (const KAVRect *r : program->rects) {
        if (r)
            before << r->geometry;
    }
    // One score per variant; variants that fail to parse keep 0.
    QVector<int> kept(count, 0);
    for (int v = 0; v < count; ++v) {
        KAVRectSplit split;
        if (!split.parse(QStringLiteral("split-") + description + QLatin1Char('-') + QString::number(v)
                         + QStringLiteral("-10")))
            continue;
        QVector<QRect> after;
        // Null slots are skipped here just as when before was built, so after lines up index by
        // index with before.
        for (const KAVRect *r : program->rects) {
            QRect g;
            if (r)
                after << (split.takeRect(effectiveType(r), &g) ? g : r->geometry);
        }
        for (int a = 0; a < before.size(); ++a) {
            for (int b = a + 1; b < before.size(); ++b) {
                const int was = readingOrder(before.at(a), before.at(b));
                // Pairs at the same position before the split never count.
                if (was != 0 && was == readingOrder(after.at(a), after.at(b)))
                    ++kept[v];
            }
        }
        order << v;
    }
    // Variants that did not parse are appended after the parsed ones, so among equal scores they
    // come last.
    for (int v = 0; v < count; ++v) {
        if (!order.contains(v))
            order << v;
    }
    // The stable sort keeps variants with equal scores in ascending order.
    std::stable_sort(order.begin(), order.end(), [&kept](int x, int y) { return kept.at(x) > kept.at(y); });
    return order;
}
