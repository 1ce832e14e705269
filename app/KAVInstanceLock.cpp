#include "app/KAVInstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/KAVLanguages.h"

namespace {

#ifdef Q_OS_UNIX
// What the file says, in the lines QLockFile writes and reads: process id, program,
// computer, machine id, boot id. A program that locks with QLockFile reads it as its own.
QByteArray lockText()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n'
           + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
           + QSysInfo::bootUniqueId() + '\n';
}

bool sameFile(int fd, const QByteArray &path)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}
#endif

} // namespace

QString KAVInstanceLock::fileName()
{
    return QStringLiteral("sorvane.lock");
}

KAVInstanceLock::KAVInstanceLock(const QString &folder)
    : m_folder(QDir::cleanPath(folder)), m_path(QDir(folder).filePath(fileName())), m_lock(m_path)
{
#ifdef Q_OS_UNIX
    m_ask = [](int fd, int operation) { return ::flock(fd, operation); };
#endif
    // Never taken over for its age, only when no program holds it: a program may run for days.
    m_lock.setStaleLockTime(0);
}

KAVInstanceLock::~KAVInstanceLock()
{
    unlock();
    removeMadeFolders();
}

bool KAVInstanceLock::isLocked() const
{
    return m_fd >= 0 || m_lock.isLocked();
}

bool KAVInstanceLock::makeFolder()
{
    QStringList missing;
    for (QString dir = m_folder; !QFileInfo::exists(dir) && !QFileInfo(dir).isSymLink();) {
        missing.prepend(dir);
        const QString parent = QFileInfo(dir).path();
        if (parent == dir)
            break;
        dir = parent;
    }
    for (const QString &dir : qAsConst(missing)) {
#ifdef Q_OS_UNIX
        if (::mkdir(QFile::encodeName(dir).constData(), 0777) != 0 && errno != EEXIST) {
            m_reason = qt_error_string(errno);
            return false;
        }
#else
        if (!QDir().mkdir(dir) && !QFileInfo(dir).isDir()) {
            m_reason = qt_error_string(-1);
            return false;
        }
#endif
        m_made.prepend(dir);
    }
    return true;
}

void KAVInstanceLock::removeMadeFolders()
{
    // Only folders that hold nothing: rmdir refuses any other.
    for (const QString &dir : qAsConst(m_made))
        QDir().rmdir(dir);
    m_made.clear();
}

#ifdef Q_OS_UNIX

bool KAVInstanceLock::hold(int fd, int *error, bool *taken)
{
    *taken = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
        // Another start asked this new file first and is taking it over.
        *taken = true;
        return false;
    }
    // (A file system without native locks still gets the file; others then cannot ask it.)
    const QByteArray text = lockText();
    qint64 written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : ENOSPC;
            return false;
        }
        written += n;
    }
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        *error = errno;
        return false;
    }
    return true;
}

void KAVInstanceLock::readSays(int fd)
{
    char text[1024];
    ssize_t n;
    do
        n = ::read(fd, text, sizeof text);
    while (n < 0 && errno == EINTR);
    const QList<QByteArray> lines = QByteArray(text, int(qMax<ssize_t>(n, 0))).split('\n');
    bool number = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&number);
    m_lockPid = number && pid > 0 ? QString::number(pid) : QString();
    m_lockHost = m_lockPid.isEmpty() ? QString() : QString::fromUtf8(lines.value(2)).trimmed();
}

KAVInstanceLock::Step KAVInstanceLock::replace(int stale, Result *result)
{
    // A new file takes the stale one's name in one step: nobody ever finds the name empty,
    // and the stale file is held meanwhile, so a start beside this one finds it held.
    const QByteArray path = QFile::encodeName(m_path);
    QByteArray name = path + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        m_reason = qt_error_string(errno);
        *result = Result::NotWritable;
        return Step::Done;
    }
    ::fchmod(fd, 0644);
    int error = 0;
    bool taken = false;
    if (!hold(fd, &error, &taken)) {
        ::close(fd);
        ::unlink(name.constData());
        m_reason = qt_error_string(error);
        *result = Result::NotWritable;
        return Step::Done;
    }
    if (!sameFile(stale, path)) {
        // It went away or was replaced while it was asked: ask again.
        ::close(fd);
        ::unlink(name.constData());
        return Step::Again;
    }
    if (::rename(name.constData(), path.constData()) != 0) {
        m_reason = qt_error_string(errno);
        ::close(fd);
        ::unlink(name.constData());
        *result = Result::NotWritable;
        return Step::Done;
    }
    m_fd = fd;
    *result = Result::Locked;
    return Step::Done;
}

KAVInstanceLock::Result KAVInstanceLock::tryLock()
{
    if (m_fd >= 0)
        return Result::Locked;
    m_reason.clear();
    m_lockPid.clear();
    m_lockHost.clear();
    if (!makeFolder())
        return Result::NotWritable;
    const QByteArray path = QFile::encodeName(m_path);
    // Each round ends unless the lock file changed under it (a program ended or another start
    // took it over at that moment).
    for (int round = 0; round < 8; ++round) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            int error = 0;
            bool taken = false;
            if (hold(fd, &error, &taken)) {
                m_fd = fd;
                return Result::Locked;
            }
            ::close(fd);
            if (taken)
                continue;
            ::unlink(path.constData());
            m_reason = qt_error_string(error);
            return Result::NotWritable;
        }
        if (errno != EEXIST) {
            m_reason = qt_error_string(errno);
            return Result::NotWritable;
        }
        // A lock file is there: does a program hold it? (Opened without waiting: a pipe put
        // there would wait for a writer.)
        const int stale = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (stale < 0) {
            if (errno == ENOENT)
                continue;
            m_reason = qt_error_string(errno);
            return Result::NotAsked;
        }
        readSays(stale);
        if (m_ask(stale, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(stale);
            if (error == EWOULDBLOCK || error == EINTR)
                return Result::Running;
            m_reason = qt_error_string(error);
            return Result::NotAsked;
        }
        Result result = Result::Running;
        const Step step = replace(stale, &result);
        ::close(stale);
        if (step == Step::Done)
            return result;
    }
    // The file kept changing under every look: a program is starting or ending with it.
    return Result::Running;
}

void KAVInstanceLock::unlock()
{
    if (m_fd >= 0) {
        // The name goes first, while the file is still held: nobody takes over a file that
        // is on its way out.
        const QByteArray path = QFile::encodeName(m_path);
        if (sameFile(m_fd, path))
            ::unlink(path.constData());
        ::close(m_fd);
        m_fd = -1;
    }
    m_lock.unlock();
}

#else

// Where there is no native lock to ask, QLockFile's own test stands: its stale-lock removal
// succeeds only for a file no process keeps open.
KAVInstanceLock::Result KAVInstanceLock::tryLock()
{
    if (m_lock.isLocked())
        return Result::Locked;
    m_reason.clear();
    if (!makeFolder())
        return Result::NotWritable;
    for (int round = 0; round < 2; ++round) {
        if (m_lock.tryLock(0))
            return Result::Locked;
        if (m_lock.error() != QLockFile::LockFailedError) {
            m_reason = qt_error_string(-1);
            return Result::NotWritable;
        }
        qint64 pid = 0;
        QString application;
        if (m_lock.getLockInfo(&pid, &m_lockHost, &application))
            m_lockPid = QString::number(pid);
        if (!m_lock.removeStaleLock())
            return Result::Running;
    }
    return Result::Running;
}

void KAVInstanceLock::unlock()
{
    m_lock.unlock();
}

#endif

QString KAVInstanceLock::message(Result result) const
{
    switch (result) {
    case Result::Running:
        return KAVLanguages::withPath(QCoreApplication::translate("LEDManager", "alreadyRunning"), m_folder);
    case Result::NotAsked: {
        const QString unknown = QStringLiteral("?");
        const QString text = QCoreApplication::translate("LEDManager", "lockNotAsked");
        return text.arg(KAVLanguages::shownPath(m_path, text), m_lockPid.isEmpty() ? unknown : m_lockPid,
                        m_lockHost.isEmpty() ? unknown : m_lockHost, m_reason);
    }
    case Result::NotWritable: {
        const QString text = QCoreApplication::translate("LEDManager", "dataFolderNotWritable");
        return text.arg(KAVLanguages::shownPath(m_folder, text), m_reason);
    }
    case Result::Locked:
        break;
    }
    return QString();
}
