// LEDManager: extended inputs, Modbus settings and the sensor areas of the current screen.
#include "app/LEDManager.h"

#include "app/KAVExtendedIO.h"
#include "model/KAVInfo.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"
#include "model/KAVSensorAreas.h"
#include "model/KAVSensorLevels.h"

QList<int> LEDManager::sensorKindsOnScreen() const
{
    // Gives one entry per sensor area, so a kind can appear more than once. sensorRectCount relies
    // on this when it counts occurrences.
    return KAVSensorAreas::kinds(m_curScreen);
}

// --- Modbus ----------------------------------------------------------------------------

QString LEDManager::modbusBaudRate() const { return m_curScreen ? m_curScreen->modbusBaudRate : QString(); }

void LEDManager::setModbusBaudRate(QString v)
{
    if (!m_curScreen || v == m_curScreen->modbusBaudRate)
        return;
    m_curScreen->modbusBaudRate = v;
    emit modbusBaudRateChanged();
}

// Without a current screen the address reads as 1.
int LEDManager::modbusSlaveAddress() const { return m_curScreen ? m_curScreen->modbusSlaveAddress : 1; }

void LEDManager::setModbusSlaveAddress(int v)
{
    if (!m_curScreen || v == m_curScreen->modbusSlaveAddress)
        return;
    m_curScreen->modbusSlaveAddress = v;
    emit modbusSlaveAddressChanged();
}

QString LEDManager::modbusSlaveResponseTime() const
{
    return m_curScreen ? m_curScreen->modbusSlaveResponseTime : QString();
}

void LEDManager::setModbusSlaveResponseTime(const QString &v)
{
    if (!m_curScreen || v == m_curScreen->modbusSlaveResponseTime)
        return;
    m_curScreen->modbusSlaveResponseTime = v;
    emit modbusSlaveResponseTimeChanged();
}

// --- extended inputs --------------------------------------------------------------------

QString LEDManager::extendedIOPinName() const
{
    return m_curScreen ? KAVExtendedIO::pinNames(m_curScreen->extIOPins) : QString();
}

QString LEDManager::getIOEnabledPara() const
{
    // Without a current screen the text is ";".
    if (!m_curScreen)
        return QStringLiteral(";");
    return KAVExtendedIO::ioEnabledPara(m_curScreen->extIOPins, m_curScreen->extModules,
                                        sensorKindsOnScreen());
}

QString LEDManager::getSupportedFunctionsPara() const
{
    // Without a current screen the text is "0,0,0,0,0", one 0 per entry.
    if (!m_curScreen)
        return QStringLiteral("0,0,0,0,0");
    return KAVExtendedIO::supportedFunctionsPara(m_curScreen->extModules, sensorKindsOnScreen());
}

void LEDManager::getScreenExtIO()
{
    emit extendedIOEnabledChanged();
    if (m_curScreen)
        emit screenExtentedIOChanged(m_curScreen->extendedIOPara());
}

void LEDManager::setScreenExtIO(QString index, QString val, bool bLock)
{
    Q_UNUSED(bLock)
    if (!m_curScreen)
        return;
    // The index "-1" clears the whole map, and the value is ignored. bLock is never read.
    if (index == QLatin1String("-1")) {
        m_curScreen->extIOMap.clear();
        return;
    }
    // A key or value with the stored text's separators would come back split differently.
    if (!KAVExtendedIO::isStorableKey(index) || !KAVExtendedIO::isStorableValue(val))
        return;
    m_curScreen->extIOMap.insert(index, val);
}

void LEDManager::setScreenProgramExtFunction(QString val)
{
    // Text containing ';' is ignored, and the old text stays.
    if (m_curScreen && !val.contains(QLatin1Char(';')))
        m_curScreen->extIOText = val;
}

void LEDManager::emitExtendedState()
{
    emit extendedFunctionEnabledChanged();
    emit extendedIOEnabledChanged();
}

void LEDManager::openExtendedIOView()
{
    emit commandResult(0, QStringLiteral("openExtendedIOView"));
}

// --- sensor areas ---------------------------------------------------------------------

bool LEDManager::hasSpecialRect(int type, int st) const
{
    return KAVSensorAreas::hasArea(m_curScreen, type, st);
}

int LEDManager::sensorRectCount(int type) const
{
    // Counts the occurrences of the type in the kinds list. For example, the list {2, 5, 2} and
    // type 2 gives 2.
    return int(sensorKindsOnScreen().count(type));
}

QString LEDManager::sensorActionPara(int sensorType, int index, int paraType) const
{
    const KAVInfo *chosen = KAVSensorAreas::nthItem(m_curScreen, sensorType, index);
    // Only a counter area gives a value. Any other sensor type, or an index with no item, gives an
    // empty string, as does an action the counter lacks.
    if (!chosen || sensorType != KAVSensorAreas::kCounter)
        return QString();
    // the class list is repaired: a counter has all its entries
    const auto value = KAVSensorAreas::counterActionValue(chosen->sensorClassList(), paraType);
    return value ? QString::number(*value) : QString();
}

void LEDManager::setSensorColor(int tp, QString clr)
{
    // Only infos of type 11 are changed, and only with a colour value that can be stored.
    if (!m_curInfo || m_curInfo->type() != 11 || !KAVExtendedIO::isStorableValue(clr))
        return;
    // The colour is set in a copy of the class list. If either setColour or setSensorPara fails,
    // nothing is emitted and no redraw happens.
    QStringList c = m_curInfo->sensorClassList();
    if (!KAVSensorAreas::setColour(c, tp, clr, KAVResource::instance()->sensorClassSeparator()))
        return;
    if (!m_curInfo->setSensorPara(c.join(KAVResource::instance()->sensorParaSeparator())))
        return;
    emit sensorTextColorChanged(tp, clr);
    refreshNow();
}

// After a self-defined value was offered: the area's new size, or, when the area could
// not hold the item and the old value was put back, the refusal.
void LEDManager::announceSensorLevels(bool kept)
{
    // When the value was kept, the area's geometry is announced again and redrawn. Otherwise the
    // views are told the item did not fit and the parameter was put back.
    if (kept) {
        emit rectMinHeightChanged();
        emit rectMinWidthChanged();
        emit rectWidthChanged();
        emit rectHeightChanged();
        emit rectPosLeftChanged();
        emit rectPosTopChanged();
        refreshNow();
    } else {
        emit infoOutofArea();
        emit infoSensorParaChanged();
    }
}

void LEDManager::setSensorSelfDefinedType(int type, int classIndex)
{
    if (!m_curInfo || m_curInfo->type() != 11)
        return;
    // The lambda lets KAVSensorLevels fit the rect to its content. The flag that setType returns
    // decides which signals announceSensorLevels sends. setSensorSelfDefinedString does the same
    // with setText.
    announceSensorLevels(KAVSensorLevels::setType(m_curInfo, type, classIndex,
                                                  [this] { return fitRectToContent(); }));
}

void LEDManager::setSensorSelfDefinedString(QString para, int classIndex)
{
    if (!m_curInfo || m_curInfo->type() != 11)
        return;
    announceSensorLevels(KAVSensorLevels::setText(m_curInfo, para, classIndex,
                                                  [this] { return fitRectToContent(); }));
}
