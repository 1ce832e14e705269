/*
 * Resolves the program's data folder once, from an environment override or the per-user location,
 * and converts between local paths, file URLs and "qrc:" URLs.
 */
#include "model/KAVPaths.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

QString KAVPaths::resolveApplicationFolder(const QString &override, const QString &userDataDir)
{
    QString dir = override.isEmpty() ? userDataDir : override;
    // A relative override is made absolute against the current working directory, and cleanPath
    // removes "." and ".." parts, so every caller gets the same spelling.
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString KAVPaths::applicationFolderPath()
{
    return resolveApplicationFolder(qEnvironmentVariable("SORVANE_DATA_DIR"),
                                    QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString KAVPaths::applicationFolder()
{
    // Initialised once, on the first call, even with several threads; a failed mkpath is not
    // reported and the path is still returned.
    static const QString folder = [] {
        const QString f = applicationFolderPath();
        QDir().mkpath(f);
        return f;
    }();
    return folder;
}

QString KAVPaths::appFile(const QString &relative)
{
    return applicationFolder() + relative;
}

QString KAVPaths::toFileUrl(const QString &localPath)
{
    if (localPath.isEmpty())
        return QString();
    return QUrl::fromLocalFile(localPath).toString();
}

QString KAVPaths::toLocalPath(const QString &urlOrPath)
{
    if (urlOrPath.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(urlOrPath).toLocalFile();
    if (urlOrPath.startsWith(QLatin1String("qrc:"), Qt::CaseInsensitive))
        return QLatin1Char(':') + QUrl(urlOrPath).path();
    return urlOrPath;
}

void sorvaneInitResources()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(translations);
}
