/*
 * Maps a slot to an edition and colour class, gives only the slot in use the current screen's scan
 * and size, and makes a name unique by appending letters.
 */
#include "model/KAVNewScreen.h"

#include "model/KAVScreen.h"
#include "model/ScreenGroup.h"

namespace KAVNewScreen {

int slotInUse(const KAVScreen *current)
{
    return current ? ScreenGroup::slotOf(current) : ScreenGroup::slotOf(2, false);
}

Shape shapeOf(int slot, int slotInUse, const KAVScreen *current)
{
    // Slot 3 gives edition 2, full colour; slot 0 gives edition 1, single colour.
    const int edition = slot / 2 + 1;
    const bool full = slot % 2;
    if (slot == slotInUse && current)
        return {edition, full, current->scanNumber(), current->width(), current->height()};
    return {edition, full, kDefaultScan, kDefaultWidth, kDefaultHeight};
}

QString uniqueName(const QString &base, const QStringList &taken)
{
    QString name = base;
    while (taken.contains(name))
        name += QLatin1Char('A');
    return name;
}

} // namespace KAVNewScreen
