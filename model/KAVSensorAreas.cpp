/*
 * Answers questions about a screen's sensor areas by walking each program's rects in order and
 * looking only at the first info of each kSensorArea rect, through firstSensorItem.
 * counterActionValue and setColour work on a sensor item's class list. The first reads a scaled
 * step or start value and refuses anything outside qint32. The second writes a colour into an
 * entry or into a nested class without changing the list's size.
 */
#include "model/KAVSensorAreas.h"

#include <algorithm>
#include <limits>

#include "model/KAVDecimal.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"

namespace KAVSensorAreas {

// Null for a null rect, a rect of another type or one without infos, so each caller only has to
// test the result.
static const KAVInfo *firstSensorItem(const KAVRect *area)
{
    return area && area->type() == kSensorArea && !area->infos.isEmpty() ? area->infos.first()
                                                                          : nullptr;
}

QList<int> kinds(const KAVScreen *screen)
{
    QList<int> result;
    if (!screen)
        return result;
    for (const KAVProgram *program : screen->programs)
        for (const KAVRect *area : program->rects)
            if (const KAVInfo *item = firstSensorItem(area))
                result << item->sensorType();
    return result;
}

bool hasArea(const KAVScreen *screen, int type, int kind)
{
    if (!screen)
        return false;
    for (const KAVProgram *program : screen->programs)
        for (const KAVRect *area : program->rects) {
            if (!area || area->type() != type)
                continue;
            if (type != kSensorArea || kind < 0)
                return true;
            if (const KAVInfo *item = firstSensorItem(area); item && item->sensorType() == kind)
                return true;
        }
    return false;
}

const KAVInfo *nthItem(const KAVScreen *screen, int kind, int index)
{
    if (!screen || index < 0)
        return nullptr;
    int seen = 0;
    for (const KAVProgram *program : screen->programs)
        for (const KAVRect *area : program->rects) {
            const KAVInfo *item = firstSensorItem(area);
            // seen grows only for matching areas, because && stops before it otherwise. With
            // matches in the second and fifth rects, index 1 returns the fifth rect's item.
            if (item && item->sensorType() == kind && seen++ == index)
                return item;
        }
    return nullptr;
}

std::optional<qint64> counterActionValue(const QStringList &c, int paraType)
{
    // More decimals than 9 cannot leave a non-zero value inside the counter; fewer than
    // none mean none.
    const int decimals = qBound(0, c.value(8).toInt(), 9);
    std::optional<qint64> value;
    if (paraType == 0) {
        value = KAVDecimal::scaled(c.value(4), decimals);
    } else {
        const auto a = KAVDecimal::scaled(c.value(2), decimals);
        const auto b = KAVDecimal::scaled(c.value(3), decimals);
        if (!a || !b)
            return std::nullopt;
        value = c.value(10) == QLatin1String("0") ? std::min(*a, *b) : std::max(*a, *b);
    }
    // Checked on the 64-bit result, so a text too large for the counter is refused rather than
    // wrapped.
    if (!value || *value < std::numeric_limits<qint32>::min()
        || *value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return value;
}

bool setColour(QStringList &c, int tp, const QString &colour, const QString &classSeparator)
{
    if (tp < 200) {
        const int i = tp - 100;
        if (i < 0 || i >= c.size())
            return false;
        c[i] = colour;
        return true;
    }
    // tp 200 addresses entry 1, so entry 0 is never read as a class, and i cannot be negative
    // here.
    const int i = tp - 199;
    if (i >= c.size())
        return false;
    QStringList items = c.at(i).split(classSeparator);
    if (items.size() <= 3)
        return false; // not a measurement class
    items[3] = colour;
    c[i] = items.join(classSeparator);
    return true;
}

} // namespace KAVSensorAreas
