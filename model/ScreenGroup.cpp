/*
 * Holds up to four screens, one per slot chosen by edition and colour, and owns them: the
 * destructor deletes each, and setScreen returns the one it displaces for the caller. Empty slots
 * are filled with screens that carry one program. When that program has no areas, it gets one area
 * with a caption item. Used controller numbers travel as one text joined by '|'.
 */
#include "model/ScreenGroup.h"

#include <algorithm>

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"

ScreenGroup::ScreenGroup() : screenName(QCoreApplication::translate("LEDManager", "screenName")) {}

ScreenGroup::~ScreenGroup()
{
    for (KAVScreen *s : screens)
        delete s;
}

int ScreenGroup::slotOf(int mainViewEdition, bool fullColor)
{
    // Edition 1 takes slots 0 and 1, any other edition slots 2 and 3; full colour adds one, so
    // edition 2 in full colour is slot 3.
    return (mainViewEdition == 1 ? 0 : 2) + (fullColor ? 1 : 0);
}

int ScreenGroup::slotOf(const KAVScreen *screen)
{
    return slotOf(screen->mainViewEdition, screen->isFullColor());
}

KAVScreen *ScreenGroup::screen(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? screens[slot] : nullptr;
}

KAVScreen *ScreenGroup::setScreen(KAVScreen *screen)
{
    if (!screen)
        return nullptr;
    const int slot = slotOf(screen);
    curIndex = slot;
    KAVScreen *old = screens[slot];
    screens[slot] = screen;
    // Handing back the same pointer would let the caller delete the screen just stored.
    return old == screen ? nullptr : old;
}

void ScreenGroup::fillEmptySlots(KAVSettings *settings, int languageIndex)
{
    for (int i = 0; i < kSlotCount; ++i) {
        if (!screens[i]) {
            // Slot i gets edition i/2+1 and full colour when i is odd, which slotOf maps back to
            // i.
            screens[i] = new KAVScreen(settings, i / 2 + 1, i % 2 == 1, -1, 320, 32);
            ensureProgram(screens[i], languageIndex);
        }
    }
}

void ScreenGroup::ensureProgram(KAVScreen *screen, int languageIndex)
{
    if (!screen)
        return;
    if (screen->programs.isEmpty()) {
        auto *program = new KAVProgram;
        // Edition 1 programs get layout 0, all others -1.
        program->LayoutIndex = screen->mainViewEdition == 1 ? 0 : -1;
        screen->programs.append(program);
    }
    KAVProgram *program = screen->programs.first();
    if (program->rectCount() > 0)
        return; // an area without items is the document's own: the editor shows its placeholder
    auto *area = new KAVRect(std::max(1, screen->width()), std::max(1, screen->height()));
    area->infos.append(new KAVInfo(KAVInfo::Caption, languageIndex, area));
    program->addRect(area);
}

QString ScreenGroup::controllerText() const
{
    return usedControllerNum.join(QLatin1Char('|'));
}

void ScreenGroup::setControllerText(const QString &text)
{
    // Splitting "" would give one empty controller number.
    usedControllerNum = text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'));
}
