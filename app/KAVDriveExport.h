#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Writing play data to a mounted volume (a USB stick) as the file a controller loads.
namespace KAVDriveExport {

struct Volume
{
    QString displayName;
    QString rootPath;
    QString device; // "/dev/sdb1", when known
};

// The volumes play data may be exported to, in the order the system lists them: removable
// and mounted media only (isMedia), never the system's own file systems. A test replaces
// the source of mounted volumes with folders standing in for mount points, and the root
// they are judged from with a folder of its own; an empty provider restores the system's.
QList<Volume> volumes();
void setProvider(std::function<QList<Volume>()> provider);
// The root of the file system ("/" unless a test says otherwise).
void setSystemRoot(const QString &root);
// Media: mounted under <root>/media, <root>/run/media or <root>/mnt, or on a block device
// the system marks removable (<root>/sys/class/block/<device>/removable, or that of the disk
// it is a part of). The root itself never is.
bool isMedia(const Volume &volume, const QString &root);

// "name(root)" when the name says more than the root, else the root alone.
QString entryText(const Volume &volume);
QStringList entries();
// The root of the volume an entry names in the current list; empty when none does.
QString rootOf(const QString &entry);
// The file in a root: the root and "LedRom" joined by one separator.
QString targetIn(const QString &root);

// Whether an image of size bytes can be exported: the 24-bit length at its start cannot
// describe one of 16 MiB or more.
constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;
inline bool fits(qint64 size) { return size < kMaxImageBytes; }

enum class Written { Ok, Failed };
// Replaces target with data as a whole: the old file stays when any byte fails.
Written write(const QString &target, const QByteArray &data);

} // namespace KAVDriveExport
