/*
 * Walks the selected programs of a screen in order and stops at the first problem, returning the
 * problem with its program index and area slot. For each area the order is: item problems, then
 * room inside its own border, then staying inside the program's border, then overlap with later
 * slots. overlaps lists every pair that the last test would refuse.
 */
#include "model/KAVSendCheck.h"

#include <QRect>
#include <QStringList>

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"

namespace KAVSendCheck {

static Problem itemProblem(const KAVRect *area)
{
    // An empty area fails before its type is looked at, so infos.first() below always has an item.
    if (area->infos.isEmpty())
        return Problem::AreaWithoutItem;
    if (area->type() == 3 && area->geometry.width() < kMinDateWidth)
        return Problem::DateTooNarrow;
    // Sensor areas are judged by their first item; value() gives an empty string for a missing
    // entry, so a short class list counts as a missing command or start.
    if (area->type() == 11) {
        const KAVInfo *item = area->infos.first();
        const QStringList c = item->sensorClassList();
        if (item->sensorType() == 3 && c.value(4).isEmpty())
            return Problem::ModbusCommandMissing;
        if (item->sensorType() == 2 && c.value(8) == QLatin1String("1")
            && (c.value(9).isEmpty() || c.value(1).isEmpty()))
            return Problem::StopwatchStartMissing;
    }
    return Problem::None;
}

QVector<QPair<int, int>> overlaps(const KAVProgram *program)
{
    QVector<QPair<int, int>> pairs;
    if (!program)
        return pairs;
    for (int j = 0; j < KAVProgram::kMaxRects; ++j) {
        const KAVRect *area = program->rects[j];
        if (!area)
            continue;
        // Starting at j + 1 reports each pair once, with the lower slot first.
        for (int k = j + 1; k < KAVProgram::kMaxRects; ++k) {
            const KAVRect *other = program->rects[k];
            if (other && area->geometry.intersects(other->geometry))
                pairs.append({j, k});
        }
    }
    return pairs;
}

Result check(const KAVScreen *screen, const std::function<int(const QString &lace)> &laceHeight)
{
    // A missing screen or one without programs fails before selection is looked at.
    if (!screen || screen->programs.isEmpty())
        return {Problem::NoProgram};
    const int sw = screen->width(), sh = screen->height();
    bool anySelected = false;
    for (int i = 0; i < screen->programs.size(); ++i) {
        const KAVProgram *program = screen->programs.at(i);
        if (!program->Selected)
            continue;
        anySelected = true;
        const int l = laceHeight(program->lacePara);
        // The screen must be wider and taller than twice the program's border: a 64-high screen
        // with a 32-pixel border fails, since 64 <= 64.
        if (sw <= 2 * l || sh <= 2 * l)
            return {Problem::ProgramLaceTooBig, i};
        for (int j = 0; j < KAVProgram::kMaxRects; ++j) {
            const KAVRect *area = program->rects[j];
            if (!area)
                continue;
            if (const Problem p = itemProblem(area); p != Problem::None)
                return {p, i, j};
            const QRect r = area->geometry;
            const int a = laceHeight(area->lacePara);
            if (r.width() <= 2 * a || r.height() <= 2 * a)
                return {Problem::AreaLaceTooBig, i, j};
            // The area must lie within the screen less the border on every side: with l = 2 on a
            // 128-wide screen, left >= 2 and left + width <= 126.
            if (r.left() < l || r.top() < l || r.left() + r.width() > sw - l
                || r.top() + r.height() > sh - l)
                return {Problem::AreaOutside, i, j};
            // Earlier slots were already compared when they were j, so only the lower slot of an
            // overlapping pair is reported.
            for (int k = j + 1; k < KAVProgram::kMaxRects; ++k) {
                const KAVRect *other = program->rects[k];
                if (other && r.intersects(other->geometry))
                    return {Problem::AreasIntersect, i, j};
            }
        }
    }
    // Programs that exist but are all unselected give NoProgramSelected, not None.
    return {anySelected ? Problem::None : Problem::NoProgramSelected};
}

} // namespace KAVSendCheck
