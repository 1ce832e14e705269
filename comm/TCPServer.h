#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include "model/KAVPublicTools.h"

class TCPClient;

// The program's own server for controllers in client mode (port 36998): one record per
// connection, logins, versions and heartbeats answered, frames relayed between logged-in
// controllers, and command frames sent to a controller by its number.
class TCPServer : public QTcpServer
{
    Q_OBJECT
public:
    static constexpr int kMaxClients = 200;

    struct ClientRecord
    {
        TCPClient *socket = nullptr;
        QString num;
        QString name;
        int interval = 30;        // seconds
        qint64 lastActivity = 0;  // seconds since the epoch
        int card = -1;            // -1 until the controller reports its version
        int major = 0, minor = 0;
    };

    explicit TCPServer(QObject *parent = nullptr);
    ~TCPServer() override;

    bool isRunning() const { return m_listening; }
    int clientCount() const { return m_records.size(); }
    QStringList loggedIn() const { return m_numbers.keys(); }
    // The card code the controller num reported with its version; -1 when it has not.
    int cardOf(const QString &num) const;
    // Tests may listen elsewhere than the protocol's port.
    void setPort(quint16 port) { m_port = port; }

public slots:
    bool start();
    void stop();
    void sendData(QByteArray &data, QString dst, char nReceiver, QByteArray *save = nullptr);
    // The bytes of data from offset from on, whose byte sum is sum: a firmware file held whole
    // is sent without its length field, neither copied nor summed again.
    void sendData(const QByteArray &data, qint64 from, quint32 sum, const QString &dst, char nReceiver);
    void idleCheck();

signals:
    void clientStateChanged(QString num, QString ip, QString name, QString para, int state);
    void clientReport(QString num, int card, QString ver);
    void dataReceived(QString num, QByteArray data);
    void serverStateChanged(int state);
    // Declared for callers of old; a taken port is reported through start()'s result.
    void serverExist();

protected:
    void incomingConnection(qintptr handle) override;

private slots:
    void clientDisconnectedSlot(qintptr handle);
    void handleClientFrame(qintptr handle, QString src, QString dst, int nSender, QByteArray data);

private:
    void dropRecord(qintptr handle);

    QTimer m_heartbeatTimer;
    QHash<qintptr, ClientRecord> m_records;
    QHash<QString, qintptr> m_numbers;
    KAVPublicTools m_tools;
    bool m_listening = false;
    quint16 m_port = 36998;
};
