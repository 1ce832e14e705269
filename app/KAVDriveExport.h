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
};

// The mounted volumes, in the order the system lists them. A test replaces the source
// with folders standing in for mount points; an empty provider restores the system's.
QList<Volume> volumes();
void setProvider(std::function<QList<Volume>()> provider);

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
