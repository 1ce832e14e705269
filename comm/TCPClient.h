#pragma once

#include <QByteArray>
#include <QTcpSocket>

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

signals:
    void clientDisconnected(qintptr handle);
    // nSender is the frame's type byte (byte 6).
    void clientDataReceived(qintptr handle, QString src, QString dst, int nSender, QByteArray data);

private slots:
    void onReadyRead();

private:
    void deliver(const QByteArray &frame);

    qintptr m_handle = 0;
    QByteArray m_buffer;
    qint64 m_expected = 0;
    bool m_numericNames;
    KAVPublicTools m_tools;
};
