// LEDManager: resource downloads from the download server. One TCP connection carries
// the authentication, the index of a kind and then its files, one after another; every
// name the server sends is checked before it becomes a path, every size is bounded, and
// a file replaces the old copy only once it arrived whole (and, for the catalogues, was
// read successfully).
#include "app/LEDManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTcpSocket>
#include <QTimer>

#include "app/KAVFontList.h"
#include "comm/KAVTimings.h"
#include "model/KAVClock.h"
#include "model/KAVPaths.h"
#include "model/KAVResource.h"
#include "model/KAVSettings.h"

namespace Dl = KAVDownloadProtocol;

namespace {
// Fetching the index again after this many unusable ones gives up.
constexpr int kIndexAttempts = 6;

// Accepts only a direct child of the folder, after both paths are cleaned. With folder "/a/fonts":
// "/a/fonts/x.ttf" passes. "/a/fonts/../x.ttf" cleans to "/a/x.ttf" and fails.
// "/a/fonts/sub/x.ttf" fails because a slash follows the prefix. "/a/fonts" itself fails because
// it lacks the trailing slash.
bool insideFolder(const QString &path, const QString &folder)
{
    const QString root = QDir::cleanPath(folder) + QLatin1Char('/');
    const QString clean = QDir::cleanPath(path);
    return clean.startsWith(root) && clean.indexOf(QLatin1Char('/'), root.size()) < 0;
}

// Outcome of writeWhole: Whole means committed, DiskFull means the volume lacked room, and Failed
// covers every other failure.
enum class Written { Whole, Failed, DiskFull };

// The file replaces the old copy only once it is whole. A write that failed for want of
// room says so: the operator has to free space, retrying alone will not help.
Written writeWhole(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes beside the target, and only commit() puts the new bytes in place. Any
    // earlier failure leaves the old copy untouched.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    // A short write is cancelled, so commit() below returns false and the old file stays.
    if (ok && file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        ok = false;
    }
    if (ok && file.commit())
        return Written::Whole;
    // Counted as full when the device reports a resource error or the volume has fewer free bytes
    // than the file. For example, 5 MB free for a 6 MB file gives DiskFull even when the error was
    // another one.
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    const bool full = file.error() == QFileDevice::ResourceError
                      || (volume.isValid() && volume.bytesAvailable() < bytes.size());
    return full ? Written::DiskFull : Written::Failed;
}
} // namespace

// --- starting ---------------------------------------------------------------------------

void LEDManager::dlStartConnect(int type, QString para)
{
    // Starting drops everything left from an earlier download: socket, queue, broken list and task
    // rows. The receiver is bounded by the index ceiling, since the first content awaited is the
    // index.
    dlCloseSocket();
    m_dlQueue.clear();
    m_dlBroken.clear();
    m_downloadTasks.clear();
    m_dlReceiver.reset(Dl::indexCeiling());
    // 100 is the value dlClose also leaves when no file is in progress.
    m_dlProgress = 100;
    m_dlRetry = 0;
    // A kind outside Configuration..Models leaves m_dlKind at -1, so dlReadSome discards whatever
    // the socket delivers.
    if (type < Dl::Configuration || type > Dl::Models) {
        m_dlKind = -1;
        return;
    }
    m_dlKind = type;
    // An index of -1 marks that the index, not a file, is awaited: dlReadSome hands complete
    // content to dlIndexReceived on that value.
    m_dlIndex = -1;
    // An empty parameter keeps the category of the previous background download.
    if (type == Dl::Backgrounds && !para.isEmpty())
        m_dlCategory = para;
    dlConnectServer();
}

// The connection is made while the window goes on; it, and every answer after it, is
// awaited within a bound, and a server that stays silent ends the download with a message.
void LEDManager::dlConnectServer()
{
    // Already connected: no new connection is made; the key goes out at once and its answer is
    // read in dlReadSome.
    if (m_downloadSocket->state() == QAbstractSocket::ConnectedState) {
        m_dlAwaitingOk = true;
        m_dlBusy = true;
        dlSend(Dl::authentication(m_downloadKey, KAVClock::now()));
        return;
    }
    QString host;
    quint16 port = 0;
    // No server set: nothing goes out, and the download says it reached none.
    if (!Dl::parseServer(m_tools.stringValue(QStringLiteral("DownloadServer")), &host, &port)) {
        dlReportUnreachable();
        return;
    }
    // Kept only for the message a silent server produces.
    m_dlServerText = host + QLatin1Char(':') + QString::number(port);
    m_downloadSocket->abort();
    // UniqueConnection keeps repeated connects from attaching dlOnConnected twice, which would
    // send the key twice.
    connect(m_downloadSocket, &QAbstractSocket::connected, this, &LEDManager::dlOnConnected, Qt::UniqueConnection);
    // While this flag is set, a timeout or socket error means the server was not reached, rather
    // than a transfer that broke.
    m_dlConnecting = true;
    m_dlBusy = true;
    // The connect bound is armed before connectToHost, so the wait also covers a host that never
    // answers.
    dlArmWait(KAVTimings::current().downloadConnectMs);
    m_downloadSocket->connectToHost(host, port);
}

void LEDManager::dlOnConnected()
{
    // A connected signal arriving after the wait ran out, or after an error cleared the flag, is
    // ignored.
    if (!m_dlConnecting)
        return;
    m_dlConnecting = false;
    // The next bytes read are taken as the server's answer to the key.
    m_dlAwaitingOk = true;
    dlSend(Dl::authentication(m_downloadKey, KAVClock::now()));
}

void LEDManager::dlSend(const QByteArray &request)
{
    // Every request rearms the single timer with the answer bound, which replaces the connect
    // bound once connected.
    m_downloadSocket->write(request);
    dlArmWait(KAVTimings::current().downloadAnswerMs);
}

void LEDManager::dlArmWait(int ms)
{
    // The timer is made once, on first use, as a single-shot child of this object.
    if (!m_dlWait) {
        m_dlWait = new QTimer(this);
        m_dlWait->setSingleShot(true);
        connect(m_dlWait, &QTimer::timeout, this, &LEDManager::dlWaitRanOut);
    }
    // The bound is remembered so messages can state the seconds and dlOnReadyRead can restart it.
    m_dlWaitMs = ms;
    m_dlWait->start(ms);
}

void LEDManager::dlWaitRanOut()
{
    // The flag is cleared first, so a late connected signal finds it false and does nothing.
    const bool connecting = m_dlConnecting;
    m_dlConnecting = false;
    // A timeout with nothing outstanding reports nothing.
    if (!connecting && !m_dlBusy && !m_dlAwaitingOk)
        return;
    if (!connecting) {
        // connected, and the answer awaited stopped coming
        dlReportBreak(DlBreak::Stalled);
        return;
    }
    // Configuration and Models report -1 through the progress signal. Other kinds get a message,
    // and code 0xF9 is used when queued or broken files must be listed.
    const int kind = m_dlKind;
    m_dlBusy = false;
    m_dlAwaitingOk = false;
    m_downloadSocket->abort();
    // The server text and seconds come from the address parsed and the bound last armed.
    const QString text = tr("downloadServerSilent").arg(m_dlServerText, secondsText(m_dlWaitMs));
    if (kind == Dl::Configuration || kind == Dl::Models)
        emit updateProcess(-1);
    else if (!m_dlQueue.isEmpty() || !m_dlBroken.isEmpty())
        emit commandResult(0xF9, dlWithUnfetched(text)); // files were still to come
    else
        emit commandResult(0, text);
}

// Reached when no server is set or connecting failed. It reports the same three ways as a connect
// timeout and leaves the kind in place.
void LEDManager::dlReportUnreachable()
{
    m_dlBusy = false;
    if (m_dlKind == Dl::Configuration || m_dlKind == Dl::Models)
        emit updateProcess(-1);
    else if (!m_dlQueue.isEmpty() || !m_dlBroken.isEmpty())
        emit commandResult(0xF9, dlWithUnfetched(tr("downloadServiceNotRun"))); // files were still to come
    else
        emit commandResult(0, tr("downloadServiceNotRun"));
}

// dlClose sets the kind to -1, so the kind is read first. Configuration and Models get -2 here,
// unlike the -1 of a broken connection.
void LEDManager::dlReportFailure()
{
    const int kind = m_dlKind;
    dlClose();
    if (kind == Dl::Configuration || kind == Dl::Models)
        emit updateProcess(-2);
    else
        emit commandResult(0, tr("downloadResourceFailed"));
}

// Every value the message needs is captured before the flags are reset and the socket aborted.
void LEDManager::dlReportBreak(DlBreak how)
{
    const int kind = m_dlKind;
    const int index = m_dlIndex;
    const bool keyAwaited = m_dlAwaitingOk;
    const QString seconds = secondsText(m_dlWaitMs);
    m_dlBusy = false;
    m_dlAwaitingOk = false;
    if (m_dlWait)
        m_dlWait->stop();
    m_downloadSocket->abort();
    if (kind == Dl::Configuration || kind == Dl::Models) {
        emit updateProcess(-1);
        return;
    }
    QString text;
    // A file counts as broken only when the key was already taken, the index is a valid row and
    // that row is the queue head. Any other break is reported against the server.
    const bool inFile = !keyAwaited && index >= 0 && index < m_downloadTasks.size() && !m_dlQueue.isEmpty()
                        && m_dlQueue.first() == index;
    if (how == DlBreak::KeyRefused) {
        text = tr("downloadKeyRefused");
    } else if (!inFile) {
        text = how == DlBreak::Stalled ? tr("downloadServerSilent").arg(m_dlServerText, seconds) : tr("downloadServerClosed");
    } else {
        // this file failed, and its row says so
        m_dlQueue.removeFirst();
        emit dlStatusChanged(index, -1);
        if (how == DlBreak::ConnectionLost) {
            // one file lost does not end the others: they come over a new connection, and
            // what broke off is told once the last has come
            m_dlBroken << index;
            // For backgrounds and fonts with files left, the next file is requested on a later
            // pass of the event loop. dlRequestFile then finds the socket disconnected and
            // reconnects. For example, losing 3 from queue [3,5,7] leaves broken [3] and fetches 5
            // over a new connection.
            if (!m_dlQueue.isEmpty() && (kind == Dl::Backgrounds || kind == Dl::Fonts)) {
                // (once the socket has left the error it reports now)
                QMetaObject::invokeMethod(this, [this, kind] {
                    // Skipped when another download began, the queue emptied, or a request or
                    // connect is already under way in the meantime.
                    if (m_dlKind == kind && !m_dlQueue.isEmpty() && !m_dlBusy && !m_dlConnecting)
                        dlRequestFile();
                }, Qt::QueuedConnection);
                return;
            }
            // For firmware, or when no file is left, the broken ones are reported at once.
            emit commandResult(0xF9, dlWithUnfetched(QString()));
            return;
        }
        // A stall inside a file names that file and the bound that ran out.
        text = tr("downloadFileStalled").arg(dlTaskName(index), seconds);
    }
    emit commandResult(0xF9, dlWithUnfetched(text));
}

// Empty names are left out and repeats listed once, since dlTaskName gives a thumbnail its
// picture's name.
QString LEDManager::dlNames(const QList<int> &indexes) const
{
    QStringList names;
    for (int i : indexes) {
        const QString name = dlTaskName(i);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names.join(QStringLiteral(", "));
}

// Builds the report: the text, then the broken files, then those not fetched. For example, text
// "X", broken [2] and queue [4,5] give three lines. Both lists are emptied, so a report ends the
// queue.
QString LEDManager::dlWithUnfetched(QString text)
{
    QStringList lines;
    if (!text.isEmpty())
        lines << text;
    if (!m_dlBroken.isEmpty())
        lines << tr("downloadFileBrokeOff").arg(dlNames(m_dlBroken));
    if (!m_dlQueue.isEmpty())
        lines << tr("downloadNotFetched").arg(dlNames(m_dlQueue));
    m_dlBroken.clear();
    m_dlQueue.clear();
    return lines.join(QLatin1Char('\n'));
}

// Works on a copy, so the borrowed name never changes the row itself.
QString LEDManager::dlTaskName(int index) const
{
    if (index < 0 || index >= m_downloadTasks.size())
        return QString();
    DownloadTask task = m_downloadTasks.at(index);
    // a thumbnail is named after the background it shows
    if (m_dlKind == Dl::Backgrounds && task.displayName.isEmpty()) {
        // When several entries match, the last one wins.
        for (const DownloadTask &other : m_downloadTasks)
            if (!other.displayName.isEmpty() && other.fileName == task.fileName && other.category == task.category)
                task.displayName = other.displayName;
    }
    // Display names are comma-separated per language. "Sun,Sonne" with language 1 gives "Sonne".
    // ",Sonne" with language 0 falls back to the first name, which is empty, and so to the file
    // name.
    const QStringList names = task.displayName.split(QLatin1Char(','));
    if (m_languageIndex >= 0 && m_languageIndex < names.size() && !names.at(m_languageIndex).isEmpty())
        return names.at(m_languageIndex);
    return names.first().isEmpty() ? task.fileName : names.first();
}

// Only the connection and its flags are dropped. Queue, kind and rows stay for a reconnect.
void LEDManager::dlCloseSocket()
{
    m_dlBusy = false;
    m_dlAwaitingOk = false;
    m_dlConnecting = false;
    if (m_dlWait)
        m_dlWait->stop();
    m_downloadSocket->abort();
}

// True while a connect, the key's answer, any request or the wait timer is still running.
bool LEDManager::downloadWorking() const
{
    return m_dlBusy || m_dlConnecting || m_dlAwaitingOk || (m_dlWait && m_dlWait->isActive());
}

// A full stop. The task rows are kept, so the pages can still read them.
void LEDManager::dlClose()
{
    dlCloseSocket();
    m_dlQueue.clear();
    m_dlBroken.clear();
    m_dlKind = -1;
    m_dlIndex = -1;
    m_dlProgress = 100;
}

// false ends the download. true fetches Model.json as the only task, which applies only to a
// Models download. Any other kind gets -3.
void LEDManager::continueDownload(bool c)
{
    if (!c) {
        dlClose();
        return;
    }
    if (m_dlKind != Dl::Models) {
        emit updateProcess(-3);
        return;
    }
    DownloadTask task;
    task.fileName = QStringLiteral("Model.json");
    m_downloadTasks = {task};
    m_dlQueue = {0};
    dlRequestFile();
}

// Takes comma-separated row numbers. Unparsable and out-of-range parts are dropped and duplicates
// kept, so "2, x,9" with five rows queues [2].
void LEDManager::dlStartDownload(QString index)
{
    m_dlQueue.clear();
    m_dlBroken.clear();
    for (const QString &part : index.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint i = part.trimmed().toUInt(&ok);
        if (ok && int(i) < m_downloadTasks.size())
            m_dlQueue << int(i);
    }
    // The receiver is emptied; each file's request sets its own ceiling later.
    m_dlReceiver.reset(0);
    if (m_dlQueue.isEmpty() || m_dlKind < 0)
        return;
    // The head is set as the current index before reconnecting, so a failure in between is judged
    // as a file break rather than a missing index.
    if (m_downloadSocket->state() != QAbstractSocket::ConnectedState) {
        m_dlIndex = m_dlQueue.first();
        dlConnectServer();
        return;
    }
    dlRequestFile();
}

// --- requests ---------------------------------------------------------------------------

void LEDManager::dlRequestIndex()
{
    // The answer to this request reaches dlIndexReceived because the index is -1. The path is the
    // kind's remote folder plus Index.json.
    m_dlIndex = -1;
    m_dlReceiver.reset(Dl::indexCeiling());
    m_dlBusy = true;
    dlSend(Dl::fileRequest(m_remoteFolders.value(m_dlKind) + QStringLiteral("Index.json")));
}

// For backgrounds, a thumbnail (no display name) lives under Thumb/. Category "sky" and "a.jpg"
// give "Background/Thumb/sky/a.jpg".
QString LEDManager::dlRequestPath(const DownloadTask &task) const
{
    if (m_dlKind == Dl::Backgrounds)
        return QStringLiteral("Background/")
               + (task.displayName.isEmpty() ? QStringLiteral("Thumb/") : QString()) + task.category
               + QLatin1Char('/') + task.fileName;
    return m_remoteFolders.value(m_dlKind) + task.fileName;
}

// Backgrounds are kept flat, with the category as a prefix: "sky-a.jpg" in the thumb or background
// folder. An unknown kind gives an empty path, which dlStoreFile refuses.
QString LEDManager::dlLocalPath(const DownloadTask &task) const
{
    switch (m_dlKind) {
    case Dl::Configuration:
    case Dl::Models:
        return m_appFolder + task.fileName;
    case Dl::Fonts:
        return m_fontFolder + task.fileName;
    case Dl::Firmware:
        return m_firmwareFolder + task.fileName;
    case Dl::Backgrounds:
        return (task.displayName.isEmpty() ? m_thumbFolder : m_backgroundFolder) + task.category
               + QLatin1Char('-') + task.fileName;
    default:
        return QString();
    }
}

void LEDManager::dlRequestFile()
{
    if (m_dlQueue.isEmpty())
        return;
    // Once the key's OK comes, dlReadSome calls this again, since the rows are no longer empty.
    if (m_downloadSocket->state() != QAbstractSocket::ConnectedState) {
        m_dlIndex = m_dlQueue.first();
        dlConnectServer();
        return;
    }
    const int index = m_dlQueue.first();
    // An invalid head sends nothing and leaves the busy flag as it was.
    if (index < 0 || index >= m_downloadTasks.size())
        return;
    DownloadTask &task = m_downloadTasks[index];
    // Data from an earlier attempt is dropped, and the row shows 0 before any byte arrives.
    task.data = QByteArray();
    task.expected = 0;
    m_dlProgress = 0;
    m_dlIndex = index;
    m_dlReceiver.reset(Dl::fileCeiling(m_dlKind));
    m_dlBusy = true;
    dlSend(Dl::fileRequest(dlRequestPath(task)));
    emit dlStatusChanged(index, m_dlProgress);
}

// --- receiving --------------------------------------------------------------------------

void LEDManager::dlOnReadyRead()
{
    // Every read restarts the answer bound while more is due. The timer stops once nothing is
    // awaited, and a running connect bound is left alone.
    dlReadSome();
    // bytes came: the server answers; the wait goes on while more is due, and ends when not
    if (!m_dlWait)
        return;
    if (m_dlBusy || m_dlAwaitingOk)
        m_dlWait->start(m_dlWaitMs = KAVTimings::current().downloadAnswerMs);
    else if (!m_dlConnecting)
        m_dlWait->stop();
}

void LEDManager::dlReadSome()
{
    // Bytes arriving with no download, or with nothing requested, are discarded so they never join
    // the next answer.
    if (m_dlKind < 0 || !m_dlBusy) {
        m_downloadSocket->readAll();
        return;
    }
    if (m_dlAwaitingOk) {
        m_dlAwaitingOk = false;
        // The whole first reply after the key must be exactly "OK".
        if (m_downloadSocket->readAll() != "OK") {
            if (m_dlKind == Dl::Configuration || m_dlKind == Dl::Models) {
                dlReportFailure();
                return;
            }
            // The flag is set again so dlReportBreak does not count the refusal as a broken file.
            m_dlAwaitingOk = true;
            dlReportBreak(DlBreak::KeyRefused);
            return;
        }
        // Without rows the index comes first. After a reconnect, the queue head is asked for
        // again.
        if (m_downloadTasks.isEmpty())
            dlRequestIndex();
        else
            dlRequestFile();
        return;
    }
    m_dlReceiver.feedFrom(m_downloadSocket);
    // Anything after the content was not asked for.
    if (m_dlReceiver.state() != Dl::Receiver::Waiting)
        m_downloadSocket->readAll();
    if (m_dlReceiver.state() == Dl::Receiver::TooLarge) {
        dlReportFailure();
        return;
    }
    if (m_dlIndex < 0) {
        if (m_dlReceiver.state() == Dl::Receiver::Complete)
            dlIndexReceived(m_dlReceiver.take());
        return;
    }
    if (m_dlIndex >= m_downloadTasks.size())
        return;
    // The size is recorded on the row as soon as the receiver knows it.
    if (m_dlReceiver.lengthKnown())
        m_downloadTasks[m_dlIndex].expected = m_dlReceiver.expected();
    const int percent = m_dlReceiver.percent();
    // Row progress withholds the final value: dlFileReceived sends 100, or -1 for a file stored
    // but unusable.
    if (m_dlKind == Dl::Fonts || m_dlKind == Dl::Backgrounds) {
        if (percent != m_dlProgress && m_dlReceiver.state() != Dl::Receiver::Complete) {
            m_dlProgress = percent;
            emit dlStatusChanged(m_dlIndex, percent);
        }
    } else if (m_dlKind != Dl::Firmware) {
        // 100 means "done" to the pages: it waits until the catalogue was read.
        const int shown = qMin(percent, 99);
        if (shown != m_dlProgress) {
            m_dlProgress = shown;
            emit updateProcess(shown);
        }
    }
    if (m_dlReceiver.state() == Dl::Receiver::Complete)
        dlFileReceived();
}

void LEDManager::dlOnSocketError()
{
    // An error while connecting means the server was not reached.
    if (m_dlConnecting) {
        m_dlConnecting = false;
        if (m_dlWait)
            m_dlWait->stop();
        m_downloadSocket->abort();
        dlReportUnreachable();
        return;
    }
    if (m_dlWait)
        m_dlWait->stop();
    // Errors after the download ended, or with nothing requested, are only silenced.
    if (!m_dlBusy || m_dlKind < 0)
        return;
    const int kind = m_dlKind;
    // The server took the login and the question for the index, then closed without a
    // byte of it: it has no index of this kind, so there is no update to fetch.
    const bool closed = m_downloadSocket->error() == QAbstractSocket::RemoteHostClosedError;
    // Requires an awaited index, a key already taken, no length received and a close by the remote
    // side. Configuration and Models report this as -4, and any other break as -1.
    const bool noIndex = m_dlIndex < 0 && !m_dlAwaitingOk && !m_dlReceiver.lengthKnown() && closed;
    if (kind == Dl::Configuration || kind == Dl::Models) {
        m_dlBusy = false;
        m_dlAwaitingOk = false;
        m_downloadSocket->abort();
        emit updateProcess(noIndex ? -4 : -1);
        return;
    }
    // the server closes the connection on a key it does not take
    dlReportBreak(m_dlAwaitingOk && closed ? DlBreak::KeyRefused : DlBreak::ConnectionLost);
}

void LEDManager::dlIndexReceived(const QByteArray &content)
{
    m_dlBusy = false;
    // An unusable index is asked for again. The sixth unusable one in a row ends the download, and
    // the counter is reset on each usable index.
    if (dlParseIndex(content))
        return;
    if (++m_dlRetry >= kIndexAttempts) {
        m_dlRetry = 0;
        dlReportFailure();
        return;
    }
    dlRequestIndex();
}

// An object with "ver", as a number or a numeric string, serves Configuration and Models. An array
// lists files for the other kinds. A missing or non-numeric ver returns false and leads to a
// retry.
bool LEDManager::dlParseIndex(const QByteArray &content)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    if (doc.isObject()) {
        const QJsonValue verValue = doc.object().value(QLatin1String("ver"));
        bool ok = false;
        const int ver = verValue.isDouble() ? verValue.toInt() : verValue.toString().toInt(&ok);
        if (!verValue.isDouble() && !ok)
            return false;
        if (m_dlKind == Dl::Configuration) {
            m_dlRetry = 0;
            // The file is fetched only when the version is newer than the one loaded; same or
            // older closes with -3.
            if (ver <= m_settings->version()) {
                dlClose();
                emit updateProcess(-3);
                return true;
            }
            DownloadTask task;
            task.fileName = QStringLiteral("Configure.json");
            m_downloadTasks = {task};
            m_dlQueue = {0};
            dlRequestFile();
            return true;
        }
        // For models only the version is reported; continueDownload decides whether to fetch.
        if (m_dlKind == Dl::Models) {
            m_dlRetry = 0;
            emit versionFound(Dl::Models, ver);
            return true;
        }
        // An object index for a file kind shows a message and returns false, which also retries.
        emit commandResult(0, tr("UnknownIndexFile"));
        return false;
    }
    // An array is refused for the two kinds that need a version object.
    if (!doc.isArray() || m_dlKind == Dl::Configuration || m_dlKind == Dl::Models)
        return false;

    m_dlRetry = 0;
    m_downloadTasks.clear();
    int categoriesAdded = 0;
    // Every category the index names joins the catalogue once, with the display names of
    // its first entry that carries them (thumbnails carry none).
    if (m_dlKind == Dl::Backgrounds) {
        // Categories keep their order in the index; an invalid type key is skipped. addCategory
        // reports through added whether the category was new.
        QMap<QString, QString> names;
        QStringList order;
        for (const QJsonValue &value : doc.array()) {
            const QJsonObject entry = value.toObject();
            const QString type = entry.value(QLatin1String("type")).toString();
            const QString display = entry.value(QLatin1String("displayName")).toString();
            if (!KAVResource::isValidTypeKey(type))
                continue;
            if (!order.contains(type))
                order << type;
            if (names.value(type).isEmpty())
                names.insert(type, display);
        }
        for (const QString &type : qAsConst(order)) {
            bool added = false;
            const QString display = names.value(type);
            m_resource->addCategory(type, display.isEmpty() ? QStringList() : display.split(QLatin1Char(',')),
                                    &added);
            categoriesAdded += added ? 1 : 0;
        }
    }
    for (const QJsonValue &value : doc.array()) {
        const QJsonObject entry = value.toObject();
        DownloadTask task;
        task.fileName = entry.value(QLatin1String("fileName")).toString();
        task.displayName = entry.value(QLatin1String("displayName")).toString();
        task.category = entry.value(QLatin1String("type")).toString();
        // Each file name must pass the protocol's check before any path is built from it.
        if (!Dl::acceptableFileName(m_dlKind, task.fileName))
            continue;
        if (m_dlKind == Dl::Fonts) {
            // Only fonts not yet on disk are offered.
            if (!QFile::exists(dlLocalPath(task)))
                m_downloadTasks << task;
        } else if (m_dlKind == Dl::Firmware) {
            const QJsonValue v = entry.value(QLatin1String("ver"));
            task.version = v.isDouble() ? QString::number(v.toDouble()) : v.toString();
            // The version on disk is read from the third- and second-to-last bytes of the stored
            // file. A missing or shorter file gives an empty text, so its entry is listed.
            const QByteArray disk = readFirmwareFile(task.fileName);
            task.diskVersion = disk.size() >= 3 ? versionText(quint8(disk.at(disk.size() - 3)),
                                                              quint8(disk.at(disk.size() - 2)))
                                                : QString();
            if (task.version != task.diskVersion)
                m_downloadTasks << task;
        } else {
            if (!KAVResource::isValidTypeKey(task.category))
                continue;
            // Only entries of the current category are listed, pictures and thumbnails alike, and
            // only those not yet on disk.
            if (task.category == m_dlCategory && !QFile::exists(dlLocalPath(task)))
                m_downloadTasks << task;
        }
    }
    if (categoriesAdded > 0)
        emit resourceTypesChanged();

    switch (m_dlKind) {
    case Dl::Fonts:
        // Fonts are only offered. dlStartDownload later queues the rows that were chosen.
        m_dlIndex = 0;
        emit dlFilesNumChanged(Dl::Fonts, m_downloadTasks.size());
        break;
    case Dl::Firmware:
        if (m_downloadTasks.isEmpty()) {
            emit commandResult(0, tr("allFirmwareIsUpToDate"));
            break;
        }
        // Every outdated firmware file is queued at once.
        m_dlQueue.clear();
        for (int i = 0; i < m_downloadTasks.size(); ++i)
            m_dlQueue << i;
        dlRequestFile();
        break;
    case Dl::Backgrounds: {
        // A category whose index lists thumbnails and no picture has nothing to offer: said so,
        // and its thumbnails are not fetched for an empty list.
        bool picturesListed = false, thumbnailsListed = false, picturesToFetch = false;
        // Counted from the index itself, so "this category has thumbnails only" can be told apart
        // from "everything is already here".
        for (const QJsonValue &value : doc.array()) {
            const QJsonObject entry = value.toObject();
            if (entry.value(QLatin1String("type")).toString() != m_dlCategory
                || !Dl::acceptableFileName(m_dlKind, entry.value(QLatin1String("fileName")).toString()))
                continue;
            (entry.value(QLatin1String("displayName")).toString().isEmpty() ? thumbnailsListed : picturesListed) = true;
        }
        for (const DownloadTask &task : qAsConst(m_downloadTasks))
            picturesToFetch = picturesToFetch || !task.displayName.isEmpty();
        // Message precedence: thumbnails only, then the number of new categories, then nothing
        // new.
        if (!picturesToFetch) {
            m_downloadTasks.clear();
            // the same exchange may have brought whole new categories: that is said too
            emit commandResult(0, !picturesListed && thumbnailsListed ? tr("downloadCategoryThumbnailsOnly")
                                  : categoriesAdded > 0 ? tr("newCategoriesOnly").arg(categoriesAdded)
                                                        : tr("noNewResourceToDownload"));
            break;
        }
        // Only thumbnails are fetched at once; pictures wait for dlStartDownload.
        m_dlQueue.clear();
        for (int i = 0; i < m_downloadTasks.size(); ++i)
            if (m_downloadTasks.at(i).displayName.isEmpty())
                m_dlQueue << i;
        emit dlFilesNumChanged(Dl::Backgrounds, m_downloadTasks.size());
        dlRequestFile();
        break;
    }
    default:
        // Kinds without their own case keep their rows, with the index set to row 0.
        m_dlIndex = 0;
        break;
    }
    return true;
}

void LEDManager::dlFileReceived()
{
    m_dlBusy = false;
    const int index = m_dlIndex;
    // Taken as a reference to the current row, which dlReadSome has already checked for range.
    DownloadTask &task = m_downloadTasks[index];
    task.expected = m_dlReceiver.expected();
    task.data = m_dlReceiver.take();
    const int kind = m_dlKind;
    // The firmware share is taken while the finished file still counts as queued.
    const int share = m_dlQueue.isEmpty() ? 100 : 100 / m_dlQueue.size();
    // dlStoreFile sets this for a font that arrived whole but could not be used while the others
    // go on.
    m_dlFileFailed = false;
    const bool stored = dlStoreFile(task);
    // The bytes are released once stored or refused.
    task.data = QByteArray();
    if (!stored)
        return; // the failure was reported and the download ended
    if (kind == Dl::Fonts || kind == Dl::Backgrounds) {
        m_dlProgress = 100;
        // a file that came whole but could not be used ends failed (-1), not done
        emit dlStatusChanged(index, m_dlFileFailed ? -1 : 100);
    } else if (kind == Dl::Firmware) {
        emit dlStatusChanged(0, share);
    }
    // For these two kinds, dlStoreFile has already closed the download.
    if (kind == Dl::Configuration || kind == Dl::Models)
        return; // the connection was closed
    if (!m_dlQueue.isEmpty())
        m_dlQueue.removeFirst();
    // The next file follows at once. At the end, the broken files are reported if there are any.
    if (!m_dlQueue.isEmpty())
        dlRequestFile();
    else if (!m_dlBroken.isEmpty())
        emit commandResult(0xF9, dlWithUnfetched(QString())); // the last came; some broke off before
}

bool LEDManager::dlStoreFile(DownloadTask &task)
{
    // The folder is the one the kind writes to. A path leaving it, or an empty path, ends the
    // download before any byte is written.
    const QString path = dlLocalPath(task);
    QString folder;
    switch (m_dlKind) {
    case Dl::Configuration:
    case Dl::Models:
        folder = m_appFolder;
        break;
    case Dl::Fonts:
        folder = m_fontFolder;
        break;
    case Dl::Firmware:
        folder = m_firmwareFolder;
        break;
    default:
        folder = task.displayName.isEmpty() ? m_thumbFolder : m_backgroundFolder;
        break;
    }
    if (path.isEmpty() || !insideFolder(path, folder)) {
        dlReportFailure();
        return false;
    }

    // A full disk ends the download and says so: the next file would not fit either.
    auto diskFull = [this] {
        const int kind = m_dlKind;
        dlClose();
        if (kind == Dl::Configuration || kind == Dl::Models)
            emit updateProcess(-5);
        else
            emit commandResult(0, tr("diskFull"));
    };
    // Whether the file was written whole; a failure ends the download.
    auto kept = [this, &diskFull](Written w) {
        if (w == Written::DiskFull)
            diskFull();
        else if (w == Written::Failed)
            dlReportFailure();
        return w == Written::Whole;
    };
    switch (m_dlKind) {
    case Dl::Configuration: {
        // Only a catalogue the program reads at start-up replaces the old one.
        if (!KAVSettings::isCompleteCatalogue(QString::fromUtf8(task.data))) {
            dlReportFailure();
            return false;
        }
        if (!kept(writeWhole(path, task.data)))
            return false;
        // A load that returns nonzero ends as a failure. Success closes the download and tells the
        // pages every list may have changed.
        if (m_settings->load(path) != 0) {
            dlReportFailure();
            return false;
        }
        dlClose();
        emit allCardChanged();
        emit allScanDescChanged();
        emit allScanNumsChanged();
        emit allWorkModeChanged();
        emit updateProcess(100);
        return true;
    }
    case Dl::Models: {
        // Model.json must parse as a JSON object before it is written.
        if (!QJsonDocument::fromJson(task.data).isObject()) {
            dlReportFailure();
            return false;
        }
        if (!kept(writeWhole(path, task.data)))
            return false;
        dlClose();
        emit updateProcess(100);
        emit downloadCompleted(Dl::Models);
        return true;
    }
    case Dl::Fonts: {
        // The font is registered from memory first, to prove it usable before it reaches the disk.
        const int id = QFontDatabase::addApplicationFontFromData(task.data);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            // An unusable font is unregistered and its row ends failed. Returning true lets the
            // next font come.
            if (id >= 0)
                QFontDatabase::removeApplicationFont(id);
            m_dlFileFailed = true;
            // trying again brings the same file: the font is named, and what is wrong with it
            emit commandResult(0, tr("downloadedFontUnusable").arg(dlFileDisplayName(m_dlIndex)));
            return true; // the next font still comes
        }
        const Written written = writeWhole(path, task.data);
        // A full disk unregisters the font and ends the download. Other write failures mark only
        // this row failed.
        if (written == Written::DiskFull) {
            QFontDatabase::removeApplicationFont(id);
            diskFull();
            return false;
        }
        if (written != Written::Whole) {
            m_dlFileFailed = true;
            emit commandResult(0, tr("downloadFontFailed"));
            return true;
        }
        // Registered under its first family; its display name also depends on the language index.
        m_fonts->addDownloadedFont(families.first(),
                                   KAVFontList::downloadedDisplayName(task.displayName, families.first(),
                                                                      m_languageIndex));
        // The font list reads the display names back under the file's name.
        m_tools.setStringValue(task.fileName, task.displayName);
        emit allFontsChanged();
        // the new font goes before the system fonts: an item's system font moves one place on
        emit infoFontIndexChanged();
        emit infoDialDateFontIndexChanged();
        emit infoDialWeekFontIndexChanged();
        return true;
    }
    case Dl::Firmware:
        return kept(writeWhole(path, task.data));
    case Dl::Backgrounds: {
        // A thumbnail only updates its row with the file URL. A picture updates the item already
        // downloaded under that name (origin 1) or is appended as a new one; the last flag tells
        // which.
        if (!kept(writeWhole(path, task.data)))
            return false;
        const QString url = KAVPaths::toFileUrl(path);
        if (task.displayName.isEmpty()) {
            emit dlItemChanged(m_dlIndex, url);
            return true;
        }
        const int position = m_resource->backgroundTypeIndex(task.category);
        const QVector<ResourceCategory> categories = m_resource->categories();
        int existing = -1;
        if (position >= 0) {
            const QList<ResourceItem> &items = categories.at(position).items;
            for (int i = 0; i < items.size(); ++i)
                if (items.at(i).origin == 1 && items.at(i).name == task.fileName)
                    existing = i;
        }
        if (existing >= 0) {
            emit resourceItemChanged(task.category, existing, url, 0);
        } else {
            const int item = m_resource->appendResource(position, task.fileName, 1);
            // A negative item means it was not added, and then no signal goes out.
            if (item >= 0)
                emit resourceItemChanged(task.category, item, url, 1);
        }
        return true;
    }
    default:
        return false;
    }
}

// --- for the lists of the pages -------------------------------------------------------

QString LEDManager::dlFileDisplayName(int index)
{
    // For backgrounds, a row's thumbnail file URL is returned when that file exists. Otherwise the
    // display name is chosen as in dlTaskName, though nothing is borrowed from another row.
    if (index < 0 || index >= m_downloadTasks.size())
        return QString();
    const DownloadTask &task = m_downloadTasks.at(index);
    if (m_dlKind == Dl::Backgrounds) {
        DownloadTask thumb = task;
        thumb.displayName.clear();
        const QString path = dlLocalPath(thumb);
        if (QFile::exists(path))
            return KAVPaths::toFileUrl(path);
    }
    const QStringList names = task.displayName.split(QLatin1Char(','));
    if (m_languageIndex >= 0 && m_languageIndex < names.size() && !names.at(m_languageIndex).isEmpty())
        return names.at(m_languageIndex);
    return names.first().isEmpty() ? task.fileName : names.first();
}

bool LEDManager::dlIsThumbnail(int index) const
{
    // A background row without a display name is a thumbnail.
    return m_dlKind == Dl::Backgrounds && index >= 0 && index < m_downloadTasks.size()
        && m_downloadTasks.at(index).displayName.isEmpty();
}

bool LEDManager::dlDownloaded(int index)
{
    // A row counts as downloaded when its local file exists, whether it came from this download or
    // an earlier one.
    if (index < 0 || index >= m_downloadTasks.size())
        return false;
    return QFile::exists(dlLocalPath(m_downloadTasks.at(index)));
}
