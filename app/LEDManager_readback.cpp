// Program read-back: the summary block the last play data left in controller memory is
// read in pieces, checked and rebuilt as the current screen; the same reader fetches the
// phone messages a transfer carries forward.
#include <QJsonDocument>
#include <QTcpSocket>

#include "LEDManager.h"
#include "comm/KAVBlockRead.h"
#include "comm/KAVMemoryRead.h"
#include "cloud/KAVCloudProtocol.h"
#include "comm/KAVTimings.h"

namespace {

const QString kSummaryMark = QStringLiteral("DuvUvizeDiz");
const QString kPartMark = QStringLiteral("-K)HPHMSG(V-");

} // namespace

// The reads themselves are shared with the transfer tasks, which run on other threads.
KAVMemoryRead::Link LEDManager::memoryLink(QTcpSocket *socket) const
{
    return KAVMemoryRead::Link{socket, &m_command, m_communicationMode == 1};
}

int LEDManager::blockExchange(QTcpSocket *socket, QByteArray &frame, const QString &name, int expected, int waitMs)
{
    return KAVMemoryRead::exchange(memoryLink(socket), frame, name, expected, waitMs);
}

bool LEDManager::readModeFrame(QTcpSocket *socket, const QString &name, bool open)
{
    return KAVMemoryRead::readMode(memoryLink(socket), name, open);
}

int LEDManager::readBlock(QTcpSocket *socket, QByteArray &out, int start, QString name, int seconds,
                          bool withReadMode)
{
    return KAVMemoryRead::readBlock(memoryLink(socket), out, start, name, seconds, withReadMode);
}

QByteArray LEDManager::phoneMessagesOf(const QByteArray &block)
{
    return KAVMemoryRead::phoneMessagesOf(block);
}

void LEDManager::readPhoneMessages(QTcpSocket *socket, QByteArray &out, QString name)
{
    KAVMemoryRead::readPhoneMessages(memoryLink(socket), out, name);
}

void LEDManager::placeReadScreen(KAVScreen *screen)
{
    if (m_curGroupIndex < 0 || m_curGroupIndex >= m_screenGroups.size())
        m_curGroupIndex = 0;
    ScreenGroup *group = m_screenGroups.at(m_curGroupIndex);
    // the slot of its edition and colour class; the screen there before is emptied and goes,
    // once the editor's selection no longer points into it (a send job has its own data)
    KAVScreen *old = group->setScreen(screen);
    if (old) {
        if (m_curScreen == old) {
            m_curScreen = nullptr;
            m_curProgram = nullptr;
            m_curRect = nullptr;
            m_curInfo = nullptr;
        }
        old->clearPrograms();
        delete old;
    }
    refreshScreen();
    emit mainViewEditionChanged();
    emit colorTypeChanged();
    reportContentLimits({screen});
}

bool LEDManager::readBackBlockedByEditor(const QString &num)
{
    if (m_tableDialog.isNull())
        return false;
    if (!num.isEmpty())
        emit sendByNetStateChanged(num, tr("closeTableEditorFirst"), -1);
    emit commandResult(0, tr("closeTableEditorFirst"));
    return true;
}

bool LEDManager::applyReadBack(const QByteArray &summary)
{
    const QString text = QString::fromUtf8(summary);
    if (!text.startsWith(kSummaryMark))
        return false;
    const QStringList parts = text.split(kPartMark, Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(parts.at(2).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    bool unknownArea = false;
    KAVScreen *screen = readScreenJson(doc.object(), &unknownArea);
    if (!screen)
        return false;
    if (!screen->isConfigValid() || m_screenGroups.isEmpty()) {
        delete screen;
        return false;
    }
    const QJsonObject s = doc.object().value(QStringLiteral("Screen")).toObject();
    if (!s.contains(QStringLiteral("mainViewEdition")) || screen->mainViewEdition == -1)
        screen->mainViewEdition = parts.at(1) == QLatin1String("S") ? 1 : 2;
    ScreenGroup::ensureProgram(screen, m_languageIndex);
    placeReadScreen(screen);
    if (unknownArea)
        emit commandResult(0, tr("needLatestVersion"));
    return true;
}

void LEDManager::cmd_readProgram()
{
    cmd_readProgram(m_direct.controllerAddress);
}

void LEDManager::cmd_readProgram(QString ip)
{
    m_postSendAction = PostSendAction();
    const KAVTimings t = KAVTimings::current();
    const bool direct = m_communicationMode == 0;
    QHostAddress target;
    quint16 port = KAVDirectLink::port;
    switch (m_communicationMode) {
    case 0:
        if (!isOnControllerHotspot()) {
            emit commandResult(0, QStringLiteral("NoConnectedMsg"));
            return;
        }
        target = QHostAddress(ip);
        break;
    case 1: {
        // the controller chosen last (a send leaves "number@screen" entries)
        if (ip == m_direct.controllerAddress)
            ip = selectedControllers().value(0);
        const NetworkControllerInfo *entry = m_controllerList->find(ip);
        if (!entry) {
            emit commandResult(0, tr("CannotFindController"));
            return;
        }
        target = entry->ip;
        port = KAVDiscovery::kControllerTcpPort;
        break;
    }
    case 2: {
        // The answers come back through the server's client data; one controller is read.
        resetServerReadBack();
        const QString num = selectedControllers().value(0);
        if (num.isEmpty() || !m_tcpServer.loggedIn().contains(num)) {
            emit commandResult(0, tr("CannotFindController"));
            return;
        }
        QByteArray f;
        m_command.readMemory33(f);
        m_tcpServer.sendData(f, num, 1, nullptr);
        return;
    }
    case 3: {
        const QString num = selectedControllers().value(0);
        quint32 n = 0;
        if (!KAVCloudProtocol::deviceNumber(num, &n)) {
            emit commandResult(0, tr("CannotFindController"));
            return;
        }
        cloud_GetProgramFile(num);
        return;
    }
    default:
        resetServerReadBack();
        return;
    }

    QTcpSocket socket;
    if (direct)
        socket.bind(m_direct.localAddress());
    socket.connectToHost(target, port);
    if (!socket.waitForConnected(t.connectMs)) {
        socket.abort();
        if (direct) {
            emit commandResult(0, QStringLiteral("NoConnectedMsg"));
        } else {
            emit sendByNetStateChanged(ip, QStringLiteral("ConnectFailed"), -1);
            // the row is not in sight: the operator is told too
            emit commandResult(0, tr("ConnectFailed"));
        }
        return;
    }
    if (direct && !(readModeFrame(&socket, ip, true) && readModeFrame(&socket, ip, false))) {
        socket.abort();
        const int r = connectDirect(&socket, m_direct.password, t.connectMs, true);
        if (r != KAVDirectLink::Connected) {
            socket.abort();
            reportCommandResult(r, 0);
            return;
        }
    }
    QByteArray data;
    const int r = readBlock(&socket, data, 0, ip, 15, true);
    socket.disconnectFromHost();
    socket.abort();
    if (r != 0) {
        if (direct)
            emit commandResult(0xAC, tr("CannotReadBackProgram"));
        else
            emit sendByNetStateChanged(ip, tr("CannotReadBackProgram"), -1);
        emit commandResult(0, tr("CannotReadBackProgram"));
        return;
    }
    if (readBackBlockedByEditor(QString()))
        return;
    if (!applyReadBack(data)) {
        emit commandResult(0, tr("CannotReadBackProgram"));
        return;
    }
    emit commandResult(0xAC, tr("SuccessReadProgram"));
}
