#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "TestSupport.h"

namespace testsupport {

// A fake server written in Python (tests/peers/<script>) that prints one JSON object per
// line: first {"ready": true, …}, then one line per thing it saw. Control orders go to
// its standard input, one JSON object per line. The process is stopped by its id when
// the object goes.
class PeerProcess
{
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    bool start(const QString &script, const QStringList &args, QString *error = nullptr);
    QJsonObject ready() const { return m_ready; }
    void send(const QJsonObject &order);
    // Every line after the ready line so far (the event loop runs while waiting).
    QJsonArray lines();
    // Lines holding key, after waiting up to ms for at least count of them.
    QJsonArray linesWith(const QString &key, int count = 1, int ms = kEventWaitMs);
    // Everything the peer printed, raw.
    QByteArray output() const { return m_output; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    void stop();

private:
    void readAvailable();

    QProcess m_process;
    QJsonObject m_ready;
    QByteArray m_pending;
    QByteArray m_output;
    QJsonArray m_lines;
};

} // namespace testsupport
