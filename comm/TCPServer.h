#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The program's own server for controllers in client mode. Until the protocol is written
// it never listens.
class TCPServer : public QObject
{
    Q_OBJECT
public:
    explicit TCPServer(QObject *parent = nullptr) : QObject(parent) {}

    bool isListening() const { return m_listening; }
    // Stops listening and closes the client connections.
    void stop() { m_listening = false; ++m_stops; }
    int stopCount() const { return m_stops; }

signals:
    void clientReport(QString num, int card, QString ver);
    void dataReceived(QString num, QByteArray data);
    void clientStateChanged(QString num, QString ip, QString name, QString para, int state);
    void serverStateChanged(int state);
    void serverExist();

private:
    bool m_listening = false;
    int m_stops = 0;
};
