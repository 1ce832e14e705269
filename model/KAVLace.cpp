#include "model/KAVLace.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include "model/KAVPictureReader.h"
#include "model/KAVResource.h"

int KAVLace::height(const QString &lace, const KAVResource *resource)
{
    const QStringList fields = lace.split(QLatin1Char('-'));
    if (fields.size() < 2 || fields.at(0) != QLatin1String("lace"))
        return 0;
    // Only the program's own border folder or the catalogue's downloaded borders (names
    // it has vetted, inside the download folder) are ever opened.
    const QString image = fields.at(1);
    const bool builtIn = KAVResource::isBuiltInBorderName(image);
    const QString path = builtIn ? QStringLiteral(":/") + image
                                 : (resource ? resource : KAVResource::instance())
                                       ->resourcePaths(QStringLiteral("lace"), 1, image)
                                       .section(QLatin1Char(','), 0, 0);
    if (path.isEmpty())
        return 0;
    // A device or a pipe put in the download folder would block the reader.
    if (!builtIn && !QFileInfo(path).isFile())
        return 0;
    // Border heights are asked for on every layout step; the pictures do not change.
    static QMutex mutex;
    static QHash<QString, int> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(path);
    if (it != cache.constEnd())
        return it.value();
    // The declared size alone: nothing is decoded, and a picture past the bounds is no border.
    const KAVPictureReader reader(path);
    const int h = reader.status() == KAVPictureReader::Status::Ok ? reader.size().height() : 0;
    cache.insert(path, h);
    return h;
}
