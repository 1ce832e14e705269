#include "app/KAVInstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "app/KAVLanguages.h"

namespace {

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

// Gives the file named `from` the name `to` as well, only where no file has that name (false
// with errno EEXIST then). moved: `from` is gone (renamed) rather than a second name.
bool nameWhereNone(const QByteArray &from, const QByteArray &to, bool *moved)
{
    *moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
    if (*moved)
        return true;
    // A file system that cannot rename without replacing still makes a second name only
    // where there is none.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    return ::link(from.constData(), to.constData()) == 0;
}

// The process that holds a native lock on the file open at fd, as the system's table of
// locks names it; 0 when it names none.
qint64 holderOf(int fd)
{
    struct stat file;
    if (::fstat(fd, &file) != 0)
        return 0;
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return 0;
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:131074 0 EOF"; a waiter's line has "->" second.
    const QByteArray device = QByteArray::number(major(file.st_dev), 16).rightJustified(2, '0') + ':'
                              + QByteArray::number(minor(file.st_dev), 16).rightJustified(2, '0') + ':';
    const QByteArray inode = QByteArray::number(qulonglong(file.st_ino));
    qint64 sameInode = 0;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) == "->")
            continue;
        const QByteArray &where = fields.at(5);
        if (!where.endsWith(':' + inode))
            continue;
        const qint64 pid = fields.at(4).toLongLong();
        if (pid <= 0)
            continue;
        if (where == device + inode)
            return pid;
        // Some file systems show their files under a device of their own: the inode decides.
        if (sameInode == 0)
            sameInode = pid;
    }
    return sameInode;
}

// The name of the program that process pid runs, empty when it cannot be asked.
QString programOf(qint64 pid)
{
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    char target[PATH_MAX];
    const ssize_t n = ::readlink((proc + "/exe").constData(), target, sizeof target - 1);
    if (n > 0) {
        QString name = QFileInfo(QFile::decodeName(QByteArray(target, int(n)))).fileName();
        const QString deleted = QStringLiteral(" (deleted)");
        if (name.endsWith(deleted))
            name.chop(deleted.size());
        return name;
    }
    // Another user's process: its short name.
    QFile comm(QFile::decodeName(proc + "/comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

} // namespace

QString KAVInstanceLock::fileName()
{
    return QStringLiteral("sorvane.lock");
}

KAVInstanceLock::KAVInstanceLock(const QString &folder)
    : m_folder(QDir::cleanPath(folder)), m_path(QDir(folder).filePath(fileName()))
{
    m_ask = [](int fd, int operation) { return ::flock(fd, operation); };
}

KAVInstanceLock::~KAVInstanceLock()
{
    unlock();
    removeMadeFolders();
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
        if (::mkdir(QFile::encodeName(dir).constData(), 0777) != 0 && errno != EEXIST) {
            m_reason = qt_error_string(errno);
            return false;
        }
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

bool KAVInstanceLock::hold(int fd, int *error)
{
    // (A file system without native locks still gets the file; others then cannot ask it.)
    ::flock(fd, LOCK_EX | LOCK_NB);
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

KAVInstanceLock::Result KAVInstanceLock::heldBy(int fd)
{
    const qint64 pid = holderOf(fd);
    if (pid > 0) {
        m_holderPid = QString::number(pid);
        m_holderName = programOf(pid);
    }
    // Only this program has a window to go back to.
    return !m_holderName.isEmpty() && m_holderName == programOf(QCoreApplication::applicationPid())
               ? Result::Running
               : Result::Held;
}

KAVInstanceLock::Result KAVInstanceLock::publish(const QByteArray &held)
{
    const QByteArray path = QFile::encodeName(m_path);
    // Each round ends unless the lock file changed under it (a program ended or another start
    // took it over at that moment).
    for (int round = 0; round < 8; ++round) {
        bool moved = false;
        if (nameWhereNone(held, path, &moved)) {
            if (!moved)
                ::unlink(held.constData());
            return Result::Locked;
        }
        if (errno != EEXIST) {
            m_reason = qt_error_string(errno);
            return Result::NotWritable;
        }
        // A lock file is there: does a process hold it? (Opened without waiting: a pipe put
        // there would wait for a writer.)
        const int found = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (found < 0) {
            if (errno == ENOENT)
                continue;
            m_reason = qt_error_string(errno);
            return Result::NotAsked;
        }
        readSays(found);
        if (m_ask(found, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            Result result = Result::NotAsked;
            if (error == EWOULDBLOCK || error == EINTR)
                result = heldBy(found);
            else
                m_reason = qt_error_string(error);
            ::close(found);
            return result;
        }
        // Nobody holds it: the held file takes its name in one step, while it is held here so
        // that a start beside this one finds it held; unless it went or was replaced meanwhile.
        if (!sameFile(found, path)) {
            ::close(found);
            continue;
        }
        const bool renamed = ::rename(held.constData(), path.constData()) == 0;
        if (!renamed)
            m_reason = qt_error_string(errno);
        ::close(found);
        return renamed ? Result::Locked : Result::NotWritable;
    }
    // The file kept changing under every look: some process is starting or ending with it.
    return Result::Held;
}

KAVInstanceLock::Result KAVInstanceLock::tryLock()
{
    if (m_fd >= 0)
        return Result::Locked;
    m_reason.clear();
    m_lockPid.clear();
    m_lockHost.clear();
    m_holderPid.clear();
    m_holderName.clear();
    if (!makeFolder())
        return Result::NotWritable;
    // The lock is made held and written under a name of its own, then given the lock's name.
    QByteArray held = QFile::encodeName(m_path) + ".XXXXXX";
    const int fd = ::mkostemp(held.data(), O_CLOEXEC);
    if (fd < 0) {
        m_reason = qt_error_string(errno);
        return Result::NotWritable;
    }
    ::fchmod(fd, 0644);
    int error = 0;
    Result result = Result::NotWritable;
    if (hold(fd, &error))
        result = publish(held);
    else
        m_reason = qt_error_string(error);
    if (result == Result::Locked) {
        m_fd = fd;
    } else {
        ::unlink(held.constData());
        ::close(fd);
    }
    return result;
}

void KAVInstanceLock::unlock()
{
    if (m_fd < 0)
        return;
    // The name goes first, while the file is still held: nobody takes over a file that is on
    // its way out.
    const QByteArray path = QFile::encodeName(m_path);
    if (sameFile(m_fd, path))
        ::unlink(path.constData());
    ::close(m_fd);
    m_fd = -1;
}

QString KAVInstanceLock::message(Result result) const
{
    switch (result) {
    case Result::Running:
        return KAVLanguages::withPath(QCoreApplication::translate("LEDManager", "alreadyRunning"), m_folder);
    case Result::Held: {
        if (m_holderPid.isEmpty())
            return KAVLanguages::withPath(QCoreApplication::translate("LEDManager", "lockHeld"), m_path);
        const QString text = QCoreApplication::translate("LEDManager", "lockHeldBy");
        return text.arg(KAVLanguages::shownPath(m_path, text), m_holderPid,
                        m_holderName.isEmpty() ? QStringLiteral("?") : m_holderName);
    }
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
