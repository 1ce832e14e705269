#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

#include "comm/KAVRpacStream.h"
#include "model/KAVPublicTools.h"

// A socket that cuts its byte stream into whole "rpac" frames: the TCP server's side of a
// controller's connection, and the cloud link.
class TCPClient : public QTcpSocket
{
    Q_OBJECT
public:
    explicit TCPClient(bool numericNames, QObject *parent = nullptr);
    void initialize();
    qintptr handle() const { return m_handle; }
    // Feeds bytes as if they had been read (the stream logic without a socket).
    void take(const QByteArray &bytes);
    // Writes head and body after everything sent before. A large body is not copied into
    // the socket's buffer whole: it goes from the caller's bytes (shared until sent) as the
    // system takes them. False when the socket takes nothing (it is not connected).
    bool send(const QByteArray &head, const QByteArray &body = QByteArray());
    // The same with the body's bytes from offset from on: a part of a file held whole is
    // sent from where it lies, without a copy of the part.
    bool send(const QByteArray &head, const QByteArray &body, qint64 from);
    // Body sizes up to this go through the socket's buffer at once.
    static constexpr int kSlice = 64 * 1024;
    // Where the outgoing stream stands: every byte handed to send(), and those of them the
    // system has taken. A request is out once sentBytes() reaches the queued count it left.
    qint64 queuedBytes() const { return m_queued; }
    qint64 sentBytes() const { return m_sent; }

signals:
    void clientDisconnected(qintptr handle);
    // nSender is the frame's type byte (byte 6).
    void clientDataReceived(qintptr handle, QString src, QString dst, int nSender, QByteArray data);
    // The system took more of the outgoing stream: sentBytes() is now total.
    void sentUpTo(qint64 total);

private slots:
    void onReadyRead();
    void sendOutgoing();

private:
    void countSent(qint64 n);
    // Emits a whole frame's names, type and data.
    void deliver(const QByteArray &frame);

    struct Part
    {
        QByteArray bytes; // shared with the caller until sent
        qint64 at;        // the next byte of it to go
    };
    QList<Part> m_outgoing; // parts waiting their turn
    bool m_sending = false;
    qint64 m_queued = 0;
    qint64 m_sent = 0;
    qintptr m_handle = 0;
    KAVRpacStream m_stream;
    bool m_numericNames;
    KAVPublicTools m_tools;
};
