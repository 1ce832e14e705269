#include "render/LEDImageProvider.h"

LEDImageProvider::LEDImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage LEDImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Q_UNUSED(id)
    const QSize s = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(1, 1);
    QImage image(s, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    if (size)
        *size = s;
    return image;
}
