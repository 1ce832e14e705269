/*
 * Finds mounted volumes that count as removable media and writes play data to a "LedRom" file on
 * one. volumes() filters the system's mounted list, or a provider's, through isMedia, judged
 * against a settable system root. The combo entries and rootOf both rebuild that list, so an entry
 * resolves only while its volume is still mounted. write replaces the target as a whole through
 * QSaveFile.
 */
#include "app/KAVDriveExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace KAVDriveExport {

namespace {
std::function<QList<Volume>()> &provider()
{
    // Empty until setProvider stores one; while empty, the system's volumes are listed.
    static std::function<QList<Volume>()> p;
    return p;
}

QString &systemRoot()
{
    static QString root = QStringLiteral("/");
    return root;
}

QList<Volume> mountedVolumes()
{
    if (provider())
        return provider()();
    QList<Volume> out;
    // Only valid, ready and writable volumes are offered.
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady() && !s.isReadOnly())
            out << Volume{s.displayName(), s.rootPath(), QString::fromLocal8Bit(s.device())};
    return out;
}

// The system's word on a block device: its own "removable" file, or that of the disk
// holding it (a partition has none of its own).
bool removableDevice(const QString &device, const QString &root)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    const QString name = device.mid(5);
    // A name with a further "/" is refused, so the path stays directly under sys/class/block.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    const QFileInfo block(QDir(root).filePath(QStringLiteral("sys/class/block/") + name));
    const QString real = block.canonicalFilePath();
    if (real.isEmpty())
        return false;
    // A partition's canonical path lies under its disk's, so .../sda/sda1 falls back to .../sda;
    // the first readable "removable" file decides.
    for (const QString &dir : {real, QFileInfo(real).path()}) {
        QFile flag(QDir(dir).filePath(QStringLiteral("removable")));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
    }
    return false;
}
} // namespace

bool isMedia(const Volume &v, const QString &root)
{
    const QString path = QDir::cleanPath(v.rootPath);
    if (v.rootPath.isEmpty() || path == QDir::cleanPath(root))
        return false;
    for (const char *under : {"media", "run/media", "mnt"}) {
        const QString base = QDir::cleanPath(QDir(root).filePath(QLatin1String(under)));
        // The trailing "/" keeps "/mediafoo" and "/media" itself from matching "/media".
        if (path.startsWith(base + QLatin1Char('/')))
            return true;
    }
    return removableDevice(v.device, root);
}

QList<Volume> volumes()
{
    QList<Volume> out;
    for (const Volume &v : mountedVolumes())
        if (isMedia(v, systemRoot()))
            out << v;
    return out;
}

void setProvider(std::function<QList<Volume>()> p)
{
    provider() = std::move(p);
}

void setSystemRoot(const QString &root)
{
    systemRoot() = root.isEmpty() ? QStringLiteral("/") : root;
}

QString entryText(const Volume &v)
{
    if (!v.displayName.isEmpty() && v.displayName != v.rootPath)
        return v.displayName + QLatin1Char('(') + v.rootPath + QLatin1Char(')');
    return v.rootPath;
}

QStringList entries()
{
    QStringList out;
    for (const Volume &v : volumes())
        out << entryText(v);
    return out;
}

QString rootOf(const QString &entry)
{
    if (entry.isEmpty())
        return QString();
    // the whole entry is matched, so a name or root holding "(" is no trouble
    for (const Volume &v : volumes())
        if (entryText(v) == entry || v.rootPath == entry)
            return v.rootPath;
    return QString();
}

QString targetIn(const QString &root)
{
    return QDir(root).filePath(QStringLiteral("LedRom"));
}

Written write(const QString &target, const QByteArray &data)
{
    QSaveFile file(target);
    // QSaveFile writes to a temporary file; commit puts it in place, and cancelWriting leaves the
    // old file as it was.
    if (!file.open(QIODevice::WriteOnly))
        return Written::Failed;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return Written::Failed;
    }
    return file.commit() ? Written::Ok : Written::Failed;
}

} // namespace KAVDriveExport
