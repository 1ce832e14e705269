// Commands to controllers that need no state of their own: each builds its frame and
// leaves by one of the two routes.
#include "LEDManager.h"

void LEDManager::sendCommandWithReply(QByteArray frame)
{
    switch (m_communicationMode) {
    case 0:
        sendDirectCommand(frame, true, true, true);
        break;
    case 4:
        break;
    default:
        sendFrameToTargets(frame, 1, true, -1);
        break;
    }
}

void LEDManager::sendCommandWriteOnly(QByteArray frame)
{
    if (m_communicationMode == 0)
        sendDirectCommand(frame, false, false, true);
    else
        sendCommandWithReply(frame);
}

void LEDManager::cmd_setBright(uchar val)
{
    QByteArray f;
    m_command.setBright(f, val);
    sendCommandWithReply(f);
}

void LEDManager::cmd_setFrequency(uchar val)
{
    QByteArray f;
    m_command.setFrequency(f, val);
    sendCommandWithReply(f);
}

void LEDManager::cmd_Brightening(int type)
{
    QByteArray f;
    m_command.brightening(f, type);
    sendCommandWithReply(f);
}

void LEDManager::cmd_setCloseWiFi(int para)
{
    if (m_communicationMode != 0)
        return;
    QByteArray f;
    m_command.closeWiFi(f, para, true);
    sendCommandWithReply(f);
}

void LEDManager::cmd_test_AllBright()
{
    QByteArray f;
    m_command.testPattern(f, 2);
    sendCommandWriteOnly(f);
}

void LEDManager::cmd_test_Left()
{
    QByteArray f;
    m_command.testPattern(f, 0);
    sendCommandWriteOnly(f);
}

void LEDManager::cmd_test_Right()
{
    QByteArray f;
    m_command.testPattern(f, 1);
    sendCommandWriteOnly(f);
}

void LEDManager::cmd_test_exit()
{
    QByteArray f;
    m_command.timerPowerOn(f);
    sendCommandWriteOnly(f);
}
