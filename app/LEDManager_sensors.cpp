// LEDManager: extended inputs, Modbus settings and the sensor areas of the current screen.
#include "app/LEDManager.h"

#include <cmath>

#include "app/KAVExtendedIO.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"

QList<int> LEDManager::sensorKindsOnScreen() const
{
    QList<int> kinds;
    if (!m_curScreen)
        return kinds;
    for (const KAVProgram *program : m_curScreen->programs)
        for (const KAVRect *area : program->rects)
            if (area && area->type() == 11 && !area->infos.isEmpty())
                kinds << area->infos.first()->sensorType();
    return kinds;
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
    if (!m_curScreen)
        return QStringLiteral(";");
    return KAVExtendedIO::ioEnabledPara(m_curScreen->extIOPins, m_curScreen->extModules,
                                        sensorKindsOnScreen());
}

QString LEDManager::getSupportedFunctionsPara() const
{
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
    if (!m_curScreen)
        return false;
    for (const KAVProgram *program : m_curScreen->programs)
        for (const KAVRect *area : program->rects) {
            if (!area || area->type() != type)
                continue;
            if (type != 11 || st < 0)
                return true;
            if (!area->infos.isEmpty() && area->infos.first()->sensorType() == st)
                return true;
        }
    return false;
}

int LEDManager::sensorRectCount(int type) const
{
    return int(sensorKindsOnScreen().count(type));
}

QString LEDManager::sensorActionPara(int sensorType, int index, int paraType) const
{
    if (!m_curScreen || index < 0)
        return QString();
    const KAVInfo *chosen = nullptr;
    int seen = 0;
    for (const KAVProgram *program : m_curScreen->programs) {
        for (const KAVRect *area : program->rects) {
            if (!area || area->type() != 11 || area->infos.isEmpty()
                || area->infos.first()->sensorType() != sensorType)
                continue;
            if (seen++ == index) {
                chosen = area->infos.first();
                break;
            }
        }
        if (chosen)
            break;
    }
    if (!chosen || sensorType != 1)
        return QString();
    const QStringList c = chosen->sensorClassList(); // repaired: a counter has all its entries
    // More decimals than 9 would overflow the value sent; fewer than none mean none.
    const double scale = std::pow(10.0, qBound(0, c.value(8).toInt(), 9));
    if (paraType == 0)
        return QString::number(qint64(c.value(4).toDouble() * scale));
    const double a = c.value(2).toDouble() * scale;
    const double b = c.value(3).toDouble() * scale;
    const double v = c.value(10) == QLatin1String("0") ? std::min(a, b) : std::max(a, b);
    return QString::number(qint64(v));
}

void LEDManager::setSensorColor(int tp, QString clr)
{
    if (!m_curInfo || m_curInfo->type() != 11 || !KAVExtendedIO::isStorableValue(clr))
        return;
    QStringList c = m_curInfo->sensorClassList();
    const QString classSep = KAVResource::instance()->sensorClassSeparator();
    if (tp < 200) {
        const int i = tp - 100;
        if (i < 0 || i >= c.size())
            return;
        c[i] = clr;
    } else {
        const int i = tp - 199;
        if (i < 0 || i >= c.size())
            return;
        QStringList items = c.at(i).split(classSep);
        if (items.size() <= 3)
            return; // not a measurement class
        items[3] = clr;
        c[i] = items.join(classSep);
    }
    if (!m_curInfo->setSensorPara(c.join(KAVResource::instance()->sensorParaSeparator())))
        return;
    emit sensorTextColorChanged(tp, clr);
    refreshNow();
}

// Stores a self-defined display value of the current sensor item; when the area can no
// longer hold the item, the old value is put back and QML told so.
void LEDManager::applySensorLevels(const std::function<void()> &apply,
                                   const std::function<void()> &restore)
{
    apply();
    if (fitRectToContent()) {
        emit rectMinHeightChanged();
        emit rectMinWidthChanged();
        emit rectWidthChanged();
        emit rectHeightChanged();
        emit rectPosLeftChanged();
        emit rectPosTopChanged();
        refreshNow();
    } else {
        restore();
        emit infoOutofArea();
        emit infoSensorParaChanged();
    }
}

void LEDManager::setSensorSelfDefinedType(int type, int classIndex)
{
    if (!m_curInfo || m_curInfo->type() != 11)
        return;
    KAVInfo *item = m_curInfo;
    const int old = item->selfDefinedType(classIndex);
    applySensorLevels([=] { item->setSelfDefinedType(type, classIndex); },
                      [=] { item->setSelfDefinedType(old, classIndex); });
}

void LEDManager::setSensorSelfDefinedString(QString para, int classIndex)
{
    if (!m_curInfo || m_curInfo->type() != 11)
        return;
    KAVInfo *item = m_curInfo;
    const QString old = item->selfDefinedPara(classIndex);
    applySensorLevels([=] { item->setSelfDefinedPara(para, classIndex); },
                      [=] { item->setSelfDefinedPara(old, classIndex); });
}
