#pragma once

class KAVScreen;
class ScreenGroup;

// Switching the view edition switches between the screens of one entry of the screen
// list; nothing is converted, only the screen parameters and the textured-background
// choice are carried over.
namespace KAVEditionSwitch {

// The slot for an edition: professional (2) or not, and the current screen's colour
// class.
int slotFor(int edition, const KAVScreen *current);

struct Result
{
    KAVScreen *screen = nullptr; // the screen now in use; null when the slot is empty
    bool paraLoaded = false;     // it took the parameters over: its areas need a relayout
};

// Makes the group's screen for the edition the one in use. It takes over the current
// screen's parameter text when that differs, and its textured-background choice when
// its work mode allows both backgrounds; a screen without programs is given one.
Result switchTo(ScreenGroup &group, const KAVScreen &current, int edition, int languageIndex);

} // namespace KAVEditionSwitch
