#include "comm/TCPClient.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/socket.h>
#endif

TCPClient::TCPClient(bool numericNames, QObject *parent)
    : QTcpSocket(parent), m_numericNames(numericNames)
{
    // counted before the next part goes: its own count follows this one
    connect(this, &QIODevice::bytesWritten, this, &TCPClient::countSent);
    connect(this, &QIODevice::bytesWritten, this, &TCPClient::sendOutgoing);
    connect(this, &QAbstractSocket::disconnected, this, [this] {
        m_outgoing.clear();
        m_outgoingAt = 0;
    });
}

bool TCPClient::send(const QByteArray &head, const QByteArray &body)
{
    if (m_outgoing.isEmpty() && body.size() <= kSlice) {
        const qint64 n = write(body.isEmpty() ? head : head + body);
        if (n > 0)
            m_queued += n;
        return n > 0;
    }
    if (state() != ConnectedState)
        return false;
    for (const QByteArray &part : {head, body}) {
        if (!part.isEmpty()) {
            m_outgoing.append(part);
            m_queued += part.size();
        }
    }
    sendOutgoing();
    return true;
}

void TCPClient::countSent(qint64 n)
{
    if (n <= 0)
        return;
    m_sent += n;
    emit sentUpTo(m_sent);
}

void TCPClient::sendOutgoing()
{
    if (m_sending)
        return;
    m_sending = true;
    // The socket's own buffer goes first; while it holds nothing the parts go straight to the
    // system. When the system takes no more, one slice goes through the buffer: its write
    // (bytesWritten) brings us back.
    while (!m_outgoing.isEmpty() && bytesToWrite() == 0 && state() == ConnectedState) {
        const QByteArray &part = m_outgoing.first();
        const char *from = part.constData() + m_outgoingAt;
        const qint64 left = part.size() - m_outgoingAt;
        qint64 n = 0;
#ifdef Q_OS_UNIX
        const ssize_t k = ::send(int(socketDescriptor()), from, size_t(left), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k > 0) {
            n = k;
            countSent(k); // the system took these at once: no bytesWritten tells of them
        }
        else if (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            break; // the socket reports the error itself
#endif
        if (n == 0)
            n = write(from, qMin<qint64>(kSlice, left));
        if (n <= 0)
            break;
        m_outgoingAt += n;
        if (m_outgoingAt == part.size()) {
            m_outgoing.removeFirst();
            m_outgoingAt = 0;
        }
    }
    if (state() != ConnectedState) {
        m_outgoing.clear();
        m_outgoingAt = 0;
    }
    m_sending = false;
}

namespace {
// The header's own check byte, so that a false start is known before its declared length
// makes the frames behind it wait.
bool headerSumHolds(const QByteArray &work, int offset)
{
    quint32 sum = 0;
    for (int i = 4; i <= offset - 3; ++i)
        sum += quint8(work.at(i));
    return (sum & 0xFF) == quint8(work.at(offset - 2));
}
} // namespace

void TCPClient::initialize()
{
    if (m_handle == 0)
        m_handle = socketDescriptor();
    m_buffer.clear();
    m_expected = 0;
    connect(this, &QTcpSocket::disconnected, this, [this] {
        deleteLater();
        emit clientDisconnected(m_handle);
    });
    connect(this, &QTcpSocket::readyRead, this, &TCPClient::onReadyRead);
}

void TCPClient::onReadyRead()
{
    take(readAll());
}

void TCPClient::take(const QByteArray &bytes)
{
    QByteArray work = bytes;
    if (m_expected == 0 && !m_buffer.isEmpty()) { // an incomplete header, or a tail "rp"
        work.prepend(m_buffer);
        m_buffer.clear();
    }
    while (!work.isEmpty()) {
        // Bytes that continue a pending frame belong to it, even when they spell "rpac".
        if (m_expected > 0) {
            const qint64 n = std::min<qint64>(m_expected - m_buffer.size(), work.size());
            m_buffer += work.left(int(n));
            work.remove(0, int(n));
            if (m_buffer.size() >= m_expected) {
                const QByteArray frame = m_buffer;
                m_buffer.clear();
                m_expected = 0;
                // a false start whose header happened to add up: the frames it swallowed
                // are found again from the byte after it
                if (!deliver(frame))
                    work.prepend(frame.mid(1));
            }
            continue;
        }
        if (!work.startsWith("rpac")) {
            const int next = work.indexOf("rpac", 1);
            // keep a possible beginning of "rpac" at the end of the work array
            if (next < 0) {
                const int keep = work.endsWith("rpa") ? 3 : work.endsWith("rp") ? 2
                               : work.endsWith('r') ? 1 : 0;
                m_buffer = work.right(keep);
                work.clear();
                break;
            }
            work.remove(0, next);
            continue;
        }
        // "rpac" inside other bytes is no frame start: look past it for the next one
        if (work.size() > 4 && quint8(work.at(4)) != 0x01) {
            work.remove(0, 1);
            continue;
        }
        int l1, l2, kind, l3, offset;
        quint32 length;
        if (work.size() < 10 || !KAVPublicTools::parseRpacHeader(work, l1, l2, kind, l3, offset, length)
            || work.size() < offset) {
            // header not complete yet: at most its three names and the fixed fields
            m_buffer = work;
            m_expected = 0;
            break;
        }
        if (!headerSumHolds(work, offset)) {
            work.remove(0, 1);
            continue;
        }
        if (length > KAVPublicTools::kRpacMaxData) {
            // a peer declaring more than any frame may hold is not talking rpac
            m_buffer.clear();
            m_expected = 0;
            if (state() != UnconnectedState)
                abort();
            return;
        }
        const qint64 total = qint64(offset) + qint64(length);
        if (work.size() >= total) {
            const QByteArray frame = work.left(int(total));
            work.remove(0, deliver(frame) ? int(total) : 1);
        } else {
            m_expected = total;
            m_buffer = work;
            work.clear();
        }
    }
}

bool TCPClient::deliver(const QByteArray &frame)
{
    if (!KAVPublicTools::checkRpac(frame))
        return false;
    int l1, l2, kind, l3, offset;
    quint32 length;
    KAVPublicTools::parseRpacHeader(frame, l1, l2, kind, l3, offset, length);
    const QByteArray n1 = frame.mid(8, l1);
    const QByteArray n2 = frame.mid(9 + l1, l2);
    auto name = [this](const QByteArray &b) {
        if (!m_numericNames)
            return QString::fromUtf8(b);
        quint32 v = 0;
        for (int i = 0; i < b.size() && i < 4; ++i)
            v = (v << 8) | quint8(b.at(i));
        return QString::number(v);
    };
    const int type = quint8(frame.at(6));
    emit clientDataReceived(m_handle, name(n1), name(n2), type, frame.mid(offset, int(length)));
    return true;
}
