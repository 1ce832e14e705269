/*
 * Holds general helpers for test programs: the application identity, guards that let network tests
 * run only inside a namespace whose links are all loopback or named sv…, veth setup through the ip
 * command, Python peers driven over stdin and stdout, hex conversion, and polling waits.
 * makeVethPair and removeLink both check inPrivateNetwork before touching any link.
 */
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QProcess>

#include "model/KAVPaths.h"

namespace testsupport {

void initTestApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("morvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorvane"));
    sorvaneInitResources();
}

// why is written only on failure.
bool inPrivateNetwork(QString *why)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    // The variable must be exactly "1".
    if (qEnvironmentVariable("SORVANE_NETNS") != QLatin1String("1"))
        return fail(QStringLiteral("not inside the private network namespace (tools/in-netns.sh)"));
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const bool loopback = i.flags().testFlag(QNetworkInterface::IsLoopBack);
        // Any interface that is neither loopback nor named sv… refuses the whole network.
        if (!loopback && !i.name().startsWith(QLatin1String("sv")))
            return fail(QStringLiteral("interface %1 reaches beyond this machine").arg(i.name()));
    }
    return true;
}

static bool ip(const QStringList &args, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    // Allows 10 s. On failure, error receives the command line and its stderr.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("ip %1: %2").arg(args.join(QLatin1Char(' ')),
                                                    QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

bool makeVethPair(const QString &a, const QString &addrA, const QString &b, const QString &addrB,
                  QString *error)
{
    if (!inPrivateNetwork(error))
        return false;
    if (!a.startsWith(QLatin1String("sv")) || !b.startsWith(QLatin1String("sv"))) {
        if (error)
            *error = QStringLiteral("test links are named sv…");
        return false;
    }
    // The chain stops at the first failing command, leaving earlier steps in place; if an address
    // fails to apply, for example, the link pair still exists.
    return ip({"link", "add", a, "type", "veth", "peer", "name", b}, error)
        && ip({"addr", "add", addrA, "dev", a}, error) && ip({"addr", "add", addrB, "dev", b}, error)
        && ip({"link", "set", a, "up"}, error) && ip({"link", "set", b, "up"}, error);
}

bool removeLink(const QString &name)
{
    if (!inPrivateNetwork())
        return false;
    return ip({"link", "del", name}, nullptr);
}

QByteArray runPeer(const QString &script, const QStringList &args, const QByteArray &input, bool *ok)
{
    QProcess p;
    p.start(QStringLiteral(SORVANE_PYTHON),
            QStringList{QStringLiteral(SORVANE_PEERS_DIR) + QLatin1Char('/') + script} + args);
    bool good = p.waitForStarted(10000);
    if (good) {
        // The input is written and stdin closed so the peer sees end of input. The peer then has
        // 240 s to finish.
        p.write(input);
        p.closeWriteChannel();
        good = p.waitForFinished(240000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    if (!good)
        qWarning("peer %s failed: %s", qPrintable(script), p.readAllStandardError().constData());
    if (ok)
        *ok = good;
    // Stdout is returned even when the peer failed; only ok tells the two apart.
    return p.readAllStandardOutput();
}

QString dataFile(const QString &relative)
{
    return QStringLiteral(SORVANE_TEST_DATA_DIR) + QLatin1Char('/') + relative;
}

QByteArray fromHex(const QString &spaced)
{
    // QByteArray::fromHex skips characters that are not hex digits, so "0A 1b" gives the bytes
    // 0x0A and 0x1B.
    return QByteArray::fromHex(spaced.toLatin1());
}

QString toHex(const QByteArray &bytes)
{
    // Gives uppercase bytes separated by spaces; 0x0a and 0x1b become "0A 1B".
    return QString::fromLatin1(bytes.toHex(' ')).toUpper();
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    // qWait processes events between polls, so signals and timers can make done() true.
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    // A final check, so a condition met right at the deadline still counts.
    return done();
}

QJsonObject askPeerLine(QProcess &peer, const QJsonObject &request, int timeoutMs)
{
    if (peer.state() != QProcess::Running)
        return {};
    // Each request is one compact JSON line.
    peer.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    peer.waitForBytesWritten(timeoutMs);
    QElapsedTimer t;
    t.start();
    while (!peer.canReadLine() && t.elapsed() < timeoutMs)
        peer.waitForReadyRead(int(qMax<qint64>(1, timeoutMs - t.elapsed())));
    // On timeout or a line that is not a JSON object, the result is an empty object.
    return QJsonDocument::fromJson(peer.readLine()).object();
}

} // namespace testsupport
