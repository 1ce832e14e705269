// Program read-back: the summary block the last play data left in controller memory is
// read in pieces, checked and rebuilt as the current screen; the same reader fetches the
// phone messages a transfer carries forward.
#include <QJsonDocument>
#include <QTcpSocket>

#include "LEDManager.h"
#include "comm/KAVBlockRead.h"
#include "comm/KAVMemoryRead.h"
#include "cloud/KAVCloudProtocol.h"
#include "comm/KAVDeadline.h"
#include "comm/KAVTimings.h"
#include "comm/KAVDiscovery.h"

namespace {

// applyReadBack requires the summary to start with the first mark, and the second mark separates
// the summary's three parts.
const QString kSummaryMark = QStringLiteral("DuvUvizeDiz");
const QString kPartMark = QStringLiteral("-K)HPHMSG(V-");

} // namespace

// The reads themselves are shared with the transfer tasks, which run on other threads.
KAVMemoryRead::Link LEDManager::memoryLink(QTcpSocket *socket) const
{
    // The last field is set only in mode 1.
    return KAVMemoryRead::Link{socket, &m_command, m_communicationMode == 1};
}

int LEDManager::blockExchange(QTcpSocket *socket, QByteArray &frame, const QString &name, int expected, int waitMs)
{
    // This and the other wrappers below forward to KAVMemoryRead with a link built from the given
    // socket and this manager's command, so the transfer tasks can run the same reads with their
    // own link.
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
    // An out-of-range group index falls back to the first group; applyReadBack only calls this
    // when at least one group exists.
    if (m_curGroupIndex < 0 || m_curGroupIndex >= m_screenGroups.size())
        m_curGroupIndex = 0;
    ScreenGroup *group = m_screenGroups.at(m_curGroupIndex);
    // the slot of its edition and colour class; the screen there before is emptied and goes,
    // once the editor's selection no longer points into it (a send job has its own data)
    KAVScreen *old = group->setScreen(screen);
    if (old) {
        // The editor's selection pointers are cleared before the old screen is deleted, so none of
        // them is left pointing into freed memory.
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
    // Content limits are checked for the new screen only.
    reportContentLimits({screen});
}

bool LEDManager::readBackBlockedByEditor(const QString &num)
{
    // A read back replaces the current screen, so it is refused while the table editor is open.
    if (m_tableDialog.isNull())
        return false;
    // A row status is set only when a controller number is given; readBackEnded passes none.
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
    // Exactly three parts are accepted: the mark, an edition letter and the screen JSON.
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
    // A screen that was built but is not valid is deleted here, since nothing else owns it yet.
    if (!screen->isConfigValid() || m_screenGroups.isEmpty()) {
        delete screen;
        return false;
    }
    const QJsonObject s = doc.object().value(QStringLiteral("Screen")).toObject();
    // The edition is taken from the JSON when it is given and is not -1. Otherwise the letter S
    // gives 1, and any other letter gives 2.
    if (!s.contains(QStringLiteral("mainViewEdition")) || screen->mainViewEdition == -1)
        screen->mainViewEdition = parts.at(1) == QLatin1String("S") ? 1 : 2;
    ScreenGroup::ensureProgram(screen, m_languageIndex);
    placeReadScreen(screen);
    // Areas the reader did not know are still placed; the operator is only asked to update.
    if (unknownArea)
        emit commandResult(0, tr("needLatestVersion"));
    return true;
}

void LEDManager::cmd_readProgram()
{
    // The no-argument form passes the direct controller address. In mode 1 that address is then
    // swapped for the first selected controller.
    cmd_readProgram(m_direct.controllerAddress);
}

void LEDManager::cmd_readProgram(QString ip)
{
    m_postSendAction = PostSendAction();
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
            emit commandResult(0, cannotFindText(ip));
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
            emit commandResult(0, cannotFindText(num));
            return;
        }
        QByteArray f;
        m_command.readMemory33(f);
        m_tcpServer.sendData(f, num, 1, nullptr);
        // each answer is awaited within its own wait; the read ends when one does not come
        const int bound = KAVTimings::current().writeMs + KAVTimings::current().pieceWaitMs;
        m_exchanges->await(num, lanWhom(num), bound, [this, num, bound] {
            resetServerReadBack();
            emit sendByNetStateChanged(num, tr("CannotReadBackProgram"), -1);
            emit commandResult(0, tr("CannotReadBackProgram") + QLatin1Char('\n') + lapsedText(lanWhom(num), bound));
        });
        return;
    }
    case 3: {
        const QString num = selectedControllers().value(0);
        quint32 n = 0;
        // A cloud read needs a number that parses as a device number.
        if (!KAVCloudProtocol::deviceNumber(num, &n)) {
            emit commandResult(0, cannotFindText(num));
            return;
        }
        cloud_GetProgramFile(num);
        return;
    }
    default:
        resetServerReadBack();
        return;
    }

    // The read itself runs aside: the window answers meanwhile and names whom it waits for.
    struct Read
    {
        DirectCall call;
        bool connected = false;
        bool reconnected = false;
        int answers = 0;
        // result starts at 2, not 0, so any path that skips readBlock counts as a failed read.
        int result = 2;
        QByteArray data;
    };
    auto read = std::make_shared<Read>();
    if (direct)
        read->call = prepareDirectCall(m_direct.password, true);
    const QString whom = direct ? directWhom() : lanWhom(ip);
    // the direct controller by its address; on the local network ip holds its number
    const QString key = direct ? directKey() : cardKey(target);
    const int bound = KAVTimings::current().readBackMs(direct, read->call.link.candidates.size());
    KAVExchangeQueue::Done lapsed;
    if (!direct)
        lapsed = [this, ip, whom, bound] {
            lanLapsed(ip, bound);
            emit commandResult(0, tr("CannotReadBackProgram") + QLatin1Char('\n') + lapsedText(whom, bound));
        };
    runExchange(key, direct ? directKey() : ip, whom, bound, [this, read, direct, target, port, ip, whom]() -> KAVExchangeQueue::Done {
        const KAVTimings t = KAVTimings::current();
        QTcpSocket socket;
        KAVCommand command;
        command.setEncrypt(read->call.encrypt);
        read->connected = KAVDeadline::connect(socket, target, port, t.connectMs,
                                               direct ? read->call.link.knownLocal : QHostAddress());
        if (read->connected) {
            const KAVMemoryRead::Link link{&socket, &command, !direct, &read->answers};
            bool go = true;
            // Over the hotspot, read mode is first opened and closed once on the plain connection.
            // If either step fails, the socket is dropped and a password login is made before the
            // read.
            if (direct && !(KAVMemoryRead::readMode(link, ip, true) && KAVMemoryRead::readMode(link, ip, false))) {
                socket.abort();
                read->reconnected = true;
                read->call.code = read->call.link.connect(&socket, t.connectMs, true, command,
                                                          read->call.defaultPassword);
                go = read->call.code == KAVDirectLink::Connected;
            }
            // The block is read from offset 0 within 15 seconds, and readBlock opens read mode
            // itself.
            if (go)
                read->result = KAVMemoryRead::readBlock(link, read->data, 0, ip, 15, true);
            socket.disconnectFromHost();
        }
        socket.abort();
        return [this, read, direct, ip, whom] {
            // The call is passed only when a reconnect was made, so readBackEnded learns and
            // reports it only then.
            readBackEnded(direct, ip, whom, read->connected, read->reconnected ? &read->call : nullptr,
                          read->answers > 0, read->result, read->data);
        };
    }, lapsed);
}

void LEDManager::readBackEnded(bool direct, const QString &ip, const QString &whom, bool connected,
                               const DirectCall *reconnect, bool answered, int result, const QByteArray &data)
{
    if (!connected) {
        if (direct) {
            emit commandResult(0, QStringLiteral("NoConnectedMsg"));
        } else {
            emit sendByNetStateChanged(ip, QStringLiteral("ConnectFailed"), -1);
            // the row is not in sight: the operator is told too
            emit commandResult(0, whom + QStringLiteral(": ") + tr("ConnectFailed"));
        }
        return;
    }
    if (reconnect) {
        learnDirect(*reconnect);
        if (reconnect->code != KAVDirectLink::Connected) {
            reportDirectFailure(*reconnect);
            return;
        }
    }
    // A non-zero result is a failed read. The operator's text adds didNotAnswer, naming whom, only
    // when no answer came back at all.
    if (result != 0) {
        if (direct)
            emit commandResult(0xAC, tr("CannotReadBackProgram"));
        else
            emit sendByNetStateChanged(ip, tr("CannotReadBackProgram"), -1);
        // what was not answered, when nothing came back
        emit commandResult(0, answered ? tr("CannotReadBackProgram")
                                       : tr("CannotReadBackProgram") + QLatin1Char('\n') + tr("didNotAnswer").arg(whom));
        return;
    }
    // The editor is checked after the read, so a read that ends while the table editor is open is
    // dropped.
    if (readBackBlockedByEditor(QString()))
        return;
    if (!applyReadBack(data)) {
        emit commandResult(0, tr("CannotReadBackProgram"));
        return;
    }
    emit commandResult(0xAC, tr("SuccessReadProgram"));
}
