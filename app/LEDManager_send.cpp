// LEDManager: the send road. Screens to send queue up by screen-group index; each is
// generated in turn and handed to its controllers by the route of the communication mode.
#include "app/LEDManager.h"

#include <QRegularExpression>

#include <memory>

#include "app/KAVJackpot.h"
#include "generate/BigBuffer.h"
#include "generate/GenerateData.h"
#include "model/KAVProgram.h"
#include "model/KAVScreen.h"

namespace {
const QString kSplitTag = QStringLiteral("RIT|");

bool playsByClock(const KAVScreen *screen)
{
    if (screen)
        for (const KAVProgram *p : screen->programs)
            if (p && p->playMode == 1)
                return true;
    return false;
}

qint32 byteSum(const QByteArray &data)
{
    quint32 sum = 0;
    for (char c : data)
        sum += quint8(c);
    return qint32(sum);
}
} // namespace

void LEDManager::reportScreenProblem(const QString &problem)
{
    if (!problem.startsWith(kSplitTag)) {
        emit commandResult(0, problem);
        return;
    }
    const QString text = problem.mid(kSplitTag.size());
    if (canSplitProgram())
        emit commandResult(0xFE, text + QStringLiteral("<br>")
                                     + tr("Do you want to use the automatic split rectangle function"));
    else
        emit commandResult(0, text);
}

void LEDManager::reportToTargets(const QStringList &targets, const QString &text)
{
    for (const QString &t : targets)
        emit sendByNetStateChanged(t, text, -1);
}

KAVScreen *LEDManager::queuedScreen(const QString &key) const
{
    const int group = key.toInt();
    if (group < 0 || group >= m_screenGroups.size() || !m_screenGroups.at(group))
        return nullptr;
    return m_screenGroups.at(group)->currentScreen();
}

void LEDManager::setSendPosition(const QString &key)
{
    const std::shared_ptr<SendJob> job = key.isEmpty() ? nullptr : m_sendQueue.value(key);
    const bool wasWalking = m_sendQueueWalking;
    m_sendKey = job ? key : QString();
    m_sendQueueWalking = bool(job);
    m_currentJobTargets = job ? job->targets : QStringList();
    if (wasWalking && !m_sendQueueWalking)
        releaseSendMemory();
}

// An ended walk needs neither the generator's image nor the rooms it keeps for a next run:
// a send is seldom followed at once by another, and until then they would hold several
// times the play data. The local-network jobs' data and the transfer image go once no
// transfer holds them. Jobs sent through the server or the cloud keep their data: their
// controllers ask for it, or for its check, when they reply later.
void LEDManager::releaseSendMemory()
{
    if (m_sendQueueWalking)
        return;
    m_generator->releaseBuffers();
    if (m_playTransfers == 0) {
        for (const std::shared_ptr<SendJob> &job : qAsConst(m_sendQueue)) {
            if (!job || !job->handedToTransfers)
                continue;
            if (m_transferImage.isSharedWith(job->data))
                m_transferImage = QByteArray();
            job->data = QByteArray();
        }
    }
    BigBuffer::returnFreedMemory();
}

void LEDManager::playTransferEnded()
{
    if (m_playTransfers > 0)
        --m_playTransfers;
    if (m_playTransfers == 0)
        releaseSendMemory();
}

void LEDManager::sendData(int sleepSec)
{
    const int mode = m_communicationMode;
    if (mode == 0) {
        if (!m_curScreen)
            return;
        const QString problem = checkScreenBeforeSend(m_curScreen);
        if (!problem.isEmpty()) {
            reportScreenProblem(problem);
            return;
        }
        setSendPosition(QString());
        if (!isOnControllerHotspot()) {
            emit commandResult(0, QStringLiteral("NoConnectedMsg"));
            return;
        }
        transferDirect(sleepSec, 0);
        return;
    }
    if (mode == 3 && cloudStatus() != 2) {
        emit commandResult(0, tr("Cloud_NeedLogin"));
        return;
    }
    if (mode < 1 || mode > 3)
        return; // Bluetooth sends nothing
    if (m_sendQueueWalking) {
        emit commandResult(0, tr("WaitForUploadFinished"));
        return;
    }
    m_sendQueue.clear();
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    for (const QString &entry : m_clientNum.split(QLatin1Char(','))) {
        if (entry.isEmpty())
            continue;
        const int at = entry.indexOf(QLatin1Char('@'));
        const QString num = at < 0 ? entry : entry.left(at);
        const QString index = at < 0 ? QString() : entry.mid(at + 1);
        bool ok = false;
        const int group = decimal.match(index).hasMatch() ? index.toInt(&ok) : -1;
        // only a decimal index of an existing group names a screen
        if (!ok || group < 0 || group >= m_screenGroups.size()) {
            emit sendByNetStateChanged(num, tr("pleaseSelectScreenToSend"), -1);
            continue;
        }
        const QString key = QString::number(group);
        std::shared_ptr<SendJob> &job = m_sendQueue[key];
        if (!job)
            job = std::make_shared<SendJob>();
        job->targets << num;
    }
    if (m_sendQueue.isEmpty())
        return;
    setSendPosition(m_sendQueue.firstKey());
    generateQueuedScreen(true);
}

void LEDManager::generateQueuedScreen(bool first)
{
    const std::shared_ptr<SendJob> job = m_sendQueue.value(m_sendKey);
    if (!job)
        return;
    KAVScreen *screen = queuedScreen(m_sendKey);
    QString problem = screen ? checkScreenBeforeSend(screen) : tr("pleaseSelectScreenToSend");
    if (!problem.isEmpty()) {
        if (problem.startsWith(kSplitTag))
            problem.remove(0, kSplitTag.size());
        reportToTargets(job->targets, problem);
        sendNextScreen();
        return;
    }
    if (first && m_autoSend && KAVJackpot::needsAmount(screen)) {
        QString amount;
        if (!KAVJackpot::readAmount(jackpotProgram(), m_appFolder, m_jackpotWaitMs, &amount)) {
            showMsg(QStringLiteral("ReadLottoFailed"), 0, QString());
            // nothing is sent, and the next send is not refused as still running
            m_sendQueue.clear();
            setSendPosition(QString());
            return;
        }
        // the operator's items keep the placeholder for the next day's amount
        std::unique_ptr<KAVScreen> clone(screen->clone());
        KAVJackpot::substitute(clone.get(), amount);
        emit generateCurrentScreenData(clone.get());
        return;
    }
    emit generateCurrentScreenData(screen);
}

void LEDManager::sendNextScreen()
{
    if (!m_sendQueueWalking) {
        if (m_autoSend)
            disconnectCloud();
        return;
    }
    auto it = m_sendQueue.find(m_sendKey);
    if (it != m_sendQueue.end())
        ++it;
    if (it == m_sendQueue.end()) {
        setSendPosition(QString());
        return;
    }
    setSendPosition(it.key());
    generateQueuedScreen(false);
}

void LEDManager::generateComplete(bool bResult)
{
    if (!bResult)
        return;
    QByteArray data = m_generator->data;
    data.remove(0, 3); // controllers get the image from its fourth byte
    const int mode = m_communicationMode;
    if (mode == 4)
        return;
    const std::shared_ptr<SendJob> job = m_sendQueue.value(m_sendKey);
    if (!m_sendQueueWalking || !job)
        return;
    // the queued screen's own card and programs, not the one open in the editor
    const KAVScreen *screen = queuedScreen(m_sendKey);
    const qint64 capacity = qint64(screen ? screen->cardMemorySize() : 0) * 1048576;
    if (data.size() > capacity) {
        reportToTargets(job->targets, KAVTransferTask::capacityText(data.size(), capacity));
        sendNextScreen();
        return;
    }
    job->data = data;
    job->sum = byteSum(data);
    setTransferImage(data);
    if (mode == 2) {
        QByteArray frame;
        if (playsByClock(screen)) {
            m_command.correctTime(frame);
            // an earlier screen's controllers may still be owed their own data check
            if (m_postSendAction.code != 2)
                m_postSendAction.waiting.clear();
            m_postSendAction.code = 2;
            for (const QString &t : job->targets)
                if (!m_postSendAction.waiting.contains(t))
                    m_postSendAction.waiting << t;
        }
        if (frame.isEmpty())
            m_command.dataCheck(frame, data);
        sendFrameToTargets(frame, 1, true, -1);
        sendNextScreen();
    } else if (mode == 1) {
        job->handedToTransfers = true;
        for (const QString &t : job->targets) {
            if (const NetworkControllerInfo *c = m_controllerList->find(t)) {
                emit sendByNetStateChanged(t, tr("Sending..."), -1);
                // one task per controller, with the job's data and sum by value
                transferToHost(c->ip, m_sendKey, t, 0);
            } else {
                emit sendByNetStateChanged(t, tr("NotConnected"), -1);
            }
        }
        sendNextScreen(); // the next screen generates while these transfers run
    } else if (mode == 3) {
        cloud_Upload(job->targets.join(QLatin1Char(',')), QString(), 0);
    }
}
