// The test scan mode: the controller shows a test picture with one candidate scan value
// after another until the operator sees a correct picture.
#include "LEDManager.h"

#include <QTcpSocket>
#include <QTimer>

#include "comm/KAVTimings.h"

void LEDManager::showTestView()
{
    if (m_communicationMode == 0) {
        checkDirect(m_direct.password, [this](const DirectCall &call) {
            if (call.code != KAVDirectLink::Connected)
                reportDirectFailure(call);
            else
                emit canShowTestView();
        });
        return;
    } else if (m_communicationMode == 4) {
        return;
    }
    emit canShowTestView();
}

void LEDManager::cmd_startTestScan()
{
    if (m_communicationMode == 0 && !isOnControllerHotspot()) {
        emit commandResult(0, QStringLiteral("NoConnectedMsg"));
        return;
    }
    // a candidate shown by Prev or Next is kept: the scan goes on from there
    keepShownTestScan();
    emit scanStateChanged(true);
    m_testScanIndex = m_curScreen ? m_curScreen->scanIndex() : 0;
    m_testScanTimer->start(4000);
    sendTestScanCmd();
}

void LEDManager::cmd_stopTestScan()
{
    if (m_testScanTimer && m_testScanTimer->isActive())
        m_testScanTimer->stop();
    keepShownTestScan();
    emit scanStateChanged(false);
}

void LEDManager::testScanStepShown()
{
    const QStringList candidates = m_curScreen ? m_curScreen->scanNumbers() : QStringList();
    if (m_testScanIndex >= 1 && m_testScanIndex <= candidates.size())
        m_testScanShown = candidates.at(m_testScanIndex - 1).toInt();
    emit correctScan(m_testScanIndex - 1);
}

void LEDManager::keepShownTestScan()
{
    const int scan = m_testScanShown;
    m_testScanShown = -1;
    if (scan < 0 || !m_curScreen || scan == m_curScreen->scanNumber())
        return;
    setScreenScan(scan);
    emit screenScanChanged();
}

void LEDManager::moveTestScanIndex(bool next)
{
    if (!next)
        m_testScanIndex = qMax(0, m_testScanIndex - 2);
    sendTestScanCmd();
}

void LEDManager::sendTestScanCmd()
{
    m_postSendAction = PostSendAction();
    if (!m_curScreen)
        return;
    const QStringList candidates = m_curScreen->scanNumbers();
    if (candidates.isEmpty())
        return;
    ++m_testScanIndex;
    if (m_testScanIndex > candidates.size())
        m_testScanIndex = 1;
    const int value = candidates.at(m_testScanIndex - 1).toInt();
    QByteArray bytes, f;
    m_curScreen->scanTestBytes(0, 65535, 65535, value, 2, m_curScreen->colorWay(), m_curScreen->hxyPara(),
                               m_curScreen->settingLock(), bytes);
    m_command.testScan(f, bytes);
    switch (m_communicationMode) {
    case 0:
        // the step counts once the controller answered it; a tick while one is on its way
        // is left out, so that steps never pile up behind a slow controller
        if (m_testScanStepPending) {
            --m_testScanIndex;
            return;
        }
        m_testScanStepPending = true;
        askDirect(f, [this](const DirectCall &call, const QByteArray &) {
            m_testScanStepPending = false;
            if (call.code != KAVDirectLink::Connected) {
                reportDirectFailure(call);
                m_testScanTimer->stop();
                keepShownTestScan();
                emit scanStateChanged(false);
                return;
            }
            testScanStepShown();
        });
        return;
    case 1: {
        m_clientNum = m_clientNum.section(QLatin1Char(','), 0, 0);
        // The step's outcome arrives with the reply; a controller not in the list gets nothing.
        if (const NetworkControllerInfo *c = m_controllerList->find(m_clientNum)) {
            awaitLanReply(m_clientNum, TestScanStep);
            sendCommandToHost(c->ip, f, m_clientNum, 1, true);
            return;
        }
        break;
    }
    case 2:
    case 3:
        m_clientNum = m_clientNum.section(QLatin1Char(','), 0, 0);
        if (m_communicationMode == 2)
            m_tcpServer.sendData(f, m_clientNum, 1, nullptr);
        else
            sendToCloud(f, m_clientNum, 1);
        break;
    default:
        return;
    }
    testScanStepShown();
}
