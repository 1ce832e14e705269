#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include "TestSupport.h"

class LEDManager;

namespace testsupport {

// The fake cloud server (tests/peers/fakecloud/fakecloud.py) on 127.0.0.1 at a free
// port, inside the test's private network. Stopped by its process id when the object goes.
class FakeCloud
{
public:
    FakeCloud() = default;
    ~FakeCloud();
    FakeCloud(const FakeCloud &) = delete;
    FakeCloud &operator=(const FakeCloud &) = delete;

    // Waits for the fake's ready line, however long Python takes to start (up to a bound
    // that only catches a fake that hangs).
    bool start(const QJsonObject &scenario, QString *error = nullptr);
    static constexpr int kReadyBoundMs = 120000;
    int port() const { return m_port; }
    // "127.0.0.1:<port>", the value tests give the setting "CloudServerIP".
    QString address() const;
    QJsonObject ask(const QJsonObject &request, int timeoutMs = kEventWaitMs);
    QJsonArray log();
    // The frames the program sent (decoded), optionally only those of one request name.
    QJsonArray received(const QString &request = QString());
    // Frames the fake found fault with (bad sums, names, lengths …).
    QJsonArray problems();
    bool script(const QString &request, const QJsonObject &answer);
    bool deviceAnswers(int number, const QStringList &hexAnswers);
    // A fault for the next answer ("stall", "drop" …), or "silent" / "speak": no answer at
    // all from now on, or again.
    bool fault(const QString &kind);
    // "127.0.0.1:<port>" of a port whose connections are never answered (empty on failure).
    QString unansweredAddress();
    bool push(int from, const QByteArray &payload);
    bool clear();
    void stop();

private:
    QProcess m_process;
    int m_port = 0;
};

// Points the manager at the fake, switches to cloud mode and logs in; true once the
// cloud status is 2.
bool cloudLogin(LEDManager *manager, FakeCloud &cloud, const QString &code, const QString &password);

} // namespace testsupport
