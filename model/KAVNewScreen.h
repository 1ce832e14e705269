#pragma once

#include <QString>
#include <QStringList>

class KAVScreen;

// The rules for a new entry of the screen list: which of its four screens is in use,
// what each of them starts as, and what the entry is called; what every screen holds
// before it is edited is ScreenGroup::ensureProgram's.
namespace KAVNewScreen {

constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 32;
constexpr int kDefaultScan = -1; // the catalogue's default scan

// Slot of the screen in use: that of the current screen's edition and colour class, or
// the professional single-colour slot when there is none.
int slotInUse(const KAVScreen *current);

struct Shape
{
    int edition;
    bool fullColor;
    int scanNumber;
    int width;
    int height;
};
// The screen in the slot: the slot's edition and colour class; the screen in use takes
// the current screen's scan and size, the others the defaults.
Shape shapeOf(int slot, int slotInUse, const KAVScreen *current);

// base, or base followed by as many "A" as it takes to differ from every taken name.
QString uniqueName(const QString &base, const QStringList &taken);

} // namespace KAVNewScreen
