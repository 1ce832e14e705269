// LEDManager: the programs of the current screen.
#include "app/LEDManager.h"

#include "model/KAVAreaLayout.h"
#include "model/KAVInfo.h"
#include "model/KAVLace.h"
#include "model/KAVPlayMode.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSendCheck.h"

// Forwards to KAVLace::height; setProgramLacePara and the send check both measure a lace string
// through this one member.
int LEDManager::laceHeight(QString strLace) const
{
    return KAVLace::height(strLace);
}

// Each getter gives an empty default (zero or an empty string) when there is no current screen or
// program, so QML can bind to them before anything is selected.
int LEDManager::programCount() const { return m_curScreen ? m_curScreen->programs.size() : 0; }
int LEDManager::programPlayMode() const { return m_curProgram ? m_curProgram->playMode : 0; }
QString LEDManager::programPlayModePara() const { return m_curProgram ? m_curProgram->playModePara : QString(); }
QString LEDManager::programLacePara() const { return m_curProgram ? m_curProgram->lacePara : QString(); }
QString LEDManager::programBKPara() const { return m_curProgram ? m_curProgram->bkPara : QString(); }

void LEDManager::addProgram()
{
    if (!m_curScreen)
        return;
    auto *program = new KAVProgram;
    m_curScreen->programs.append(program);
    m_curProgram = program;
    m_programIndex = m_curScreen->programs.size() - 1;
    // The current area and item are cleared before addRect(0) so that neither keeps pointing into
    // the program that was current before.
    m_curRect = nullptr;
    m_curInfo = nullptr;
    addRect(0);
    emit programCountChanged();
    refreshProgram();
}

// Whichever program is deleted, the selection afterwards is always the first program, its first
// slot and that area's first item.
void LEDManager::delProgram(int index)
{
    if (!m_curScreen || index < 0 || index >= m_curScreen->programs.size())
        return;
    KAVProgram *program = m_curScreen->programs.takeAt(index);
    // The clipboard pointer is dropped if it is the program being deleted, so a later paste cannot
    // read freed memory.
    if (program == m_clipboard)
        m_clipboard = nullptr;
    delete program;
    // A screen is never left without a program: the list is refilled here so that first() below is
    // valid. addProgram also emits and refreshes, and both happen again below.
    if (m_curScreen->programs.isEmpty()) {
        addProgram();
    }
    m_curProgram = m_curScreen->programs.first();
    m_rectIndex = m_curProgram->firstSlot();
    m_curRect = m_curProgram->rect(m_rectIndex);
    m_curInfo = firstItemOf(m_curRect);
    m_programIndex = 0;
    m_infoIndex = 0;
    emit programCountChanged();
    refreshProgram();
}

void LEDManager::clearProgram()
{
    if (!m_curScreen)
        return;
    // The selection is cleared before the screen deletes its programs so that nothing points at
    // freed objects; addProgram then makes a fresh program current.
    m_curProgram = nullptr;
    m_curRect = nullptr;
    m_curInfo = nullptr;
    m_curScreen->clearPrograms();
    addProgram();
}

void LEDManager::programEdit(int type, int index)
{
    if (!m_curScreen || index < 0 || index >= m_curScreen->programs.size())
        return;
    QList<KAVProgram *> &programs = m_curScreen->programs;
    // Type 0 copies the program at index into the clipboard, 1 pastes the clipboard over it, and 2
    // and 3 move it one place up or down.
    switch (type) {
    case 0:
        if (!m_clipboard)
            m_clipboard = new KAVProgram(this);
        m_clipboard->copyFrom(*programs.at(index));
        emit programCanPasteChanged();
        break;
    case 1: {
        if (!m_clipboard)
            return;
        KAVProgram *target = programs.at(index);
        // The target's areas are about to be replaced, so the current area and item are cleared.
        if (target == m_curProgram) {
            // the areas it holds are about to be replaced
            m_curRect = nullptr;
            m_curInfo = nullptr;
        }
        target->copyFrom(*m_clipboard);
        if (index == m_programIndex)
            refreshProgram();
        break;
    }
    case 2:
    case 3: {
        // For example, index 2 with type 2 gives other 1: the two programs trade places, and
        // m_programIndex follows whichever of the two was shown.
        const int other = type == 2 ? index - 1 : index + 1;
        if (other < 0 || other >= programs.size())
            return;
        programs.move(index, other);
        if (m_programIndex == index)
            m_programIndex = other;
        else if (m_programIndex == other)
            m_programIndex = index;
        break;
    }
    default:
        break;
    }
}

bool LEDManager::programSelectedState(int index) const
{
    // An index outside the list reads as not selected, and in the setter below such an index is
    // ignored.
    return m_curScreen && index >= 0 && index < m_curScreen->programs.size()
           && m_curScreen->programs.at(index)->Selected;
}

void LEDManager::setProgramSelectedState(int index, bool chk)
{
    if (m_curScreen && index >= 0 && index < m_curScreen->programs.size())
        m_curScreen->programs.at(index)->Selected = chk;
}

void LEDManager::exchangeInfo(int from, int to)
{
    // Both positions must be inside the list and must differ, otherwise nothing moves.
    if (!m_curRect || from == to || from < 0 || to < 0 || from >= m_curRect->infos.size()
        || to >= m_curRect->infos.size())
        return;
    m_curRect->infos.move(from, to);
    // The preview id names the current item by position.
    const int at = m_curRect->infos.indexOf(m_curInfo);
    if (at >= 0)
        m_infoIndex = at;
}

QString LEDManager::getProgramContent(int index) const
{
    if (!m_curScreen || index < 0 || index >= m_curScreen->programs.size())
        return QString();
    return m_curScreen->programs.at(index)->contentText();
}

void LEDManager::setProgramPlayMode(int v)
{
    // Setting the mode it already has changes nothing and emits nothing.
    if (!m_curProgram || v == m_curProgram->playMode)
        return;
    m_curProgram->playMode = v;
    emit programPlayModeChanged();
    // The parameter string is rebuilt for the new mode from the one the program held before.
    m_curProgram->playModePara = KAVPlayMode::paraForMode(v, m_curProgram->playModePara);
    emit programPlayModeParaChanged();
}

void LEDManager::setProgramPlayModePara(const QString &p)
{
    if (!m_curProgram)
        return;
    const KAVPlayMode::Check checked = KAVPlayMode::checkPara(m_curProgram->playMode, p);
    // Store saves silently and StoreAndAnnounce also tells QML. The two date and time errors store
    // nothing but still emit, so the panel re-reads the stored value, and they report the reason.
    switch (checked.outcome) {
    case KAVPlayMode::Check::Store:
        m_curProgram->playModePara = checked.para;
        break;
    case KAVPlayMode::Check::StoreAndAnnounce:
        m_curProgram->playModePara = checked.para;
        emit programPlayModeParaChanged();
        break;
    case KAVPlayMode::Check::Ignore:
        break;
    case KAVPlayMode::Check::EndDateBeforeBegin:
        emit programPlayModeParaChanged();
        emit commandResult(0, tr("endDateCannotLessBeginDate"));
        break;
    case KAVPlayMode::Check::EndTimeBeforeBegin:
        emit programPlayModeParaChanged();
        emit commandResult(0, tr("endTimeCannotLessBeginTime"));
        break;
    }
}

void LEDManager::setProgramLacePara(const QString &v)
{
    if (!m_curProgram || !m_curScreen || v == m_curProgram->lacePara)
        return;
    // Any lace other than "0-0-0" must leave room for the clock areas inside the screen size. If
    // it does not, the change is refused and QML is told to re-read the unchanged value.
    if (v != QLatin1String("0-0-0")
        && !m_layout->clockAreasFit(m_curProgram, QSize(m_curScreen->width(), m_curScreen->height()),
                                    laceHeight(v))) {
        emit programLaceParaChanged();
        emit commandResult(0, tr("hasARectOutOfArea"));
        return;
    }
    m_curProgram->lacePara = v;
    relayoutProgram(m_curProgram, 0);
    refreshProgram();
}

// Clears the area's background; the texture is cleared too only when the screen does not use
// BKXCZ. Returns whether the texture was cleared.
bool LEDManager::giveAreaBackgroundUp(KAVRect *area, const KAVScreen *screen)
{
    area->bkPara = QStringLiteral("0-0-0");
    if (screen && screen->useBKXCZ())
        return false;
    area->xczPara = QStringLiteral("0");
    return true;
}

// Searches every screen of every group and returns nullptr when no screen holds the program.
KAVScreen *LEDManager::screenHolding(const KAVProgram *program) const
{
    if (!program)
        return nullptr;
    for (const ScreenGroup *group : m_screenGroups) {
        for (KAVScreen *screen : group->screens) {
            if (screen && screen->programs.contains(const_cast<KAVProgram *>(program)))
                return screen;
        }
    }
    return nullptr;
}

void LEDManager::setProgramBKPara(const QString &v)
{
    if (!m_curProgram || v == m_curProgram->bkPara)
        return;
    m_curProgram->bkPara = v;
    // Finds the last occupied slot. The announcing bracket opens only when at least one area
    // exists, and it is closed at that slot.
    int last = -1;
    for (int slot = 0; slot < KAVProgram::kMaxRects; ++slot)
        if (m_curProgram->rects[slot])
            last = slot;
    if (last >= 0)
        beginAnnouncingAreas();
    for (int slot = 0; slot < KAVProgram::kMaxRects; ++slot) {
        KAVRect *area = m_curProgram->rects[slot];
        if (!area)
            continue;
        // A background of "0-0-0" leaves the areas' own backgrounds alone; any other value takes
        // precedence over them.
        if (v != QLatin1String("0-0-0")) {
            const bool textureGone = giveAreaBackgroundUp(area, m_curScreen);
            emit rectBKParaChanged();
            emit resourceTypeStringChanged();
            if (textureGone)
                emit rectXCZParaChanged();
        }
        // Each area becomes current in turn so that the signals below describe it; when the loop
        // ends, the last area stays current.
        m_curRect = area;
        m_curInfo = firstItemOf(area);
        m_rectIndex = slot;
        m_infoIndex = 0;
        if (slot == last)
            endAnnouncingAreas(); // the last area stays current
        emit showColorsChanged();
        emit rectIndexChanged(slot);
        refreshAreaState(true);
    }
    emit programBKParaChanged();
    emit programResourceTypeStringChanged();
}

QString LEDManager::areaName(int idx) const
{
    // An index that is out of range or names an empty slot falls back to the current area.
    const KAVRect *area = (m_curProgram && idx >= 0 && idx < KAVProgram::kMaxRects && m_curProgram->rects[idx])
                              ? m_curProgram->rects[idx]
                              : m_curRect;
    return nameOfArea(area);
}

QString LEDManager::nameOfArea(const KAVRect *area)
{
    if (!area)
        return QString();
    // Types 0, 10 and any type not listed are named as captions.
    switch (area->type()) {
    case 1: return tr("rcImage");
    case 2: return tr("rcDial");
    case 3: return tr("rcDate");
    case 4: return tr("rcVideo");
    case 5: return tr("rcTimer");
    case 6: return tr("rcRichText");
    case 7: return tr("rcAnimation");
    case 8: return tr("rcLunar");
    case 9: return tr("rcSheet");
    // A sensor area is named after the sensor type of its first item, and it has no name while it
    // holds no item.
    case 11: {
        if (area->infos.isEmpty())
            return QString();
        switch (area->infos.first()->sensorType()) {
        case 0: return tr("Thermo-hygrometer");
        case 1: return tr("Counter");
        case 2: return tr("Stopwatch");
        case 3: return QStringLiteral("Modbus");
        case 4: return tr("8in1");
        case 5: return tr("ModbusSlave");
        default: return tr("Other");
        }
    }
    default: return tr("rcCaption");
    }
}

QString LEDManager::checkScreenBeforeSend(KAVScreen *screen)
{
    using KAVSendCheck::Problem;
    // The lambda lets KAVSendCheck measure laces with this class's laceHeight. An empty return
    // value means the screen can be sent.
    const KAVSendCheck::Result found =
        KAVSendCheck::check(screen, [this](const QString &lace) { return laceHeight(lace); });
    switch (found.problem) {
    case Problem::None: return QString();
    case Problem::NoProgram: return tr("museHasAProgram");
    case Problem::ProgramLaceTooBig: return tr("ProgramLaceOutOfArea");
    case Problem::AreaWithoutItem: return tr("pleaseSelectAImage");
    case Problem::DateTooNarrow: return tr("dialTooSmallToShow");
    case Problem::ModbusCommandMissing: return tr("pleaseInputModBusCommand");
    case Problem::StopwatchStartMissing: return tr("pleaseInputStopWatchInitTime");
    case Problem::AreaLaceTooBig: return tr("RectLaceOutOfArea");
    case Problem::AreaOutside: {
        QString text = tr("OutofArea");
        // [Num] receives found.program exactly as it is used to index the programs, and [Area]
        // receives the name of the area at the slot that was found.
        text.replace(QLatin1String("[Num]"), QString::number(found.program));
        text.replace(QLatin1String("[Area]"), nameOfArea(screen->programs.at(found.program)->rects[found.slot]));
        return text;
    }
    case Problem::AreasIntersect: {
        const KAVProgram *program = screen->programs.at(found.program);
        const QString text = overlapText(program, found.program, KAVSendCheck::overlaps(program));
        // In communication mode 0 the program whose areas overlap is also put on show. The "RIT|"
        // prefix sets this message apart from the plain ones.
        if (m_communicationMode == 0)
            setShowProgramIndex(found.program);
        return QStringLiteral("RIT|") + text;
    }
    case Problem::NoProgramSelected: return tr("mustSelectAProgram");
    }
    // Reached only for a problem value that none of the cases names.
    return QString();
}
