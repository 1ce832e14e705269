#include "model/KAVLace.h"

#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QStringList>

#include "model/KAVResource.h"

int KAVLace::height(const QString &lace)
{
    const QStringList fields = lace.split(QLatin1Char('-'));
    if (fields.size() < 2 || fields.at(0) != QLatin1String("lace"))
        return 0;
    const QString image = fields.at(1);
    const QString path = image.startsWith(QLatin1String("lace"))
                             ? QStringLiteral(":/") + image
                             : KAVResource::instance()->resourcePaths(QStringLiteral("lace"), 1, image);
    if (path.isEmpty())
        return 0;
    // Border heights are asked for on every layout step; the pictures do not change.
    static QMutex mutex;
    static QHash<QString, int> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(path);
    if (it != cache.constEnd())
        return it.value();
    const int h = qMax(0, QImageReader(path).size().height());
    cache.insert(path, h);
    return h;
}
