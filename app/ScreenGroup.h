/*
 * Holds up to four screen pointers under one name, one per slot, with curIndex picking the current
 * one.
 */
#pragma once
// TEMPORARY draft; replaced by the json branch.
#include <QString>
#include <QStringList>
#include <array>
class KAVScreen;
struct ScreenGroup
{
    int curIndex = 0;
    QString screenName;
    QStringList usedControllerNum;
    std::array<KAVScreen *, 4> screens{};
    // Slot from edition and colour: edition 2 full colour gives 3, any other edition without full
    // colour gives 0.
    static int slotOf(int edition, bool fullColor) { return (edition == 2 ? 2 : 0) + (fullColor ? 1 : 0); }
    KAVScreen *current() const { return screens[curIndex]; }
};
