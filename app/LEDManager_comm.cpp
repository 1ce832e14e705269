// LEDManager: the communication members the rest of the program already calls. The
// controller protocol fills them in; until then they change state and send nothing.
#include "app/LEDManager.h"

#include <QTimer>

void LEDManager::setCommunicationMode(int mode)
{
    if (mode == m_communicationMode)
        return;
    m_communicationMode = mode;
    m_tools.setIntValue(QStringLiteral("CommunicationMode"), mode);
    if (m_onlineCheckTimer)
        m_onlineCheckTimer->start();
    emit communicationModeChanged();
}

void LEDManager::setLanMode(int mode)
{
    m_lanMode = mode;
    if (m_networkPasswordTimer)
        m_networkPasswordTimer->start();
    if (m_onlineCheckTimer)
        m_onlineCheckTimer->start();
    emit lanModeChanged();
}

void LEDManager::sendUdpSearchCommand() {}
void LEDManager::sendTestScanCmd() {}
void LEDManager::fnAutoSend() {}
void LEDManager::generateComplete(bool) {}

void LEDManager::cmd_setScanPara(QString para)
{
    m_sentScanParas << para;
    emit currentScreenNameChanged();
}
