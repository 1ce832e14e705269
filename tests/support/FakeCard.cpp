/*
 * Starts and controls a fake card controller process in a network namespace of its own, joined to
 * the test's namespace by a veth pair. start creates the pair, addresses and raises our end,
 * launches the fake under unshare, waits until the child really is in another namespace, moves the
 * other end into it and then waits for the fake's JSON ready line. Later control goes through ask,
 * one JSON request and its answer via askPeerLine on the process; log, received and
 * receivedCommands filter the fake's log, fetched anew on each call. stop asks the fake to quit,
 * kills it if needed and deletes our end of the link.
 */
#include "FakeCard.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

#include <signal.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Succeeds only when ip exits normally with status 0 within 10 s; otherwise, when error is given,
// it receives the command line and ip's standard error.
bool runIp(const QStringList &args, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("ip %1: %2").arg(args.join(QLatin1Char(' ')),
                                                    QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

// "net:[inode]" of a process (readlink, not a path resolved against /proc).
QByteArray netnsOf(const QString &proc)
{
    // readlink adds no terminator; its returned length bounds the copy. A failure gives an empty
    // array, which never equals a readable namespace.
    char target[128] = {};
    const QByteArray path = QStringLiteral("/proc/%1/ns/net").arg(proc).toLocal8Bit();
    const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
    return n > 0 ? QByteArray(target, int(n)) : QByteArray();
}

} // namespace

// Ensures neither the process nor our end of the link outlives the object.
FakeCard::~FakeCard()
{
    stop();
}

bool FakeCard::start(const QJsonObject &scenario, const QString &tag, const QStringList &ourAddresses,
                     QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!inPrivateNetwork(error))
        return false;
    const QString ours = QStringLiteral("sv%1a").arg(tag);
    const QString theirs = QStringLiteral("sv%1b").arg(tag);
    if (!runIp({"link", "add", ours, "type", "veth", "peer", "name", theirs}, error))
        return false;
    // Recorded as soon as the pair exists, so stop deletes it even when a later step fails.
    m_link = ours;
    for (const QString &address : ourAddresses)
        if (!runIp({"addr", "add", address, "dev", ours}, error))
            return false;
    if (!runIp({"link", "set", ours, "up"}, error))
        return false;
    // Broadcasts to 255.255.255.255 need a route; this namespace holds only test links.
    runIp({"route", "add", "default", "dev", ours}, nullptr);

    m_process.setProgram(QStringLiteral("unshare"));
    // unshare -n runs the interpreter in a new network namespace; the scenario travels as compact
    // JSON on the command line.
    m_process.setArguments({"-n", QStringLiteral(SORVANE_PYTHON),
                            QStringLiteral(SORVANE_PEERS_DIR "/fakecard/fakecard.py"), "--scenario",
                            QString::fromUtf8(QJsonDocument(scenario).toJson(QJsonDocument::Compact)),
                            "--link", theirs});
    // The fake's standard error goes straight to ours, while its standard output stays free for
    // the ready line and the answers to ask.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return fail(QStringLiteral("the fake card did not start"));
    // The link may move only once the process has a namespace of its own.
    const QString pid = QString::number(m_process.processId());
    // The child starts in our namespace, so its readlink target is polled every 10 ms, for up to
    // 60 s, until it differs from ours.
    const QByteArray own = netnsOf(QStringLiteral("self"));
    QElapsedTimer wait;
    wait.start();
    while (netnsOf(pid) == own && wait.elapsed() < 60000)
        QThread::msleep(10);
    // An unreadable namespace of our own fails as well, since the comparison would then prove
    // nothing.
    if (own.isEmpty() || netnsOf(pid) == own)
        return fail(QStringLiteral("the fake card has no network namespace of its own"));
    if (!runIp({"link", "set", theirs, "netns", pid}, error))
        return false;
    // a loaded machine may take a while to start the interpreter and set up the links
    while (!m_process.canReadLine() && m_process.waitForReadyRead(120000)) {
    }
    // One line is read however the wait ended; after 120 s without one, or once the process is
    // gone, the empty line parses to an empty object and the ready check fails with the text in
    // the error.
    m_readyLine = m_process.readLine().trimmed();
    m_ready = QJsonDocument::fromJson(m_readyLine).object();
    if (!m_ready.value("ready").toBool())
        return fail(QStringLiteral("the fake card is not ready: ") + QString::fromUtf8(m_readyLine));
    return true;
}

QJsonObject FakeCard::ask(const QJsonObject &request, int timeoutMs)
{
    return testsupport::askPeerLine(m_process, request, timeoutMs);
}

QJsonArray FakeCard::log()
{
    return ask({{"op", "log"}}).value("log").toArray();
}

// Keeps log entries whose "dir" is "in" and whose "transport" matches; outgoing entries and other
// transports are dropped.
QJsonArray FakeCard::received(const QString &transport)
{
    QJsonArray out;
    const QJsonArray all = log();
    for (const QJsonValue &v : all) {
        const QJsonObject e = v.toObject();
        if (e.value("transport").toString() == transport && e.value("dir").toString() == "in")
            out.append(e);
    }
    return out;
}

QJsonArray FakeCard::receivedCommands(const QString &transport)
{
    // Only entries whose command is one of these three names are removed; every other entry,
    // including one without a command, is kept.
    static const QStringList opening{"probe", "plain login", "enciphered login"};
    QJsonArray out;
    for (const QJsonValue &v : received(transport)) {
        if (!opening.contains(v.toObject().value("command").toString()))
            out.append(v);
    }
    return out;
}

bool FakeCard::setFault(int card, const QJsonObject &fault)
{
    // The fault's own fields go out with "op" and "card" added, overwriting any keys of those
    // names it carries.
    QJsonObject request = fault;
    request.insert("op", "fault");
    request.insert("card", card);
    return ask(request).value("ok").toBool();
}

bool FakeCard::set(int card, const QJsonObject &values)
{
    return ask({{"op", "set"}, {"card", card}, {"values", values}}).value("ok").toBool();
}

void FakeCard::stop()
{
    // A running fake gets 2 s to answer the quit and 3 s more to exit after its input is closed,
    // before SIGKILL by its id and a last 3 s wait.
    if (m_process.state() != QProcess::NotRunning) {
        ask({{"op", "quit"}}, 2000);
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            ::kill(pid_t(m_process.processId()), SIGKILL); // only the process we started
            m_process.waitForFinished(3000);
        }
    }
    if (!m_link.isEmpty()) {
        runIp({"link", "del", m_link}, nullptr); // usually gone with the fake's namespace
        // Cleared so that a later stop, such as the destructor's after an explicit stop, does
        // nothing more.
        m_link.clear();
    }
}

} // namespace testsupport
