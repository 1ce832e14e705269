#include "app/KAVDriveExport.h"

#include <QDir>
#include <QSaveFile>
#include <QStorageInfo>

namespace KAVDriveExport {

namespace {
std::function<QList<Volume>()> &provider()
{
    static std::function<QList<Volume>()> p;
    return p;
}
} // namespace

QList<Volume> volumes()
{
    if (provider())
        return provider()();
    QList<Volume> out;
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes())
        out << Volume{s.displayName(), s.rootPath()};
    return out;
}

void setProvider(std::function<QList<Volume>()> p)
{
    provider() = std::move(p);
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
    if (!file.open(QIODevice::WriteOnly))
        return Written::Failed;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return Written::Failed;
    }
    return file.commit() ? Written::Ok : Written::Failed;
}

} // namespace KAVDriveExport
