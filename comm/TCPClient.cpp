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
    connect(this, &QAbstractSocket::disconnected, this, [this] { m_outgoing.clear(); });
}

bool TCPClient::send(const QByteArray &head, const QByteArray &body)
{
    return send(head, body, 0);
}

bool TCPClient::send(const QByteArray &head, const QByteArray &body, qint64 from)
{
    from = qBound<qint64>(0, from, body.size());
    const qint64 size = body.size() - from;
    if (m_outgoing.isEmpty() && size <= kSlice) {
        const qint64 n = write(size == 0 ? head : head + body.mid(int(from)));
        if (n > 0)
            m_queued += n;
        return n > 0;
    }
    if (state() != ConnectedState)
        return false;
    if (!head.isEmpty()) {
        m_outgoing.append(Part{head, 0});
        m_queued += head.size();
    }
    if (size > 0) {
        m_outgoing.append(Part{body, from});
        m_queued += size;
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
        Part &part = m_outgoing.first();
        const char *from = part.bytes.constData() + part.at;
        const qint64 left = part.bytes.size() - part.at;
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
        part.at += n;
        if (part.at == part.bytes.size())
            m_outgoing.removeFirst();
    }
    if (state() != ConnectedState)
        m_outgoing.clear();
    m_sending = false;
}

void TCPClient::initialize()
{
    if (m_handle == 0)
        m_handle = socketDescriptor();
    m_stream.clear();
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
    const bool rpac = m_stream.take(bytes, [this](const QByteArray &frame) { deliver(frame); });
    // A peer declaring more than any frame may hold is not talking rpac.
    if (!rpac && state() != UnconnectedState)
        abort();
}

void TCPClient::deliver(const QByteArray &frame)
{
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
}
