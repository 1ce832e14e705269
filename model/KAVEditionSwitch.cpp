/*
 * Picks a screen slot from the edition and the current screen's colour class, makes that slot the
 * group's current screen, and carries over the parameter text and textured-background choice.
 */
#include "model/KAVEditionSwitch.h"

#include "model/KAVNewScreen.h"
#include "model/KAVScreen.h"
#include "model/ScreenGroup.h"

namespace KAVEditionSwitch {

int slotFor(int edition, const KAVScreen *current)
{
    // Slot example: edition 2 with a full-colour screen gives 2 + 1 = 3; any other edition with a
    // null or non-full-colour screen gives 0.
    return (edition == 2 ? 2 : 0) + (current && current->isFullColor() ? 1 : 0);
}

Result switchTo(ScreenGroup &group, const KAVScreen &current, int edition, int languageIndex)
{
    const int slot = slotFor(edition, &current);
    KAVScreen *next = group.screen(slot);
    if (!next)
        return {};
    const QString para = current.paraString(false);
    const bool xcz = current.useBKXCZ();
    group.curIndex = slot;
    Result result{next, false};
    if (next->paraString(false) != para) {
        next->setParaString(para);
        result.paraLoaded = true;
    }
    // A screen whose mode cannot take both backgrounds always ends with the textured choice off.
    next->setUseBKXCZ(next->canBoth() ? xcz : false);
    // an entry read from a file may hold a screen that never had a program
    if (next->programs.isEmpty())
        ScreenGroup::ensureProgram(next, languageIndex);
    return result;
}

} // namespace KAVEditionSwitch
