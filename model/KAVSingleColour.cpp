/*
 * Walks each area of each program, skipping null areas, and forces the single-colour look in
 * place. A background or border parameter that does not start with "0" is replaced by the zeroed
 * default. Items of area types 0, 5, 7 and 8 turn "#ff0000"; for types 2 and 3 only the first item
 * gets red dial hands or date, week and time parts. The return value tells the caller whether
 * anything was rewritten.
 */
#include "model/KAVSingleColour.h"

#include <QString>

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"

namespace KAVSingleColour {

bool convert(const QList<KAVProgram *> &programs)
{
    const QString red = QStringLiteral("#ff0000");
    bool changed = false;
    for (KAVProgram *program : programs) {
        for (KAVRect *area : program->rects) {
            if (!area)
                continue;
            // a background or border of the single-colour sets starts with "0"
            if (!area->bkPara.startsWith(QLatin1Char('0'))) {
                area->bkPara = QStringLiteral("0-0-0");
                changed = true;
            }
            if (!area->lacePara.startsWith(QLatin1Char('0'))) {
                area->lacePara = QStringLiteral("0-0-0-0");
                changed = true;
            }
            switch (area->type()) {
            case 0: case 5: case 7: case 8:
                // Only items not already red are set, so a text area that is already all red
                // reports no change.
                for (KAVInfo *item : qAsConst(area->infos))
                    if (item->color() != red) {
                        item->setColor(red);
                        changed = true;
                    }
                break;
            case 2:
                if (!area->infos.isEmpty()) {
                    KAVInfo *d = area->infos.first();
                    d->setDialColor(red);
                    d->setHourColor(red);
                    d->setMinuteColor(red);
                    d->setSecondColor(red);
                }
                // Counted without comparing colours, even when the area has no item.
                changed = true;
                break;
            case 3:
                if (!area->infos.isEmpty()) {
                    KAVInfo *d = area->infos.first();
                    d->setDateColor(red);
                    d->setWeekColor(red);
                    d->setTimeColor(red);
                }
                changed = true;
                break;
            default:
                break;
            }
        }
    }
    return changed;
}

} // namespace KAVSingleColour
