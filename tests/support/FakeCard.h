#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "TestSupport.h"

namespace testsupport {

// One fake controller process (tests/peers/fakecard/fakecard.py) playing the cards of a
// scenario. It runs in a network namespace of its own, joined to the test's namespace
// by a veth pair "sv<tag>a" (here, with ourAddresses) and "sv<tag>b" (moved into the
// fake, which gives it the cards' addresses). Only inside the private network; the
// process is stopped by its id when the object goes.
class FakeCard
{
public:
    FakeCard() = default;
    ~FakeCard();
    FakeCard(const FakeCard &) = delete;
    FakeCard &operator=(const FakeCard &) = delete;

    bool start(const QJsonObject &scenario, const QString &tag, const QStringList &ourAddresses,
               QString *error = nullptr);
    // The fake's first line: {"ready": true, "pid": …, "cards": […]}.
    QJsonObject ready() const { return m_ready; }
    QByteArray readyLine() const { return m_readyLine; }
    // One control request and its answer (empty object when none came in time).
    QJsonObject ask(const QJsonObject &request, int timeoutMs = kEventWaitMs);
    QJsonArray log();
    // Entries of the log that came in on a transport ("udp", "lan", "direct", "client").
    QJsonArray received(const QString &transport);
    // The same without the probes and logins that open every direct exchange.
    QJsonArray receivedCommands(const QString &transport);
    bool setFault(int card, const QJsonObject &fault);
    bool set(int card, const QJsonObject &values);
    void stop();

private:
    QProcess m_process;
    QJsonObject m_ready;
    QByteArray m_readyLine;
    QString m_link;
};

} // namespace testsupport
