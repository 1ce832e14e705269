#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <array>

class KAVScreen;
class KAVSettings;

// One entry of the screen list: a name, the controllers it is sent to, and one screen per
// view edition and colour class. Switching edition or colour class switches between these
// screens; nothing is converted. The group owns its screens.
class ScreenGroup
{
public:
    static constexpr int kSlotCount = 4;

    ScreenGroup();
    ~ScreenGroup();
    ScreenGroup(const ScreenGroup &) = delete;
    ScreenGroup &operator=(const ScreenGroup &) = delete;

    int curIndex = 0;
    QString screenName;
    QStringList usedControllerNum;
    std::array<KAVScreen *, kSlotCount> screens{};

    // Slot of a screen: 0 simple single/dual colour, 1 simple full colour, 2 professional
    // single/dual colour, 3 professional full colour. Any edition but 1 counts as
    // professional.
    static int slotOf(int mainViewEdition, bool fullColor);
    static int slotOf(const KAVScreen *screen);

    KAVScreen *screen(int slot) const;
    KAVScreen *currentScreen() const { return screen(curIndex); }

    // Stores the screen in its slot, takes it over and makes that slot current. Returns
    // the screen that held the slot, untouched and now owned by the caller, so that
    // whatever still points into it can be moved away before it is deleted.
    [[nodiscard]] KAVScreen *setScreen(KAVScreen *screen);

    // Gives every empty slot a new screen of that slot's edition and colour class with the
    // catalogue's default scan, 320 x 32 pixels, ready to edit (ensureProgram).
    void fillEmptySlots(KAVSettings *settings, int languageIndex);

    // Every screen the editor can reach has a program with an area to edit: a screen
    // without programs gets one (the simple view's first template, none in the
    // professional view), and a first program without areas one area filling the screen
    // with a caption item. Areas the document has are left as they are.
    static void ensureProgram(KAVScreen *screen, int languageIndex);

    // The controller list as stored ("|"-joined) and back; an empty list stays empty.
    QString controllerText() const;
    void setControllerText(const QString &text);
};
