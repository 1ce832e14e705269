// LEDManager: the screen list.
#include "app/LEDManager.h"

#include "model/KAVInfo.h"
#include "model/KAVNewScreen.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVScreenSummary.h"
#include "model/KAVSingleColour.h"

#include "render/LEDImageDrawer.h"

#include <QUuid>
#include <algorithm>

// Builds a screen of the given shape on the manager's shared settings and returns it to the caller
// as a raw pointer; addScreen stores each one in a ScreenGroup, and delScreen deletes it with that
// group.
KAVScreen *LEDManager::newScreen(int edition, bool fullColor, int scanNumber, int width, int height)
{
    return new KAVScreen(m_settings, edition, fullColor, scanNumber, width, height);
}

// Gives the screen a program, then points the current screen, program, rect and info at its first
// entries. The first() calls assume ensureProgram leaves a program with a rect and an info in it.
// Each call overwrites the current pointers, so after addScreen's loop they refer to the screen
// built for the last slot.
void LEDManager::fillNewScreen(KAVScreen *screen, int slot)
{
    ScreenGroup::ensureProgram(screen, m_languageIndex);
    m_curScreen = screen;
    m_curProgram = screen->programs.first();
    m_curRect = m_curProgram->firstRect();
    m_curInfo = m_curRect->infos.first();
}

void LEDManager::addScreen()
{
    auto *group = new ScreenGroup;
    // With no groups there is no screen to copy a shape from, so a null screen is passed even if
    // m_curScreen still holds a value.
    KAVScreen *current = m_screenGroups.isEmpty() ? nullptr : m_curScreen;
    // The group's chosen slot is worked out first because shapeOf needs it, along with the slot
    // index, to shape each of the group's screens.
    group->curIndex = KAVNewScreen::slotInUse(current);
    for (int i = 0; i < ScreenGroup::kSlotCount; ++i) {
        const KAVNewScreen::Shape shape = KAVNewScreen::shapeOf(i, group->curIndex, current);
        KAVScreen *screen = newScreen(shape.edition, shape.fullColor, shape.scanNumber,
                                      shape.width, shape.height);
        group->screens[i] = screen;
        fillNewScreen(screen, i);
    }
    QStringList taken;
    for (const ScreenGroup *g : qAsConst(m_screenGroups))
        taken << g->screenName;
    // The base name is the translated prefix plus the group count, so with two groups it is
    // "screenName2" in untranslated text. uniqueName then checks it against every existing group
    // name, including renamed ones.
    group->screenName = KAVNewScreen::uniqueName(tr("screenName") + QString::number(m_screenGroups.size()), taken);
    m_screenGroups.append(group);
    // The new group is always the last one, so it becomes current. Its index is also saved under
    // "ScreenIndex".
    m_curGroupIndex = m_screenGroups.size() - 1;
    m_tools.setIntValue(QStringLiteral("ScreenIndex"), m_curGroupIndex);
    // Code 0 goes with the new group's parameter description. delScreen sends code 1 with the
    // removed index.
    emit screenGroupModify(0, screenParaDesc(m_curGroupIndex));
    refreshScreen();
}


// --- screen list ------------------------------------------------------------------------

void LEDManager::delScreen(int index)
{
    // An out-of-range index is ignored, with no signal and no refresh.
    if (index < 0 || index >= m_screenGroups.size())
        return;
    ScreenGroup *group = m_screenGroups.takeAt(index);
    // Checks whether the current screen is in this group. If it is, the current screen, program,
    // rect and info pointers are cleared before the delete, so none of them points into freed
    // screens.
    const bool wasCurrent = m_curScreen && std::find(group->screens.begin(), group->screens.end(),
                                                     m_curScreen) != group->screens.end();
    if (wasCurrent) {
        m_curScreen = nullptr;
        m_curProgram = nullptr;
        m_curRect = nullptr;
        m_curInfo = nullptr;
    }
    // The programs are cleared on each non-null screen before the group and its screens are
    // deleted.
    for (KAVScreen *screen : group->screens)
        if (screen)
            screen->clearPrograms();
    delete group; // and its screens
    // The list is never left empty. Deleting the last group creates a fresh one, which also
    // becomes current.
    if (m_screenGroups.isEmpty())
        addScreen();
    // Keeps the current index inside the shortened list. For example, with three groups and group
    // 2 current, deleting group 2 leaves two groups and sets the current index to 1.
    if (m_curGroupIndex >= m_screenGroups.size())
        m_curGroupIndex = m_screenGroups.size() - 1;
    emit screenGroupModify(1, QString::number(index));
    refreshScreen();
}

// Only emits the two signals, so views re-read the name list and the current index.
void LEDManager::refreshScreenName()
{
    emit allScreenNameChanged();
    emit currentScreenIndexChanged();
}

// In any communication mode above 0, a stored name that starts with the translated "screenName"
// has that prefix swapped for the translated "group". In untranslated text, "screenName2" is shown
// as "group2". In mode 0, or for a name without the prefix, the name is shown as stored. The
// stored name is never changed.
static QString shownName(const QString &name, int mode)
{
    const QString screen = LEDManager::tr("screenName");
    if (mode > 0 && name.startsWith(screen))
        return LEDManager::tr("group") + name.mid(screen.size());
    return name;
}

QStringList LEDManager::allScreenName() const
{
    QStringList names;
    // The mode is read from the tool settings on every call, so the list follows a mode change the
    // next time it is asked for.
    const int mode = m_tools.intValue(QStringLiteral("CommunicationMode"));
    for (const ScreenGroup *g : m_screenGroups)
        names << shownName(g->screenName, mode);
    return names;
}

QString LEDManager::currentScreenName() const
{
    // With no valid current group the name is empty.
    if (m_curGroupIndex < 0 || m_curGroupIndex >= m_screenGroups.size())
        return QString();
    return shownName(m_screenGroups.at(m_curGroupIndex)->screenName,
                     m_tools.intValue(QStringLiteral("CommunicationMode")));
}

void LEDManager::setCurrentScreenName(const QString &v)
{
    if (m_curGroupIndex < 0 || m_curGroupIndex >= m_screenGroups.size())
        return;
    // The text is stored as given. shownName only changes how it is displayed.
    m_screenGroups[m_curGroupIndex]->screenName = v;
    emit currentScreenNameChanged();
}

void LEDManager::setCurrentScreenIndex(int v)
{
    // Selecting the index that is already current, or an index out of range, does nothing.
    if (v == m_curGroupIndex || v < 0 || v >= m_screenGroups.size())
        return;
    m_curGroupIndex = v;
    ScreenGroup *group = m_screenGroups.at(v);
    // The group's chosen slot is clamped to 0..3 before use.
    m_curScreen = group->screens[qBound(0, group->curIndex, 3)];
    m_tools.setIntValue(QStringLiteral("ScreenIndex"), v);
    emit currentScreenIndexChanged();
    emit currentScreenNameChanged();
    refreshScreen();
}

QString LEDManager::screenParaDesc(int index) const
{
    // The description is built only for language indexes 12 and 13. Every other language, and any
    // invalid group index, gets an empty string.
    if (index < 0 || index >= m_screenGroups.size() || (m_languageIndex != 12 && m_languageIndex != 13))
        return QString();
    const ScreenGroup *group = m_screenGroups.at(index);
    const KAVScreen *s = group->screens[qBound(0, group->curIndex, 3)];
    if (!s)
        return QString();
    QString colour;
    // Colour counts 0, 1 and 2 map to the three labels. Any other count leaves the label empty.
    switch (s->colorCount()) {
    case 0: colour = tr("SingleColor"); break;
    case 1: colour = tr("DoubleColor"); break;
    case 2: colour = tr("FullColor"); break;
    default: break;
    }
    // For example, a full-colour 128 by 64 screen with scan 16 gives "(FullColor 128*64 Scan:16)"
    // in untranslated text.
    return QLatin1Char('(') + colour + QLatin1Char(' ')
           + QStringLiteral("%1*%2").arg(s->width()).arg(s->height()) + QLatin1Char(' ')
           + tr("Scan:") + QString::number(s->scanNumber()) + QLatin1Char(')');
}

QString LEDManager::newUuid() const
{
    // The Id128 format gives 32 hex digits, with no braces and no hyphens.
    return QUuid::createUuid().toString(QUuid::Id128);
}

// --- the current screen's parameters -------------------------------------------------------

void LEDManager::sendScanPara()
{
    // Sends the current screen's parameter string. Without a current screen nothing is sent.
    if (m_curScreen)
        cmd_setScanPara(m_curScreen->paraString(true));
}

int LEDManager::mainViewEdition() const
{
    // Without a current screen the edition reads as 2.
    return m_curScreen ? m_curScreen->mainViewEdition : 2;
}

// Returns 1 for a full-colour screen and 0 otherwise, including when there is no current screen.
int LEDManager::colorType() const { return m_curScreen && m_curScreen->isFullColor() ? 1 : 0; }

void LEDManager::setColorType(int v)
{
    // Only 0 and 1 are accepted, and only when the value differs from the current type.
    if (v < 0 || v >= 2 || v == colorType() || m_screenGroups.isEmpty())
        return;
    ScreenGroup *group = m_screenGroups.at(m_curGroupIndex);
    // The slot is the colour type plus 2 when the edition is 2. So full colour on edition 2
    // selects slot 3, and single colour on any other edition selects slot 0.
    group->curIndex = v + (mainViewEdition() == 2 ? 2 : 0);
    // The chosen slot holds a different screen with its own programs, so the program, rect and
    // info indexes restart at 0.
    m_programIndex = m_rectIndex = m_infoIndex = 0;
    refreshScreen();
}

int LEDManager::colorCount() const { return m_curScreen ? m_curScreen->colorCount() : 0; }
int LEDManager::screenCard() const { return m_curScreen ? m_curScreen->cardIndex() : 0; }

void LEDManager::setScreenCard(int v)
{
    // The card index must fall within the current screen's card name list.
    if (!m_curScreen || v == screenCard() || v < 0 || v >= m_curScreen->cardNames().size())
        return;
    m_curScreen->setCardIndex(v);
    sendScanPara();
    emit allScanTypeChanged();
    // The new card may not offer the stored scan type, so an empty or unknown type falls back to
    // "all".
    if (m_curScreen->ScanType.isEmpty() || !m_curScreen->scanTypes().contains(m_curScreen->ScanType)) {
        m_curScreen->ScanType = QStringLiteral("all");
        emit scanTypeIndexChanged();
    }
    emit allScanNumsChanged();
    emit allScanDescChanged();
    emit allWorkModeChanged();
    emit screenWorkModeChanged();
    // If the current scan index lies beyond the new card's description list, setScreenScan(0) is
    // called.
    if (m_curScreen->scanIndex() >= m_curScreen->scanDescriptions(m_languageIndex).size())
        setScreenScan(0);
    emit screenScanChanged();
    emit screenCurrentScanDescChanged();
    emit maxAreaChanged();
    emit extendedFunctionEnabledChanged();
    emit extendedIOEnabledChanged();
}

int LEDManager::screenScan() const { return m_curScreen ? m_curScreen->scanIndex() : 0; }

void LEDManager::setScreenScan(int scanNumber)
{
    // The argument is compared with the scan number, not with the scan index that screenScan
    // returns.
    if (!m_curScreen || scanNumber == m_curScreen->scanNumber())
        return;
    const int oldType = m_curScreen->colorCount();
    // The colour count is read before and after the scan change, because a new scan can change it.
    // The colour signals are only sent when it does.
    m_curScreen->setScan(scanNumber, -1);
    if (m_curScreen->colorCount() != oldType) {
        emit colorCountChanged();
        emit showColorsChanged();
    }
    // When the new scan makes the screen count 0 colours, the programs are converted. The program
    // view is only refreshed when the conversion returns true.
    if (m_curScreen->colorCount() == 0 && makeProgramsSingleColour())
        refreshProgram();
    emit screenCurrentScanDescChanged();
    emit screenScanPerWidthChanged();
    emit screenScanPerHeightChanged();
    emit screenOEChanged();
    emit screenDataPolarityChanged();
    emit screenColorWayChanged();
    emit screenQHXYChanged();
    emit screenHHXYChanged();
    emit maxAreaChanged();
    // The parameters are sent after all the signals, so the string carries the new scan.
    sendScanPara();
}

bool LEDManager::makeProgramsSingleColour()
{
    // Needs a current screen, which setScreenScan has already checked.
    return KAVSingleColour::convert(m_curScreen->programs);
}

int LEDManager::screenWork() const { return m_curScreen ? m_curScreen->workMode() : 0; }

void LEDManager::setScreenWork(int v)
{
    // Setting the mode the screen already has does nothing.
    if (!m_curScreen || v == screenWork())
        return;
    m_curScreen->setWorkMode(v);
    sendScanPara();
    emit maxAreaChanged();
    emit screenCanBothChanged();
}

int LEDManager::screenWidth() const { return m_curScreen ? m_curScreen->width() : 0; }

void LEDManager::setScreenWidth(int v)
{
    if (!m_curScreen || v == screenWidth())
        return;
    // A width outside 1..65535 is refused, and the signal makes the bound view show the kept value
    // again.
    if (v <= 0 || v > 0xFFFF) { // the parameter holds 16 bits
        emit screenWidthChanged(); // refused: QML shows the kept value again
        return;
    }
    // Only growth is passed on for relayout. For example, 128 to 160 passes 32, while 160 to 128
    // passes 0.
    const int dx = v - m_curScreen->width();
    m_curScreen->setWidth(v);
    relayoutEveryProgram(dx > 0 ? dx : 0);
    emit screenWidthChanged();
    sendScanPara();
    refreshProgram();
}

int LEDManager::screenHeight() const { return m_curScreen ? m_curScreen->height() : 0; }

void LEDManager::setScreenHeight(int v)
{
    if (!m_curScreen || v == screenHeight())
        return;
    if (v <= 0 || v > 0xFFFF) { // the parameter holds 16 bits
        emit screenHeightChanged(); // refused: QML shows the kept value again
        return;
    }
    m_curScreen->setHeight(v);
    // The drawer keeps its own copy of the height, so it is updated here as well.
    m_drawer->screenHeight = v;
    relayoutEveryProgram(0);
    emit screenHeightChanged();
    sendScanPara();
    refreshProgram();
}

int LEDManager::screenColorWay() const { return m_curScreen ? m_curScreen->colorWay() : 0; }
void LEDManager::setScreenColorWay(int v) { if (m_curScreen) m_curScreen->setColorWay(v); }
// The stored value is halved, so a stored 32 reads as 16. The same halving applies to the height.
int LEDManager::screenScanPerWidth() const { return m_curScreen ? m_curScreen->scanPerWidth() / 2 : 0; }
int LEDManager::screenScanPerHeight() const { return m_curScreen ? m_curScreen->scanPerHeight() / 2 : 0; }
QStringList LEDManager::allScanDesc() const { return m_curScreen ? m_curScreen->scanDescriptions(m_languageIndex) : QStringList(); }
QStringList LEDManager::allScanNums() const { return m_curScreen ? m_curScreen->scanNumbers() : QStringList(); }
QStringList LEDManager::allCard() const { return m_curScreen ? m_curScreen->cardNames() : QStringList(); }
QStringList LEDManager::allWorkMode() const { return m_curScreen ? m_curScreen->workModes(m_languageIndex) : QStringList(); }
QStringList LEDManager::allScanType() const { return m_curScreen ? m_curScreen->scanTypes() : QStringList(); }

int LEDManager::scanTypeIndex() const
{
    if (!m_curScreen)
        return 0;
    // "all" and "normal" always map to 0 and 1. Any other type maps to its position in
    // scanTypes(), or to -1 when it is not in the list.
    if (m_curScreen->ScanType == QLatin1String("all"))
        return 0;
    if (m_curScreen->ScanType == QLatin1String("normal"))
        return 1;
    return m_curScreen->scanTypes().indexOf(m_curScreen->ScanType);
}

QString LEDManager::simpleScanPara() const { return m_curScreen ? m_curScreen->simpleScanPara(true) : QString(); }
int LEDManager::screenQHXY() const { return m_curScreen ? m_curScreen->hxy(false) : 0; }
int LEDManager::screenHHXY() const { return m_curScreen ? m_curScreen->hxy(true) : 0; }
int LEDManager::screenRotate() const { return m_curScreen ? m_curScreen->rotate() : 0; }

void LEDManager::setScreenRotate(int v)
{
    // Only rotations 0..3 are accepted. unrotateScreen runs before rotateScreen(v), all while the
    // OverlapWatch object is alive.
    if (!m_curScreen || v == screenRotate() || v < 0 || v > 3)
        return;
    const OverlapWatch watch(this);
    unrotateScreen();
    rotateScreen(v);
    emit screenRotateChanged();
    refreshProgram();
}

bool LEDManager::screenSettingLock() const { return m_curScreen && m_curScreen->settingLock(); }

void LEDManager::setScreenSettingLock(bool v)
{
    if (!m_curScreen || v == screenSettingLock())
        return;
    // The lock is stored as 1 or 0. Unlocking also sets m_lockReleased, which nothing here sets
    // back to false.
    m_curScreen->setSettingLock(v ? 1 : 0);
    if (!v)
        m_lockReleased = true;
    emit screenSettingLockChanged();
}

int LEDManager::screenOE() const { return m_curScreen ? m_curScreen->oe() : 0; }

void LEDManager::setScreenOE(int v)
{
    if (!m_curScreen || v == screenOE())
        return;
    // The new value is sent to the controller before views are told of it. setScreenDataPolarity
    // does the same.
    m_curScreen->setOe(v);
    sendScanPara();
    emit screenOEChanged();
}

int LEDManager::screenDataPolarity() const { return m_curScreen ? m_curScreen->dataPolarity() : 0; }

void LEDManager::setScreenDataPolarity(int v)
{
    if (!m_curScreen || v == screenDataPolarity())
        return;
    m_curScreen->setDataPolarity(v);
    sendScanPara();
    emit screenDataPolarityChanged();
}

QString LEDManager::maxArea() const { return m_curScreen ? m_curScreen->maxArea() : QString(); }

QString LEDManager::screenCurrentScanDesc() const
{
    if (!m_curScreen)
        return QString();
    const int i = m_curScreen->scanIndex();
    // Joins the scan number and description at the same index, for example "16:" plus its
    // description. An index past either list gives an empty part on that side.
    return allScanNums().value(i) + QLatin1Char(':') + allScanDesc().value(i);
}

bool LEDManager::screenUseBKXCZ() const { return m_curScreen && m_curScreen->useBKXCZ(); }
void LEDManager::setScreenUseBKXCZ(bool v) { if (m_curScreen) m_curScreen->setUseBKXCZ(v); }
bool LEDManager::screenCanBoth() const { return m_curScreen && m_curScreen->canBoth(); }
bool LEDManager::screenSMSP() const { return m_curScreen && m_curScreen->smsp(); }

void LEDManager::setScreenSMSP(bool v)
{
    if (!m_curScreen)
        return;
    m_curScreen->setSmsp(v);
    // SMSP and rotation are kept together: on means rotation 1 and off means rotation 0. A screen
    // at rotation 2 or 3 with SMSP set on is therefore rotated to 1. screenRotateChanged is
    // emitted again afterwards even when the rotation did not change.
    if (int(v) != m_curScreen->rotate()) {
        unrotateScreen();
        rotateScreen(v ? 1 : 0);
        emit screenRotateChanged();
        refreshProgram();
    }
    emit screenSMSPChanged();
    emit screenRotateChanged();
}

bool LEDManager::cpStatus() const { return m_curScreen && m_curScreen->cpStatus(); }

void LEDManager::setCpStatus(bool v)
{
    // The screen is only written when the value actually differs.
    if (m_curScreen && v != cpStatus())
        m_curScreen->setCpStatus(v);
}

void LEDManager::setScanType(QString s)
{
    if (!m_curScreen)
        return;
    // The type text is stored without checks. The first scan number offered under that type is
    // then selected, and an empty list gives scan number 0.
    m_curScreen->ScanType = s;
    m_curScreen->setScan(m_curScreen->scanNumbers().value(0).toInt(), -1);
    emit allScanNumsChanged();
    emit allScanDescChanged();
    emit screenCurrentScanDescChanged();
    emit screenScanPerWidthChanged();
    emit screenScanPerHeightChanged();
    emit currentScreenNameChanged();
}

void LEDManager::setScreenHXY(int type, int val)
{
    // Any non-zero type sets the hxy(true) value, the one screenHHXY reads. A type of 0 sets the
    // value screenQHXY reads.
    if (m_curScreen)
        m_curScreen->setHxy(type != 0, val);
}

void LEDManager::setScreenSimplePara(QString para)
{
    // Text that cannot be parsed, or a missing current screen, leaves everything as it was.
    const std::optional<KAVScreenSummary> summary = KAVScreenSummary::parse(para);
    if (!summary || !m_curScreen)
        return;
    // The old shown size is taken before unrotating, because that is the size the summary's shown
    // size is compared against.
    const QSize oldSize = KAVScreenSummary::shownSize(m_curScreen);
    unrotateScreen();
    if (summary->fullColor() != m_curScreen->isFullColor()) {
        ScreenGroup *group = m_screenGroups.at(m_curGroupIndex);
        // Picks the slot the same way setColorType does: the colour type plus 2 on edition 2.
        group->curIndex = (summary->fullColor() ? 1 : 0) + (m_curScreen->mainViewEdition == 2 ? 2 : 0);
        m_programIndex = m_rectIndex = m_infoIndex = 0;
        refreshScreen();
    }
    summary->applyTo(m_curScreen);
    // Programs are only laid out again when the shown size changes.
    if (summary->shownSize() != oldSize)
        relayoutAllPrograms(0);
    // The summary's own rotation is applied last, after its parameters and any relayout.
    rotateScreen(summary->rotation);
    emit colorTypeChanged();
    emit screenCardChanged();
    emit screenScanChanged();
    emit scanTypeIndexChanged();
    emit screenWorkModeChanged();
    emit screenOEChanged();
    emit screenDataPolarityChanged();
    emit screenWidthChanged();
    emit screenHeightChanged();
    emit screenRotateChanged();
    emit screenSettingLockChanged();
    refreshProgram();
}
