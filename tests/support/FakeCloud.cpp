/*
 * Starts the fake cloud server as a Python child process and drives it with one JSON request per
 * call. start waits for a ready line carrying the port, which address turns into the host:port
 * text the program is given. The other methods send an "op" through ask and read "ok" or one field
 * of the answer, while received and problems filter the fake's log, fetched anew on each call.
 * stop asks the fake to quit and kills it if it does not. cloudLogin points a LEDManager at a
 * started fake and logs in.
 */
#include "FakeCloud.h"

#include <QDeadlineTimer>
#include <QJsonDocument>

#include "TestSupport.h"
#include "app/LEDManager.h"

namespace testsupport {

FakeCloud::~FakeCloud()
{
    stop();
}

bool FakeCloud::start(const QJsonObject &scenario, QString *error)
{
    if (!inPrivateNetwork(error))
        return false;
    m_process.setProgram(QStringLiteral(SORVANE_PYTHON));
    m_process.setArguments({QStringLiteral(SORVANE_PEERS_DIR "/fakecloud/fakecloud.py"), "--scenario",
                            QString::fromUtf8(QJsonDocument(scenario).toJson(QJsonDocument::Compact))});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("the fake cloud did not start");
        return false;
    }
    // The ready line decides, not a clock: on a loaded machine Python alone may take many
    // seconds to start. The bound only stops a fake that hangs.
    QDeadlineTimer deadline(kReadyBoundMs);
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
        m_process.waitForReadyRead(int(qBound<qint64>(1, deadline.remainingTime(), 1000)));
    // With no line the object is empty, the port reads 0 and start fails.
    const QJsonObject ready = QJsonDocument::fromJson(m_process.readLine()).object();
    m_port = ready.value("port").toInt();
    if (!ready.value("ready").toBool() || m_port <= 0) {
        if (error)
            *error = QStringLiteral("the fake cloud is not ready");
        return false;
    }
    return true;
}

QString FakeCloud::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QJsonObject FakeCloud::ask(const QJsonObject &request, int timeoutMs)
{
    return testsupport::askPeerLine(m_process, request, timeoutMs);
}

QJsonArray FakeCloud::log()
{
    return ask({{"op", "log"}}).value("log").toArray();
}

QJsonArray FakeCloud::received(const QString &request)
{
    QJsonArray out;
    for (const QJsonValue &v : log()) {
        const QJsonObject e = v.toObject();
        // Keeps incoming entries that carry a request name; an empty request argument keeps all of
        // them.
        if (e.value("dir").toString() == "in" && e.contains("request")
            && (request.isEmpty() || e.value("request").toString() == request))
            out.append(e);
    }
    return out;
}

QJsonArray FakeCloud::problems()
{
    QJsonArray out;
    for (const QJsonValue &v : log()) {
        const QJsonObject e = v.toObject();
        // Kept: any entry with "problems", or an incoming entry with "error".
        if (e.contains("problems") || (e.value("dir").toString() == "in" && e.contains("error")))
            out.append(e);
    }
    return out;
}

bool FakeCloud::script(const QString &request, const QJsonObject &answer)
{
    return ask({{"op", "script"}, {"request", request}, {"answer", answer}}).value("ok").toBool();
}

bool FakeCloud::deviceAnswers(int number, const QStringList &hexAnswers)
{
    return ask({{"op", "device"}, {"number", number}, {"answers", QJsonArray::fromStringList(hexAnswers)}})
        .value("ok")
        .toBool();
}

bool FakeCloud::fault(const QString &kind)
{
    return ask({{"op", "fault"}, {"kind", kind}}).value("ok").toBool();
}

QString FakeCloud::unansweredAddress()
{
    const int port = ask({{"op", "unanswered"}}).value("port").toInt();
    // An answer without a positive port, including no answer in time, gives the empty string.
    return port > 0 ? QStringLiteral("127.0.0.1:%1").arg(port) : QString();
}

bool FakeCloud::push(int from, const QByteArray &payload)
{
    // The payload goes as lowercase hex, for example the bytes 0x01 0xAB as "01ab".
    return ask({{"op", "push"}, {"from", from}, {"hex", QString::fromLatin1(payload.toHex())}}).value("ok").toBool();
}

bool FakeCloud::clear()
{
    return ask({{"op", "clear"}}).value("ok").toBool();
}

void FakeCloud::stop()
{
    // Returning early makes stop repeatable, so the destructor after an explicit stop does
    // nothing.
    if (m_process.state() == QProcess::NotRunning)
        return;
    ask({{"op", "quit"}}, 2000);
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

// The server address is set before the mode switch and the login; false when the cloud status is
// not 2 within 5 s.
bool cloudLogin(LEDManager *manager, FakeCloud &cloud, const QString &code, const QString &password)
{
    manager->setCloudServerIP(cloud.address());
    manager->setCommunicationMode(3);
    manager->cloud_Login(code, password);
    return waitFor([manager] { return manager->cloudStatus() == 2; }, 5000);
}

} // namespace testsupport
