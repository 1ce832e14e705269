/*
 * Accepts controller connections, wraps each one in a TCPClient and keeps one ClientRecord per
 * socket handle, plus a map from a logged-in controller's number to that handle. Every whole frame
 * a client cuts arrives in handleClientFrame. Frames whose type byte is not 0 are relayed to the
 * controller named as destination. Type-0 control frames log a controller in, record its version
 * or count as a heartbeat, and each is answered with an acknowledgement. A connection must log in
 * (op 3) before any other control or relayed frame, or it is dropped, and the timer started by
 * start() disconnects records that stay silent too long.
 */
#include "comm/TCPServer.h"

#include "comm/KAVTimings.h"
#include "comm/TCPClient.h"
#include "model/KAVClock.h"

namespace {
qint64 nowSeconds()
{
    return KAVClock::now().toSecsSinceEpoch();
}
// Reads byte i as 0 to 255, or 0 when i lies outside b, so fields of a short frame read as zeros.
int byteAt(const QByteArray &b, int i)
{
    return i >= 0 && i < b.size() ? quint8(b.at(i)) : 0;
}
// Collects the bytes from index from through to, both included, stopping at the first 0 or 0xFF
// byte or at the end of b, and decodes them as UTF-8.
QString textField(const QByteArray &b, int from, int to)
{
    QByteArray t;
    for (int i = from; i <= to && i < b.size(); ++i) {
        const int c = byteAt(b, i);
        if (c == 0 || c == 0xFF)
            break;
        t.append(char(c));
    }
    return QString::fromUtf8(t);
}
} // namespace

TCPServer::TCPServer(QObject *parent) : QTcpServer(parent)
{
    setMaxPendingConnections(kMaxClients);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &TCPServer::idleCheck);
}

TCPServer::~TCPServer()
{
    if (m_listening)
        stop();
    // Works on a copy with both maps emptied first, and detaches each socket before closing it, so
    // clientDisconnectedSlot cannot run for it; a state-0 report goes out for every record, logged
    // in or not.
    const auto records = m_records;
    m_records.clear();
    m_numbers.clear();
    for (const ClientRecord &r : records) {
        if (r.socket) {
            r.socket->disconnect(this);
            r.socket->disconnectFromHost();
            r.socket->deleteLater();
        }
        emit clientStateChanged(r.num, QString(), QString(), QString(), 0);
    }
}

bool TCPServer::start()
{
    if (m_listening)
        return true;
    if (!listen(QHostAddress::AnyIPv4, m_port))
        return false;
    emit serverStateChanged(1);
    m_listening = true;
    m_heartbeatTimer.start(KAVTimings::current().serverIdleCheckMs);
    return true;
}

void TCPServer::stop()
{
    if (!m_listening)
        return;
    m_heartbeatTimer.stop();
    // Iterates a copy: disconnectFromHost can emit disconnected at once, and
    // clientDisconnectedSlot then erases from m_records.
    const auto records = m_records;
    for (const ClientRecord &r : records)
        if (r.socket)
            r.socket->disconnectFromHost();
    close();
    emit serverStateChanged(0);
    m_listening = false;
}

void TCPServer::incomingConnection(qintptr handle)
{
    // Beyond kMaxClients records the connection is taken on a temporary socket only to be aborted,
    // so the peer is closed instead of left waiting.
    if (m_records.size() >= kMaxClients) {
        QTcpSocket refused;
        refused.setSocketDescriptor(handle);
        refused.abort();
        return;
    }
    auto *client = new TCPClient(false, this);
    client->setSocketDescriptor(handle);
    client->initialize();
    ClientRecord r;
    r.socket = client;
    // a silent new connection goes by the idle rule after twice this interval
    r.lastActivity = nowSeconds();
    r.interval = 30;
    m_records.insert(client->handle(), r);
    connect(client, &TCPClient::clientDisconnected, this, &TCPServer::clientDisconnectedSlot);
    connect(client, &TCPClient::clientDataReceived, this, &TCPServer::handleClientFrame);
}

void TCPServer::dropRecord(qintptr handle)
{
    const auto it = m_records.find(handle);
    if (it == m_records.end())
        return;
    TCPClient *socket = it->socket;
    // The number is unmapped only while it still points to this handle, so a newer login of the
    // same controller keeps its mapping; the socket is detached before the abort, so no
    // clientDisconnectedSlot and no state-0 report follow.
    if (!it->num.isEmpty() && m_numbers.value(it->num, -1) == handle)
        m_numbers.remove(it->num);
    m_records.erase(it);
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void TCPServer::handleClientFrame(qintptr handle, QString, QString dst, int nSender, QByteArray data)
{
    auto it = m_records.find(handle);
    if (it == m_records.end())
        return;
    it->lastActivity = nowSeconds();
    // A non-zero type byte marks a frame to relay: only a logged-in sender may relay, and the
    // payload is dropped silently when the destination number is not logged in.
    if (nSender != 0) {
        if (it->num.isEmpty()) {
            dropRecord(handle);
            return;
        }
        const qintptr to = m_numbers.value(dst, -1);
        if (!dst.isEmpty() && to != -1 && m_records.contains(to))
            m_records[to].socket->send(data);
        return;
    }
    const int op = byteAt(data, 5);
    // Control frames start AA 55 AA 55 81 and carry op 1, 2, 3 or 6 in byte 5; any other type-0
    // frame is handed on as data under the sender's number, which is empty before login.
    const bool control = data.startsWith(QByteArray::fromHex("AA55AA5581"))
                         && (op == 1 || op == 2 || op == 3 || op == 6);
    if (!control) {
        emit dataReceived(it->num, data);
        return;
    }
    // Login: a byte 6 above 0x20 starts a text number in bytes 6 to 29; otherwise byte 6 counts
    // the bytes that follow, each written in hex without padding, so 03 01 0A FF gives 1aff.
    if (op == 3) {
        QString num;
        if (byteAt(data, 6) > 0x20) {
            num = textField(data, 6, 29);
        } else {
            const int n = byteAt(data, 6);
            for (int i = 0; i < n; ++i)
                num += QString::number(byteAt(data, 7 + i), 16);
        }
        const qintptr older = m_numbers.value(num, -1);
        if (older != -1 && older != handle)
            dropRecord(older); // the controller came back on a new connection
        // dropRecord erased from m_records, so this record's iterator is looked up again.
        it = m_records.find(handle);
        if (!it->num.isEmpty() && it->num != num && m_numbers.value(it->num, -1) == handle)
            m_numbers.remove(it->num);
        it->num = num;
        m_numbers.insert(num, handle);
        it->name = textField(data, 44, 106);
        if (it->name.isEmpty())
            it->name = num;
        // Byte 38 times three is the heartbeat interval in seconds: 10 gives 30, and idleCheck
        // disconnects after more than 60 silent seconds.
        it->interval = 3 * byteAt(data, 38);
        emit clientStateChanged(num, QHostAddress(it->socket->peerAddress().toIPv4Address()).toString(),
                                it->name, QString(), 1);
    } else if (op == 6) {
        if (it->num.isEmpty()) {
            dropRecord(handle);
            return;
        }
        // Byte 8 less 16 is the major number and byte 9 holds one decimal digit per nibble: bytes
        // 0x11 and 0x23 give major 1, minor 23 and the text v1.23.
        it->card = byteAt(data, 7);
        it->major = byteAt(data, 8) - 16;
        it->minor = (byteAt(data, 9) >> 4) * 10 + (byteAt(data, 9) & 0x0F);
        // a first byte 0: no version to tell
        emit clientReport(it->num, it->card,
                          byteAt(data, 8) == 0 ? QString()
                                               : QStringLiteral("v%1.%2%3").arg(it->major).arg(byteAt(data, 9) >> 4)
                                                     .arg(byteAt(data, 9) & 0x0F));
    } else if (it->num.isEmpty()) { // a heartbeat before any login
        dropRecord(handle);
        return;
    }
    // Every control frame that gets this far, ops 1 and 2 included, is answered with the same
    // acknowledgement addressed to the sender's number.
    QByteArray ack = QByteArray::fromHex("AA55AA5502010004");
    KAVPublicTools::packRpac(ack, QString(), it->num, 0, 4);
    it->socket->send(ack);
}

void TCPServer::idleCheck()
{
    // Iterates a copy for the same reason as stop(); each record's limit is twice its own interval
    // since its last frame.
    const qint64 now = nowSeconds();
    const auto records = m_records;
    for (const ClientRecord &r : records)
        if (now - r.lastActivity > 2 * qint64(r.interval) && r.socket)
            r.socket->disconnectFromHost();
}

void TCPServer::clientDisconnectedSlot(qintptr handle)
{
    const auto it = m_records.find(handle);
    if (it == m_records.end())
        return;
    // Only the connection its number still maps to reports state 0, so a connection replaced by a
    // newer login leaves without one.
    if (!it->num.isEmpty() && m_numbers.value(it->num, -1) == handle) {
        emit clientStateChanged(it->num, QString(), QString(), QString(), 0);
        m_numbers.remove(it->num);
    }
    m_records.erase(it);
}

int TCPServer::cardOf(const QString &num) const
{
    const auto handle = m_numbers.constFind(num);
    if (handle == m_numbers.constEnd())
        return -1;
    const auto it = m_records.constFind(handle.value());
    return it == m_records.constEnd() ? -1 : it->card;
}

// Sends nothing when dst is not logged in. Payloads over 1000 bytes go with type 5, others with 4,
// and the header is built apart so the data follows it unchanged in the same send.
void TCPServer::sendData(QByteArray &data, QString dst, char nReceiver, QByteArray *save)
{
    const qintptr h = m_numbers.value(dst, -1);
    const auto it = m_records.constFind(h);
    if (h == -1 || it == m_records.constEnd() || !it->socket)
        return;
    // the header, then the data as it is: an image of megabytes is not copied behind it
    const QByteArray head = KAVPublicTools::rpacHeader(data, QByteArray(), dst.toUtf8(), quint8(nReceiver),
                                                       data.size() > 1000 ? 5 : 4, save);
    it->socket->send(head, data);
}
