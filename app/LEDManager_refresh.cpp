// LEDManager: the refresh chain. After any change of what is current, QML is told, in a
// fixed order, about everything that may have changed; each level calls the next.
#include "app/LEDManager.h"
#include "app/KAVAutosave.h"

#include "model/KAVScreenHandles.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/ScreenGroup.h"
#include "render/LEDImageDrawer.h"
#include "render/LEDPreviewWork.h"

// Creates the placeholder on the first call and returns that same object afterwards, so every
// empty area shares one placeholder item and no area gets its own.
KAVInfo *LEDManager::placeholderItem()
{
    if (!m_placeholder)
        m_placeholder = new KAVInfo(1, m_languageIndex, this);
    return m_placeholder;
}

// A null area and an area with no items both fall back to the shared placeholder. Callers that set
// m_curInfo from this therefore never get null.
KAVInfo *LEDManager::firstItemOf(KAVRect *area)
{
    return area && !area->infos.isEmpty() ? area->infos.first() : placeholderItem();
}

// Joins the current screen's handle and the program, area and item indexes with the separator.
// Example: handle 3, program 0, area 2 and item 1 give 3, 0, 2 and 1 with the separator between
// each. previewIdOf builds the same shape, so both must keep the same separator and order.
QString LEDManager::previewId() const
{
    const QString sp = QStringLiteral("-K)SP(V-");
    return QString::number(KAVScreenHandles::handleOf(m_curScreen)) + sp
           + QString::number(m_programIndex) + sp + QString::number(m_rectIndex) + sp
           + QString::number(m_infoIndex);
}

// Searches every group, screen, program and slot for the area by pointer, and the first match
// wins. An area found nowhere gives an empty string, which announceArea treats as nothing to
// announce. An item below 0 is clamped to 0, so -1 names item 0.
QString LEDManager::previewIdOf(const KAVRect *area, int item) const
{
    if (!area)
        return QString();
    for (const ScreenGroup *group : m_screenGroups) {
        for (KAVScreen *screen : group->screens) {
            if (!screen)
                continue;
            // p is the program's position in the screen's list, the same position previewId takes
            // from m_programIndex.
            for (int p = 0; p < screen->programs.size(); ++p) {
                const KAVProgram *program = screen->programs.at(p);
                for (int slot = 0; program && slot < KAVProgram::kMaxRects; ++slot) {
                    if (program->rects[slot] != area)
                        continue;
                    const QString sp = QStringLiteral("-K)SP(V-");
                    return QString::number(KAVScreenHandles::handleOf(screen)) + sp + QString::number(p)
                           + sp + QString::number(slot) + sp + QString::number(qMax(0, item));
                }
            }
        }
    }
    return QString();
}

// Emits only when the area was found in some screen.
void LEDManager::announceArea(const KAVRect *area, int item)
{
    const QString id = previewIdOf(area, item);
    if (!id.isEmpty())
        emit refreshImage(id);
}

void LEDManager::refreshNow()
{
    // What is drawn anew has changed, often without the operator's hand (a read-back, a
    // download): the project of the last run follows it.
    if (m_autosave)
        m_autosave->noteChange();
    // The preview key is always emitted. The frame properties below are announced again only for
    // item types 0, 6 and 9, and other types leave them untouched.
    emit refreshImage(previewId());
    if (m_curInfo) {
        const int t = m_curInfo->type();
        if (t == 0 || t == 6 || t == 9) {
            emit canNextFrameChanged();
            emit canPrevFrameChanged();
            emit frameCountChanged();
            emit curFrameChanged();
        }
    }
}

// Sets the current screen from the current group, then the first program, first area and first
// item, and notifies QML of every screen-level property. It ends by selecting program 0, which
// runs the program and area levels. The autosave is told of a change even when there are no
// groups.
void LEDManager::refreshScreen()
{
    if (m_autosave)
        m_autosave->noteChange();
    if (m_screenGroups.isEmpty())
        return;
    // An out-of-range group index is reset to 0 and stays 0, rather than ending the refresh.
    if (m_curGroupIndex < 0 || m_curGroupIndex >= m_screenGroups.size())
        m_curGroupIndex = 0;
    ScreenGroup *group = m_screenGroups.at(m_curGroupIndex);
    // curIndex is clamped to 0..3 before it indexes the group's screens. That slot may be empty,
    // which leaves program and area null and makes the item the placeholder.
    m_curScreen = group->screens[qBound(0, group->curIndex, 3)];
    m_curProgram = m_curScreen && !m_curScreen->programs.isEmpty() ? m_curScreen->programs.first() : nullptr;
    m_curRect = m_curProgram ? m_curProgram->firstRect() : nullptr;
    m_curInfo = firstItemOf(m_curRect);
    // With no screen, the drawer keeps the height of the screen it had before.
    if (m_curScreen)
        m_drawer->screenHeight = m_curScreen->height();

    // All screen-level notifications go out before setShowProgramIndex, so the program- and
    // area-level ones that follow come after them.
    emit allCardChanged();
    emit allScanTypeChanged();
    emit allScanDescChanged();
    emit screenCurrentScanDescChanged();
    emit allWorkModeChanged();
    emit screenCardChanged();
    emit scanTypeIndexChanged();
    emit screenScanChanged();
    emit screenWorkModeChanged();
    emit screenCanBothChanged();
    emit screenOEChanged();
    emit screenDataPolarityChanged();
    emit screenScanPerWidthChanged();
    emit screenScanPerHeightChanged();
    emit screenColorWayChanged();
    emit screenQHXYChanged();
    emit screenHHXYChanged();
    emit screenSMSPChanged();
    emit screenSettingLockChanged();
    emit screenWidthChanged();
    emit screenHeightChanged();
    emit programIndexChanged();
    emit programCountChanged();
    emit screenRotateChanged();
    emit colorTypeChanged();
    emit colorCountChanged();
    emit showColorsChanged();
    emit screenUseBKXCZChanged();
    emit needReCalcViewHeight();
    emit screenSMSPChanged();
    emit mainViewEditionChanged();
    emit currentScreenIndexChanged();
    emit currentScreenNameChanged();
    emit showClientByGroupChanged(m_showClientByGroup);
    emit extendedFunctionEnabledChanged();
    emit extendedIOEnabledChanged();
    emit cpStatusChanged();

    // If the screen is null or has no programs, setShowProgramIndex returns early. refreshProgram
    // then does not run, and no area or item signals follow.
    setShowProgramIndex(0);
}

// The agreement prompt is emitted on every call while the stored value isn't 1, even when the
// index that follows is rejected.
void LEDManager::setShowProgramIndex(int index)
{
    if (m_tools.intValue(QStringLiteral("isAgreeStateMent")) != 1)
        emit showAgreement(0);
    if (!m_curScreen || index < 0 || index >= m_curScreen->programs.size())
        return; // an index QML should not have offered
    m_curProgram = m_curScreen->programs.at(index);
    m_programIndex = index;
    m_rectIndex = m_curProgram->firstSlot();
    m_curRect = m_curProgram->rect(m_rectIndex);
    m_curInfo = nullptr;
    // A program with no area leaves the item null with index -1, unlike firstItemOf, which would
    // give the placeholder.
    if (!m_curRect) {
        m_infoIndex = -1;
    } else if (!m_curRect->infos.isEmpty()) {
        m_curInfo = m_curRect->infos.first();
        m_infoIndex = 0;
    } else {
        m_curInfo = placeholderItem(); // the item index stays as it was
    }
    // refreshProgram may add an area and reselect the first slot, which overwrites the area and
    // item indexes set here.
    refreshProgram();
}

// Notifies QML of the program-level properties and makes sure the program has an area. It then
// makes each other area current in turn so the canvas gets refreshRect and a preview key for it.
// Finally it restores the first area as current and runs the area level with a preview.
void LEDManager::refreshProgram()
{
    if (!m_curProgram)
        return;
    emit programIndexChanged();
    emit programLaceParaChanged();
    emit programPlayModeChanged();
    emit programPlayModeParaChanged();
    emit programBKParaChanged();
    emit rectCountChanged();
    emit programResourceTypeStringChanged();

    if (m_curProgram->rectCount() == 0)
        addRect(0);
    // the first area is left current; it is told of in full after the others
    int remembered = m_curProgram->firstSlot();
    // If firstSlot is still negative after the addRect above, another area is added and slot 0 is
    // taken as the remembered one.
    if (remembered < 0) {
        addRect(0);
        remembered = 0;
    }

    // The other areas are told of once each, with what the canvas needs to place and show
    // them; the panels follow only the area left current, so they are not rebuilt for each.
    beginAnnouncingAreas();
    for (int slot = 0; slot < KAVProgram::kMaxRects; ++slot) {
        KAVRect *area = m_curProgram->rects[slot];
        if (!area || slot == remembered)
            continue;
        // Each other area becomes current for a moment so that keepSingleItem and previewId act on
        // it. The item index is set to 0 even when that area is empty and the placeholder is its
        // item.
        m_curRect = area;
        m_curInfo = firstItemOf(area);
        m_rectIndex = slot;
        m_infoIndex = 0;
        keepSingleItem();
        emit refreshRect(slot);
        emit refreshImage(previewId());
    }
    // The remembered area is restored before endAnnouncingAreas, so whatever the window reads when
    // announcingAreasChanged fires sees it as current.
    m_curRect = m_curProgram->rects[remembered];
    m_curInfo = firstItemOf(m_curRect);
    m_rectIndex = remembered;
    m_infoIndex = 0;
    endAnnouncingAreas();
    emit showColorsChanged();
    emit rectIndexChanged(remembered);
    // Emits refreshRect for the remembered slot and goes on to refreshNow, which notes the change
    // and emits the current area's preview key.
    refreshAreaState(true);
}

// The counter nests: only the outermost begin turns deferring on and emits the change. Example:
// begin, begin, end leaves the count at 1 with deferring still on, so every begin needs its end.
void LEDManager::beginAnnouncingAreas()
{
    if (m_announcingAreas++ == 0) {
        // every area of the program asks for its preview now: they are drawn one by one after
        m_previewWork->windowThreadPreviews()->setDeferring(true);
        emit announcingAreasChanged();
    }
}

// An end with the count already at 0 does nothing. The change is emitted before deferring is
// turned off.
void LEDManager::endAnnouncingAreas()
{
    if (m_announcingAreas > 0 && --m_announcingAreas == 0) {
        // what the window takes in as the pass ends (the canvas shows the areas it gathered)
        // is still drawn one area at a time after it
        emit announcingAreasChanged();
        m_previewWork->windowThreadPreviews()->setDeferring(false);
    }
}

// Without a current area nothing is emitted, not even the item signals.
void LEDManager::refreshAreaState(bool withPreview)
{
    if (!m_curRect)
        return;
    emit refreshRect(m_rectIndex);
    emit rectTypeChanged();
    emit rectLaceParaChanged();
    emit rectBKParaChanged();
    emit rectXCZParaChanged();
    emit rectMinWidthChanged();
    emit rectMinHeightChanged();
    emit showJBSChanged();
    emit resourceTypeStringChanged();

    const int type = m_curRect->type();
    // For area types 0, 1 and 7, the items are first trimmed by keepSingleItem. Their contents are
    // then sent to QML, joined by the tools separator, along with the type.
    if (type == 0 || type == 1 || type == 7) {
        keepSingleItem();
        QStringList contents;
        for (const KAVInfo *item : qAsConst(m_curRect->infos))
            contents << item->content();
        emit refreshInfoList(contents.join(m_tools.separator()), type);
    }
    emitItemSignals(withPreview);
}

// Type 7 keeps a single item in both editions, while type 0 keeps one only when the screen's
// mainViewEdition is 1. Example: edition 2 with type 0 keeps every item. With no area, the type is
// -1 and nothing is removed.
void LEDManager::keepSingleItem()
{
    // areas that hold one item where they are edited lose the items past the first
    const int type = m_curRect ? m_curRect->type() : -1;
    const bool simple = m_curScreen && m_curScreen->mainViewEdition == 1;
    const bool singleItem = (simple && (type == 0 || type == 7)) || (!simple && type == 7);
    if (!singleItem)
        return;
    // Items are taken from the end until one remains, and each one is deleted. If the current item
    // was among them, the first item becomes current with index 0.
    while (m_curRect->infos.size() > 1) {
        KAVInfo *extra = m_curRect->infos.takeLast();
        if (extra == m_curInfo) {
            m_curInfo = m_curRect->infos.first();
            m_infoIndex = 0;
        }
        delete extra;
    }
}

// The preview refresh, when asked for, runs before the item signals. Each item type then
// re-announces only its own properties. Types without a case, and a null item, get the preview
// refresh alone.
void LEDManager::emitItemSignals(bool withPreview)
{
    if (withPreview)
        refreshNow();
    if (!m_curInfo)
        return;
    switch (m_curInfo->type()) {
    case 0:
    case 7:
        emit infoContentChanged();
        emit infoShowStyleChanged();
        emit infoShowSpeedChanged();
        emit infoStopChanged();
        emit infoImageDitherChanged();
        emit infoFontIndexChanged();
        emit infoFontSizeChanged();
        emit infoColorChanged();
        emit infoFontBoldChanged();
        emit infoFontItalicChanged();
        emit infoFontUnderLineChanged();
        emit infoAddYChanged();
        emit infoXAlignChanged();
        emit infoYAlignChanged();
        emit infoCharSPChanged();
        emit infoRowSPChanged();
        emit infoTextReverseChanged();
        emit infoRotateChanged();
        emit infoMirrorChanged();
        emit heightAdjustmentChanged();
        // Type 0 shares the list of type 7 and adds the outline, head-to-tail and frame
        // properties.
        if (m_curInfo->type() == 0) {
            emit infoOutlineColorChanged();
            emit infoTextHeadCloseToTailChanged();
            emit canNextFrameChanged();
            emit canPrevFrameChanged();
            emit frameCountChanged();
            emit curFrameChanged();
        }
        break;
    case 1:
        emit infoContentChanged();
        emit infoShowStyleChanged();
        emit infoShowSpeedChanged();
        emit infoStopChanged();
        emit infoImageDitherChanged();
        emit infoStretchModeChanged();
        emit infoHSL_HChanged();
        emit infoHSL_LChanged();
        emit infoHSL_SChanged();
        emit infoGammaChanged();
        emit infoRotateChanged();
        emit infoMirrorChanged();
        emit infoGifSpeedChanged();
        emit infoIsPictureChanged();
        emit infoToGrayChanged();
        emit infoImageFrameCountChanged();
        emit infoRepeatCountChanged();
        break;
    case 2:
        emit infoDialColorChanged();
        emit infoHourColorChanged();
        emit infoMinuteColorChanged();
        emit infoSecondColorChanged();
        emit infoTimeDifferenceChanged();
        emit infoFontIndexChanged();
        emit infoFontSizeChanged();
        emit infoColorChanged();
        emit infoAddYChanged();
        emit infoContentChanged();
        emit infoDial369StyleChanged();
        emit infoDial369ColorChanged();
        emit infoDial369SizeChanged();
        emit infoDialOtherStyleChanged();
        emit infoDialOtherColorChanged();
        emit infoDialOtherSizeChanged();
        emit infoDialDateStyleChanged();
        emit infoDialDateColorChanged();
        emit infoDialDateAddYChanged();
        emit infoDialWeekStyleChanged();
        emit infoDialWeekColorChanged();
        emit infoDialWeekAddYChanged();
        emit infoDialDateFontIndexChanged();
        emit infoDialDateFontSizeChanged();
        emit infoDialWeekFontIndexChanged();
        emit infoDialWeekFontSizeChanged();
        break;
    case 3:
        emit infoFontIndexChanged();
        emit infoFontSizeChanged();
        emit infoShowDateChanged();
        emit infoShowWeekChanged();
        emit infoShowTimeChanged();
        emit infoFormatDateChanged();
        emit infoFormatWeekChanged();
        emit infoFormatTimeChanged();
        emit infoDateColorChanged();
        emit infoWeekColorChanged();
        emit infoTimeColorChanged();
        emit infoDateMultiLineChanged();
        emit infoTimeDifferenceChanged();
        emit infoDateIsMoveLeftChanged();
        emit infoDateMoveLeftSpeedChanged();
        emit infoDateStaticTextChanged();
        emit infoDateStaticTextColorChanged();
        break;
    case 4:
        emit videoDurationChanged();
        emit infoContentChanged();
        emit captureStartChanged();
        emit captureLengthChanged();
        emit infoShowSpeedChanged();
        emit videoFPSChanged();
        emit infoToGrayChanged();
        emit infoImageDitherChanged();
        emit infoGammaChanged();
        break;
    case 5:
        emit infoContentChanged();
        emit infoFontSizeChanged();
        emit infoFontIndexChanged();
        emit timerMultiLineChanged();
        emit infoXAlignChanged();
        emit timerShowUnitChanged();
        emit timerUnitCaptionChanged();
        emit timerTypeChanged();
        emit timerFirstUnitHoldChanged();
        emit timerTargetDateChanged();
        emit timerTargetTimeChanged();
        emit timerAccmulationChanged();
        break;
    case 6:
        emit infoShowStyleChanged();
        emit infoShowSpeedChanged();
        emit infoStopChanged();
        emit canNextFrameChanged();
        emit canPrevFrameChanged();
        emit frameCountChanged();
        emit curFrameChanged();
        break;
    case 8:
        emit infoFontIndexChanged();
        emit infoFontSizeChanged();
        emit infoColorChanged();
        break;
    case 9:
        emit infoShowStyleChanged();
        emit infoStopChanged();
        emit infoShowSpeedChanged();
        break;
    case 11: {
        emit infoFontIndexChanged();
        emit infoFontSizeChanged();
        emit infoSensorTypeChanged();
        emit infoSensorParaChanged();
        // The warning value is passed with the signal itself, read from the current item.
        emit infoSensorWarningChanged(m_curInfo->sensorWarning());
        emit timerMultiLineChanged();
        emit infoColorChanged();
        emit infoXAlignChanged();
        const int kind = m_curInfo->sensorType();
        // Sensor types 3 and 5 announce the baud rate and the self-defined type and para, each
        // read with -1. Only type 5 adds the slave address.
        if (kind == 3 || kind == 5) {
            emit modbusBaudRateChanged();
            if (kind == 5)
                emit modbusSlaveAddressChanged();
            emit infoSensorSelfDefinedChanged(m_curInfo->selfDefinedType(-1),
                                              m_curInfo->selfDefinedPara(-1), -1);
        }
        break;
    }
    default:
        break;
    }
}

// Gives the current area's serial as text, or an empty string with no area.
QString LEDManager::currentAreaKey() const
{
    return m_curRect ? QString::number(m_curRect->serial()) : QString();
}

// An index outside 0..kMaxRects-1, or an empty slot, is rejected with no signal. With refresh
// false, only showColors and the area index are announced, and the area-level refresh is left to
// the caller.
void LEDManager::setShowRectIndex(int index, bool refresh)
{
    if (!m_curProgram || index < 0 || index >= KAVProgram::kMaxRects || !m_curProgram->rects[index])
        return;
    m_curRect = m_curProgram->rects[index];
    m_curInfo = firstItemOf(m_curRect);
    m_rectIndex = index;
    m_infoIndex = 0;
    emit showColorsChanged();
    emit rectIndexChanged(index);
    if (refresh)
        refreshAreaState(true);
}

// The index must fall within the area's items, so an empty area, whose item is the placeholder,
// rejects every index.
void LEDManager::setShowInfoIndex(int index)
{
    if (!m_curRect || index < 0 || index >= m_curRect->infos.size())
        return;
    m_curInfo = m_curRect->infos.at(index);
    m_infoIndex = index;
    emitItemSignals(true);
}
