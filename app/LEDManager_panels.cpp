// LEDManager: the items of the current area, the used stretch of a video, the pages of a
// text preview, the colour palette and the small questions the property panels ask.
#include "app/LEDManager.h"

#include "model/KAVInfo.h"
#include "model/KAVPalette.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"
#include "model/KAVSensorAreas.h"
#include "model/KAVSensorPara.h"

namespace {

// Items whose preview is laid out in pages that the operator browses.
bool hasPages(const KAVInfo *item)
{
    if (!item)
        return false;
    const int t = item->type();
    return t == KAVInfo::Caption || t == KAVInfo::RichText || t == KAVInfo::Sheet;
}

bool isTextArea(const KAVRect *area)
{
    return area && (area->type() == 0 || area->type() == 7);
}

} // namespace

// --- items of the current area ----------------------------------------------------------

void LEDManager::addCaption(QString para)
{
    // Items of an area share its type: captions and animations only.
    if (!isTextArea(m_curRect))
        return;
    auto *item = new KAVInfo(m_curRect->type(), m_languageIndex, m_curRect);
    item->setContent(para);
    m_curRect->infos.append(item);
    m_curInfo = item;
    // The preview id names the current item by its position.
    m_infoIndex = m_curRect->infos.size() - 1;
    emitItemSignals(true);
}

void LEDManager::clearCaption()
{
    if (!isTextArea(m_curRect))
        return;
    auto *item = new KAVInfo(m_curRect->type(), m_languageIndex, m_curRect);
    item->setContent(tr("PleaseInputMsg"));
    const QList<KAVInfo *> old = m_curRect->infos;
    m_curRect->infos = {item};
    m_curInfo = item;
    m_infoIndex = 0;
    qDeleteAll(old);
    emitItemSignals(true);
}

void LEDManager::deleteCaption(int index)
{
    if (!m_curRect || index < 0 || index >= m_curRect->infos.size())
        return;
    KAVInfo *removed = m_curRect->infos.takeAt(index);
    m_curInfo = firstItemOf(m_curRect);
    m_infoIndex = 0;
    delete removed;
    emitItemSignals(true);
}

void LEDManager::showNextProgram(bool bNext)
{
    if (!m_curScreen || m_curScreen->programs.isEmpty())
        return;
    const int count = m_curScreen->programs.size();
    const int at = qBound(0, m_programIndex, count - 1);
    setShowProgramIndex(bNext ? (at + 1) % count : (at + count - 1) % count);
}

void LEDManager::resetImageRect(QString para)
{
    if (!m_curRect || m_curRect->type() != KAVInfo::Picture)
        return;
    QList<KAVInfo *> fresh;
    for (const QString &part : para.split(QLatin1Char(','))) {
        auto *item = new KAVInfo(KAVInfo::Picture, m_languageIndex, m_curRect);
        item->setContent(part);
        fresh << item;
    }
    const QList<KAVInfo *> old = m_curRect->infos;
    m_curRect->infos = fresh;
    // The current item must never point at one of the items deleted below.
    m_curInfo = firstItemOf(m_curRect);
    m_infoIndex = 0;
    qDeleteAll(old);
    emitItemSignals(true);
}

void LEDManager::setSensorSelfDefinedModel(int index, int classIndex)
{
    if (!m_curInfo || m_curInfo->type() != KAVInfo::Sensor)
        return;
    QStringList rows;
    KAVInfo::levelTable(rows, index);
    if (rows.isEmpty())
        return; // not one of the built-in tables
    if (classIndex != -1) {
        // A class's levels go to the dialog first; the item changes when it is accepted.
        const KAVResource *r = KAVResource::instance();
        for (QString &row : rows)
            row.replace(QLatin1Char(','), r->sensorSelfDefinedStringSeparator());
        emit infoSensorSelfDefinedChanged(0, rows.join(r->sensorSelfDefinedSeparator()), classIndex);
        return;
    }
    m_curInfo->setSelfDefinedLevels(index, -1);
    if (!fitRectToContent())
        m_curInfo->setSelfDefinedLevels(0, -1);
    emit infoSensorSelfDefinedChanged(m_curInfo->selfDefinedType(-1), m_curInfo->selfDefinedPara(-1), -1);
    refreshNow();
}

int LEDManager::rectInfoCount() const
{
    return m_curRect ? m_curRect->infos.size() : 0;
}

// --- the used stretch of a video --------------------------------------------------------

int LEDManager::captureStart() const { return m_curInfo ? m_curInfo->captureStart() : 0; }
int LEDManager::captureLength() const { return m_curInfo ? m_curInfo->captureLength() : 0; }
int LEDManager::videoDuration() const { return m_curInfo ? m_curInfo->videoDuration() : 0; }
int LEDManager::videoFPS() const { return m_curInfo ? m_curInfo->videoFPS() : 0; }
int LEDManager::videoSkipping() const { return m_curInfo ? m_curInfo->videoSkipping() : 1; }

void LEDManager::setCaptureStart(int v)
{
    if (!m_curInfo)
        return;
    v = qMax(0, v);
    // Without an open video the range is kept as given: a project whose video is missing
    // must not lose it.
    const int duration = m_curInfo->videoDuration();
    if (duration > 0) {
        v = qMin(v, duration);
        if (v + m_curInfo->captureLength() > duration) {
            m_curInfo->setCaptureLength(duration - v);
            emit captureLengthChanged();
        }
    }
    m_curInfo->setCaptureStart(v);
    emit captureStartChanged();
    refreshNow();
}

void LEDManager::setCaptureLength(int v)
{
    if (!m_curInfo)
        return;
    v = qMax(0, v);
    const int duration = m_curInfo->videoDuration();
    if (duration > 0)
        v = qMin(v, qMax(0, duration - m_curInfo->captureStart()));
    m_curInfo->setCaptureLength(v);
    emit captureLengthChanged();
}

// --- pages of a text preview ------------------------------------------------------------

int LEDManager::frameCount() const { return hasPages(m_curInfo) ? m_curInfo->pageCount() : 0; }
int LEDManager::curFrame() const { return hasPages(m_curInfo) ? m_curInfo->currentPage() + 1 : 0; }

bool LEDManager::canPrevFrame() const
{
    return hasPages(m_curInfo) && m_curInfo->currentPage() > 0 && m_curInfo->pageCount() > 1;
}

bool LEDManager::canNextFrame() const
{
    return hasPages(m_curInfo) && m_curInfo->currentPage() < m_curInfo->pageCount() - 1;
}

void LEDManager::showNextFrame(bool next)
{
    if (!m_curInfo)
        return;
    if (hasPages(m_curInfo)) {
        const int page = m_curInfo->currentPage();
        const int count = m_curInfo->pageCount();
        if (next && page < count - 1)
            m_curInfo->setCurrentPage(page + 1);
        else if (!next && page >= 1 && count >= 2)
            m_curInfo->setCurrentPage(page - 1);
    }
    refreshNow();
    emit canNextFrameChanged();
    emit canPrevFrameChanged();
    emit curFrameChanged();
}

// --- colours ----------------------------------------------------------------------------

QStringList LEDManager::showColors() const
{
    if (!m_curScreen)
        return {};
    return KAVPalette::colours(m_curScreen->colorCount(), m_curRect ? m_curRect->type() : -1,
                               m_tools.stringValue(QStringLiteral("userColors")));
}

bool LEDManager::showJBS() const
{
    return isTextArea(m_curRect) && m_curScreen && m_curScreen->isFullColor();
}

bool LEDManager::colourPickerTargetExists(int type) const
{
    if (type >= 0 && type <= 13)
        return true; // a colour property of the current item
    if (type <= 100 || !m_curInfo || m_curInfo->type() != KAVInfo::Sensor)
        return false;
    // Sensor text colours: the entry or class the code names must exist.
    QStringList classes = m_curInfo->sensorClassList();
    return KAVSensorAreas::setColour(classes, type, QStringLiteral("#ff0000"),
                                     KAVResource::instance()->sensorClassSeparator());
}

void LEDManager::showColorPicker(int type, QString clr)
{
    if (colourPickerTargetExists(type))
        emit showColorPickerCalled(type, clr);
}

void LEDManager::showSheetsDialog(QString sheetName)
{
    emit showSheets(sheetName);
}

// --- questions and re-reads of the panels ---------------------------------------------------

bool LEDManager::hasBackground(int type) const
{
    if (!m_curProgram)
        return false;
    const bool textureSet = m_curScreen && m_curScreen->useBKXCZ();
    if (type == 0)
        return m_curProgram->bkPara != QLatin1String("0-0-0") && !textureSet;
    for (const KAVRect *area : m_curProgram->rects) {
        if (!area)
            continue;
        if (area->bkPara != QLatin1String("0-0-0"))
            return true;
        if (area->xczPara != QLatin1String("0") && !textureSet)
            return true;
    }
    return false;
}

bool LEDManager::hasDateRect() const
{
    if (!m_curScreen)
        return false;
    for (const KAVProgram *program : m_curScreen->programs)
        if (program->hasDateRect())
            return true;
    return false;
}

void LEDManager::changeBKXCZPara(int type)
{
    if (type == 0)
        emit rectBKParaChanged();
    else
        emit rectXCZParaChanged();
}

void LEDManager::updateSettings(bool)
{
    emit allCardChanged();
    emit allScanDescChanged();
    emit allScanNumsChanged();
    emit allWorkModeChanged();
}
