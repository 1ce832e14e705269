#include "model/KAVNewScreen.h"

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/ScreenGroup.h"

namespace KAVNewScreen {

int slotInUse(const KAVScreen *current)
{
    return current ? ScreenGroup::slotOf(current) : ScreenGroup::slotOf(2, false);
}

Shape shapeOf(int slot, int slotInUse, const KAVScreen *current)
{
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

void fill(KAVScreen *screen, int slot, int languageIndex)
{
    if (screen->programs.isEmpty()) {
        auto *program = new KAVProgram;
        program->LayoutIndex = kNoLayoutChosen;
        screen->programs.append(program);
    }
    KAVProgram *program = screen->programs.first();
    if (program->LayoutIndex == kNoLayoutChosen)
        program->LayoutIndex = slot < 2 ? 0 : -1;
    if (program->rectCount() == 0)
        program->addRect(new KAVRect(screen->width(), screen->height()));
    KAVRect *area = program->firstRect();
    if (area->infos.isEmpty())
        area->infos.append(new KAVInfo(0, languageIndex, area));
}

} // namespace KAVNewScreen
