/*
 * Runs a Python peer and parses its standard output into JSON lines as they arrive. start waits
 * for the ready line, and send writes orders. lines, linesWith and stop all pull new output
 * through readAvailable, which splits finished lines off a pending buffer and keeps the raw text
 * as well.
 */
#include "PeerProcess.h"

#include "TestSupport.h"

#include <QJsonDocument>

namespace testsupport {

PeerProcess::~PeerProcess()
{
    stop();
}

bool PeerProcess::start(const QString &script, const QStringList &args, QString *error)
{
    m_process.setProgram(QStringLiteral(SORVANE_PYTHON));
    m_process.setArguments(QStringList{QStringLiteral(SORVANE_PEERS_DIR "/") + script} + args);
    // Only standard output is parsed; the peer's standard error goes straight to the test's own.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        if (error)
            *error = script + QStringLiteral(" did not start");
        return false;
    }
    const bool ok = waitFor([this] {
        readAvailable();
        return !m_ready.isEmpty() || m_process.state() == QProcess::NotRunning;
    }, 120000);
    // A peer that exits before printing ready, or prints ready as anything but true, fails the
    // start.
    if (!ok || m_ready.value(QStringLiteral("ready")).toBool() != true) {
        if (error)
            *error = script + QStringLiteral(" sent no ready line");
        return false;
    }
    return true;
}

void PeerProcess::send(const QJsonObject &order)
{
    m_process.write(QJsonDocument(order).toJson(QJsonDocument::Compact) + '\n');
    m_process.waitForBytesWritten(2000);
}

void PeerProcess::readAvailable()
{
    const QByteArray chunk = m_process.readAllStandardOutput();
    m_output += chunk;
    m_pending += chunk;
    int nl;
    while ((nl = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(nl);
        m_pending.remove(0, nl + 1);
        // A line that is not a JSON object becomes an empty object and is still appended.
        const QJsonObject obj = QJsonDocument::fromJson(line).object();
        // Only the first line with a ready key is taken as the ready line.
        if (m_ready.isEmpty() && obj.contains(QStringLiteral("ready")))
            m_ready = obj;
        else
            m_lines.append(obj);
    }
}

QJsonArray PeerProcess::lines()
{
    QCoreApplication::processEvents();
    readAvailable();
    return m_lines;
}

QJsonArray PeerProcess::linesWith(const QString &key, int count, int ms)
{
    QJsonArray found;
    waitFor([&] {
        readAvailable();
        // The list is rebuilt from all lines on each poll, so lines already seen count toward
        // count.
        found = QJsonArray();
        for (const QJsonValue &v : m_lines)
            if (v.toObject().contains(key))
                found.append(v);
        return found.size() >= count;
    }, ms);
    return found;
}

void PeerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing input first lets the peer end on its own; terminate and then kill follow only after
    // timeouts.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2000)) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    readAvailable();
}

} // namespace testsupport
