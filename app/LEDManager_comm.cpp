// LEDManager: communication members whose protocol is not written yet; they change state
// and send nothing.
#include "app/LEDManager.h"

#include <QTimer>

void LEDManager::sendTestScanCmd() {}

void LEDManager::cmd_setScanPara(QString para)
{
    m_sentScanParas << para;
    emit currentScreenNameChanged();
}
