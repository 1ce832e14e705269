// LEDManager: the routes a command frame takes to controllers, by communication mode, and
// the blocking LAN conversations the exchange queue's workers hold.
#include "app/LEDManager.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include "comm/KAVDeadline.h"
#include "comm/KAVRpacRead.h"
#include "model/KAVClock.h"
#include "comm/KAVTimings.h"

namespace {

// The data of a whole rpac frame at the front of bytes.
bool payloadOf(const QByteArray &bytes, QByteArray *payload)
{
    // Only the offset and length from the header are used. The size check is done in 64 bits so
    // offset plus length cannot wrap, and a frame shorter than that is rejected, not cut.
    int l1, l2, kind, l3, offset;
    quint32 length;
    if (!KAVPublicTools::checkRpac(bytes)
        || !KAVPublicTools::parseRpacHeader(bytes, l1, l2, kind, l3, offset, length)
        || qint64(bytes.size()) < qint64(offset) + length)
        return false;
    *payload = bytes.mid(offset, int(length));
    return true;
}

// One rpac exchange on a connected socket: the payload of the answer, or false.
bool exchange(QTcpSocket &s, QByteArray frame, const QString &num, quint8 type, QByteArray *payload)
{
    // Packs the frame with the controller number and type, writes it, then reads one whole frame
    // within the reply time. A failed write or an unparsable answer returns false and leaves
    // payload untouched.
    const KAVTimings t = KAVTimings::current();
    KAVPublicTools::packRpac(frame, QString(), num, type, 4);
    s.write(frame);
    if (!KAVDeadline::waitForBytesWritten(s, t.writeMs))
        return false;
    return payloadOf(KAVRpacRead::wholeFrame(&s, t.replyMs), payload);
}

} // namespace

bool LEDManager::canSendData() const
{
    // Only mode 2 depends on the server running; every other mode can always send.
    return m_communicationMode != 2 || m_serverRunning;
}

// The major number is b0 minus 16, and the minor digits are the high and low halves of b1.
// Example: b0 = 18 and b1 = 0x35 give "v2.35".
QString LEDManager::versionText(int b0, int b1)
{
    // a first byte 0: no version to tell
    if ((b0 & 0xFF) == 0)
        return QString();
    return QStringLiteral("v%1.%2%3").arg(b0 - 16).arg(b1 >> 4).arg(b1 & 0x0F);
}

void LEDManager::sendFrameToTargets(QByteArray frame, char type, bool wait, int mode, bool quiet)
{
    // While the send queue walks a job, that job's targets replace the operator's selection.
    sendFrameTo(m_sendQueueWalking ? m_currentJobTargets : selectedControllers(), frame, type, wait, mode, quiet);
}

void LEDManager::sendFrameTo(const QStringList &targets, QByteArray frame, char type, bool wait, int mode,
                             bool quiet)
{
    if (mode == -1)
        mode = m_communicationMode;
    const bool lanFlag = m_lanMode != 0;
    // A 15-byte frame with 0x07 at byte 6 leaves the owed follow-ups in place.
    const bool clockFrame = frame.size() == 15 && quint8(frame.at(6)) == 0x07;
    for (const QString &t : targets) {
        if (!quiet)
            emit sendByNetStateChanged(t, tr("Sending..."), -1);
        // A nonzero LAN mode sends directly to the host whatever the mode. A target missing from
        // the controller list is skipped after "Sending..." with no further status.
        if (lanFlag || mode == 1) {
            if (const NetworkControllerInfo *c = m_controllerList->find(t))
                sendCommandToHost(c->ip, frame, t, type, wait, quiet);
        } else if (mode == 2) {
            // A quiet send records when its answer is due: now plus the reply time. A non-quiet
            // send drops any such deadline for that target.
            if (quiet)
                m_quietAnswerDue.insert(t, KAVClock::now().toMSecsSinceEpoch() + KAVTimings::current().replyMs);
            else
                m_quietAnswerDue.remove(t);
            // a new frame to a controller replaces the follow-up it was owed; the other
            // controllers still wait for theirs
            if (!clockFrame && m_postSendAction.waiting.removeAll(t) > 0 && m_postSendAction.waiting.isEmpty()) {
                // The follow-up is cleared only when this target was waiting for it and was the
                // last one still waiting.
                m_postSendAction.schedule.clear();
                m_postSendAction.code = 0;
            }
            // nor does it ask for an upgrade's image any more
            m_serverUpgrades.remove(t);
            // A controller that isn't logged in is reported, unless quiet, and skipped. Its
            // follow-up and upgrade entries were already dropped.
            if (!m_tcpServer.loggedIn().contains(t)) {
                if (!quiet)
                    emit sendByNetStateChanged(t, tr("NotConnected"), -1);
                continue;
            }
            m_tcpServer.sendData(frame, t, type, nullptr);
            // the frame is out on the controller's own connection, and the controller answers
            // every frame there: its answer ends the line
            if (!quiet)
                awaitAnswer(t, KAVTimings::current().stepMs());
        } else if (mode == 3) {
            sendToCloud(frame, t, type);
        }
    }
}

// m_clientNum holds comma-separated entries, and each contributes the part before '@'. Example:
// "12@a,,34" gives 12 and 34, and the empty entry is skipped.
QStringList LEDManager::selectedControllers() const
{
    QStringList out;
    for (const QString &entry : m_clientNum.split(QLatin1Char(','))) {
        const QString num = entry.section(QLatin1Char('@'), 0, 0);
        if (!num.isEmpty())
            out << num;
    }
    return out;
}

// The worker callback works on copies and returns a completion that passes the status and the
// reply left in f to lanCommandEnded. The second callback, given the same bound, reports the
// lapse, and quietly only when quiet.
void LEDManager::sendCommandToHost(QHostAddress ip, QByteArray frame, QString num, char type, bool wait,
                                   bool quiet)
{
    const int bound = KAVTimings::current().lanExchangeMs();
    // a frame no operation follows is not named in the wait; its failure is still told
    runExchange(
        cardKey(ip), num, quiet ? QString() : lanWhom(num), bound,
        [this, ip, frame, num, type, wait, quiet]() -> KAVExchangeQueue::Done {
            QByteArray f = frame;
            QString status;
            commandToHost(ip, f, num, type, wait, &status);
            return [this, num, f, status, quiet] { lanCommandEnded(num, status, f, quiet); };
        },
        [this, num, bound, quiet] {
            if (quiet)
                emit m_relay->quietFrameFailed(num, lapsedText(lanWhom(num), bound));
            lanLapsed(num, bound);
        });
}

// A quiet frame stops here on success. On failure it emits quietFrameFailed and then commandStatus
// as well.
void LEDManager::lanCommandEnded(const QString &num, const QString &status, const QByteArray &reply, bool quiet)
{
    if (quiet) {
        // the controller took it (88, or no answer asked for), or answered something
        if (status.isEmpty() || status == tr("SendSuccess"))
            return;
        emit m_relay->quietFrameFailed(num, status);
    }
    if (!status.isEmpty()) {
        emit m_relay->commandStatus(num, status);
        return;
    }
    // an answer other than the acknowledgement: for whoever asked; a command nobody reads
    // an answer of ends with it as taken
    const bool awaited = m_lanReplyKinds.contains(num);
    emit m_relay->commandReplied(num, reply);
    if (!awaited)
        emit sendByNetStateChanged(num, tr("SendSuccess"), -1);
}

// frame is in-out: it is cleared before sending and holds a reply only when wait is set and the
// answer isn't the single byte 0x88. The status starts as SendFailed. The result is false only
// when connecting fails.
bool LEDManager::commandToHost(const QHostAddress &ip, QByteArray &frame, const QString &num, char type,
                               bool wait, QString *status)
{
    const KAVTimings t = KAVTimings::current();
    QTcpSocket s;
    if (!KAVDeadline::connect(s, ip, KAVDiscovery::kControllerTcpPort, t.connectMs)) {
        *status = tr("ConnectFailed");
        s.abort();
        frame.clear();
        return false;
    }
    *status = tr("SendFailed");
    QByteArray packed = frame;
    frame.clear();
    if (KAVPublicTools::packRpac(packed, QString(), num, quint8(type), 4)) {
        s.write(packed);
        if (KAVDeadline::waitForBytesWritten(s, t.writeMs)) {
            if (!wait) {
                *status = tr("SendSuccess");
            } else {
                QByteArray reply;
                if (payloadOf(KAVRpacRead::wholeFrame(&s, t.replyMs), &reply)) {
                    // A one-byte 0x88 payload counts as the acknowledgement, as the comment in
                    // lanCommandEnded also takes it.
                    if (reply == QByteArray(1, char(0x88))) {
                        *status = tr("SendSuccess");
                    } else {
                        status->clear();
                        frame = reply;
                    }
                }
            }
        }
    }
    s.close();
    return true;
}

// Returns -1 when nothing arrives within the reply time. Otherwise it returns the number of bytes
// available then, which need not be a whole frame.
int LEDManager::readReply(QTcpSocket *socket, QByteArray &reply)
{
    if (!KAVDeadline::waitForReadyRead(*socket, KAVTimings::current().replyMs))
        return -1;
    reply = socket->readAll();
    return reply.size();
}

// At most four exchanges run, and each answer chooses the next frame. An empty frame, or a failed
// exchange, ends the loop. The para is built once, from the first longer answer. Example: byte 32
// = 2 with bytes 3..8 = 00 40 00 20 00 10 gives "1-64-32-16".
QString LEDManager::probeParaOf(const QString &num, const QString &ip)
{
    const KAVTimings t = KAVTimings::current();
    QTcpSocket s;
    if (!KAVDeadline::connect(s, QHostAddress(ip), KAVDiscovery::kControllerTcpPort, t.connectMs))
        return QString();
    KAVCommand command;
    QByteArray frame;
    command.readProgramHeader(frame);
    QString para;
    for (int round = 0; round < 4 && !frame.isEmpty(); ++round) {
        QByteArray p;
        if (!exchange(s, frame, num, 1, &p))
            break;
        frame.clear();
        if (p.size() == 8) {
            if (p.startsWith(command.replyTail()) && quint8(p.at(4)) == 0x0E && quint8(p.at(6)) == 0x88
                && quint8(p.at(5)) == 0x01)
                command.readSetting(frame);
        } else if (para.isEmpty()) {
            auto be16 = [&p](int i) {
                // A pair of bytes past the end of the payload reads as 0.
                return (i + 1 < p.size()) ? (quint8(p.at(i)) << 8) | quint8(p.at(i + 1)) : 0;
            };
            const int fullColour = p.size() > 32 && quint8(p.at(32)) == 2 ? 1 : 0;
            para = QStringLiteral("%1-%2-%3-%4").arg(fullColour).arg(be16(3)).arg(be16(5)).arg(be16(7));
            command.readProgramSetting(frame);
        }
    }
    s.close();
    return para;
}

LEDManager::AddedQuery LEDManager::queryAddress(const QString &ip)
{
    const KAVTimings t = KAVTimings::current();
    AddedQuery q;
    QTcpSocket s;
    // connected is reported apart from name and password, so the caller can tell a refused
    // connection from an answer that yielded no fields.
    q.connected = KAVDeadline::connect(s, QHostAddress(ip), KAVDiscovery::kControllerTcpPort, t.connectMs);
    if (!q.connected)
        return q;
    QByteArray p;
    if (exchange(s, QByteArray::fromHex("AA55AA550232054004"), QString(), 0, &p) && p.size() > 10
        && quint8(p.at(7)) == 0x05 && quint8(p.at(8)) != 0) {
        q.name = KAVDiscovery::fieldText(p, 9, 65);
        q.password = KAVDiscovery::fieldText(p, 65, 73);
    }
    s.close();
    return q;
}

// The frame goes to the current targets by the current mode, without waiting for an answer.
void LEDManager::setServerIP(QString ip, int port)
{
    QByteArray frame;
    m_command.setServerIP(frame, ip, port);
    sendFrameToTargets(frame, 1, false, -1);
}
