// A controller's network settings: reading and writing them, the address reset by MAC
// address, and the alias.
#include "LEDManager.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUdpSocket>

#include "comm/KAVDeadline.h"
#include "comm/KAVNetworkSettings.h"
#include "comm/KAVTimings.h"

namespace {

// One LAN query of a controller's address settings (a worker): the rpac frame's payload,
// or empty when none came whole.
QByteArray queryClientIP(const QHostAddress &address, const QString &num, bool *connected)
{
    // The connect, write and reply bounds all come from this one snapshot of the timings, so a
    // change to the timings during the exchange does not mix two sets of bounds.
    const KAVTimings t = KAVTimings::current();
    QTcpSocket s;
    *connected = KAVDeadline::connect(s, address, KAVDiscovery::kControllerTcpPort, t.connectMs);
    // The out flag lets the caller tell "no connection" from "connected but nothing usable came
    // back", since both return an empty array.
    if (!*connected)
        return QByteArray();
    // The read request is wrapped in an rpac frame addressed with the controller number num before
    // it is written.
    QByteArray frame = KAVNetworkSettings::readRequest();
    KAVPublicTools::packRpac(frame, QString(), num, 0, 4);
    s.write(frame);
    QByteArray reply;
    // A reply is read only when the write finished within writeMs. Otherwise reply stays empty and
    // the final check returns an empty payload.
    if (KAVDeadline::waitForBytesWritten(s, t.writeMs)) {
        // One rpac frame, read no further than its announced length (a bounded read).
        QElapsedTimer timer;
        timer.start();
        // The loop ends at whichever comes first: replyMs spent since the write, or the shared
        // KAVDeadline running out.
        while (timer.elapsed() < t.replyMs && !KAVDeadline::over()) {
            int l1, l2, kind, l3, offset;
            quint32 length;
            // The loop stops once a header parses and either the announced length is over
            // kRpacMaxData or every announced byte is here. For example, with offset 10 and length
            // 20 it stops as soon as reply holds 30 bytes, so nothing beyond the frame is waited
            // for.
            if (KAVPublicTools::parseRpacHeader(reply, l1, l2, kind, l3, offset, length)
                && (length > KAVPublicTools::kRpacMaxData || qint64(reply.size()) >= qint64(offset) + length))
                break;
            // Reading also stops when the buffer already exceeds kRpacMaxData or no data arrives
            // in the time left. The wait gets at least 1 ms, so a budget that is nearly spent
            // still passes a positive bound.
            if (quint32(reply.size()) > KAVPublicTools::kRpacMaxData
                || !KAVDeadline::waitForReadyRead(s, int(qMax<qint64>(1, t.replyMs - timer.elapsed()))))
                break;
            reply += s.readAll();
        }
    }
    s.close();
    int l1, l2, kind, l3, offset;
    quint32 length;
    // The frame must pass checkRpac, parse, and hold its whole payload. A reply that was cut
    // short, or never came, gives an empty result.
    if (!KAVPublicTools::checkRpac(reply)
        || !KAVPublicTools::parseRpacHeader(reply, l1, l2, kind, l3, offset, length)
        || qint64(reply.size()) < qint64(offset) + length)
        return QByteArray();
    // Only the payload is returned. Bytes after offset + length are dropped.
    return reply.mid(offset, int(length));
}

} // namespace

// This only works after a search: the controller must already be in m_controllerList under num.
// Otherwise the operator is told to search again.
void LEDManager::getClientIPSetting(QString num, QString ip)
{
    const NetworkControllerInfo *entry = m_controllerList->find(num);
    if (!entry) {
        showMsg(tr("Please search again and try again"), 0);
        return;
    }
    // The MAC and address are copied out of the list entry before the exchange, so the worker
    // lambda holds values and no pointer into the list.
    const QString mac = entry->mac;
    const QHostAddress address = entry->ip;
    const int bound = KAVTimings::current().lanExchangeMs();
    // The first lambda does the network query and returns a second lambda that reports its
    // outcome. The last lambda runs lanLapsed when the exchange outlasts bound.
    runExchange(cardKey(address), num, lanWhom(num), bound, [this, num, ip, mac, address]() -> KAVExchangeQueue::Done {
        bool connected = false;
        const QByteArray payload = queryClientIP(address, num, &connected);
        return [this, num, ip, mac, connected, payload] {
            // A refused connection is reported by MAC and address, not by number, so the row can
            // offer the reset by MAC.
            if (!connected) {
                emit getClientIPSettingFailed(mac, ip);
                return;
            }
            const QStringList items = KAVNetworkSettings::decode(payload);
            // The decoded reply must be exactly three items. On an empty payload the row shows
            // readNotAnswered; on a payload that does not decode to three items it shows
            // SendFailed.
            if (items.size() != 3) {
                // what did not come is said where the row shows it
                emit sendByNetStateChanged(num, payload.isEmpty() ? tr("readNotAnswered") : tr("SendFailed"), -1);
                return;
            }
            // The three items hold '|'-separated fields of their own. Joining and splitting
            // flattens them into one field list, which needs at least 8 entries. Field 7 is the
            // name, and an empty name falls back to num.
            const QStringList f = items.join(QLatin1Char('|')).split(QLatin1Char('|'));
            if (f.size() < 8)
                return;
            const QString name = f.at(7).isEmpty() ? num : f.at(7);
            emit clientIPSettingGot(num, name, f.at(0).toInt(), f.at(3), f.at(1), f.at(2), f.at(4), f.at(5), f.at(6),
                                    QString());
        };
    }, [this, num, bound] { lanLapsed(num, bound); });
}

void LEDManager::setClientIP(int commMode, int type, QString ip, QString mask, QString gateWay, QString dns,
                             QString serverIP, int serverPort, QString route, QString routePwd)
{
    // A false return from writeFrame leaves nothing to send and is reported as ParaError.
    QByteArray frame;
    if (!KAVNetworkSettings::writeFrame(frame, type, ip, mask, gateWay, dns, serverIP, serverPort, commMode == 0,
                                        route, routePwd)) {
        // A router name or password the item cannot hold would be cut into one nobody set.
        emit commandResult(0, tr("ParaError"));
        return;
    }
    // Mode 0 goes over the direct link and counts as sent only when the call reports Connected.
    // Every other result goes to reportDirectFailure.
    if (commMode == 0) {
        askDirect(frame, [this](const DirectCall &call, const QByteArray &) {
            if (call.code == KAVDirectLink::Connected)
                emit commandResult(0, tr("SendSuccess"));
            else
                reportDirectFailure(call);
        });
        return;
    }
    // Other modes go to the selected targets. Mode 3 also sends a fixed second frame, passing -1
    // as the mode.
    sendFrameToTargets(frame, 0, true, commMode);
    if (commMode == 3)
        sendFrameToTargets(QByteArray::fromHex("aa55aa550240000004"), 0, true, -1);
}

// This four-argument form builds its frame with m_command and always sends with mode -1.
void LEDManager::setClientIP(QString ip, QString mask, QString gateWay, QString dns)
{
    QByteArray frame;
    m_command.setClientIP(frame, ip, mask, gateWay, dns);
    sendFrameToTargets(frame, 0, true, -1);
}

void LEDManager::clearClientIPSetting(QString mac)
{
    // The local addresses are listed before the payload is checked. When resetPayload cannot build
    // a datagram for this MAC, the operator is asked to power cycle and search again.
    const QList<LocalInterfaceInfo> locals = KAVDiscovery::usableLocalAddresses();
    QByteArray datagram = KAVNetworkSettings::resetPayload(mac);
    if (datagram.isEmpty()) {
        showMsg(tr("The current controller cannot be connected. Please power off the controller and power on "
                   "again, search again and try again"),
                0);
        return;
    }
    KAVPublicTools::packRpac(datagram, QString(), QString(), 0, 4);
    // The reset is broadcast over UDP from each usable local interface, both to the limited
    // broadcast address and to the interface's own broadcast address. Interfaces whose address
    // cannot be bound are skipped.
    for (const LocalInterfaceInfo &local : locals) {
        QUdpSocket socket;
        if (!socket.bind(local.address))
            continue;
        socket.writeDatagram(datagram, QHostAddress(QHostAddress::Broadcast), KAVDiscovery::kControllerUdpPort);
        socket.writeDatagram(datagram, local.broadcast, KAVDiscovery::kControllerUdpPort);
        // The socket is destroyed at the end of each pass, so a short wait gives the two datagrams
        // time to leave.
        socket.waitForBytesWritten(100);
    }
}

void LEDManager::setClientAlias(QString str)
{
    // Modes below 3 send the alias as a command to the targets. If m_clientNum is in the
    // added-controller list, both the entry's name and the stored record are updated.
    if (m_communicationMode < 3) {
        QByteArray frame;
        m_command.setAlias(frame, str);
        sendFrameToTargets(frame, 0, true, -1);
        if (m_controllerList->isAdded(m_clientNum)) {
            if (NetworkControllerInfo *entry = m_controllerList->find(m_clientNum))
                entry->name = str;
            // Kept at three fields (old field 0, alias, parameter text), the only shape the list
            // rebuild takes.
            const QStringList f = m_tools.stringValue(m_clientNum).split(QLatin1Char('|'));
            // f.value(0) gives an empty first field when nothing was stored for this number.
            m_tools.setStringValue(m_clientNum, QStringList{f.value(0), str, f.size() > 2 ? f.at(2) : QString()}
                                                    .join(QLatin1Char('|')));
        }
        return;
    }
    const QByteArray alias = str.toUtf8();
    // The cloud form writes the alias length in one byte, so UTF-8 text over 255 bytes is refused
    // as ParaError.
    if (alias.size() > 255) {
        emit commandResult(0, tr("ParaError"));
        return;
    }
    QByteArray payload = QByteArray::fromHex("0013");
    // The payload is the fixed two-byte head, then the controller number as four big-endian bytes,
    // one length byte and the alias bytes. For example, "Hall" adds the length byte 4 and four
    // bytes of text. A number that does not parse becomes 0.
    KAVPublicTools::appendBigEndian(payload, int(m_clientNum.toUInt()), 4);
    payload.append(char(alias.size())).append(alias);
    sendToCloud(payload, m_clientNum, 0);
}
