#include "render/LEDImageProvider.h"

#include <algorithm>

#include <QCoreApplication>
#include <QPainter>
#include <QPen>
#include <QStringList>
#include <QThread>

#include "model/KAVRectSplit.h"

namespace {

const QString kPreviewSeparator = QStringLiteral("-K)SP(V-");

QImage blackImage(int width, int height, QSize *size)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(Qt::black));
    if (size)
        *size = image.size();
    return image;
}

// A screen side of a division id: a positive decimal number, or 0 when it is none.
int screenSide(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > 0 ? value : 0;
}

} // namespace

LEDImageProvider::LEDImageProvider(LEDPreviewWork *work)
    : QQuickImageProvider(QQuickImageProvider::Image), m_drawer(false),
      m_split(new KAVRectSplit)
{
    m_drawer.setPreviewWork(work);
}

LEDImageProvider::~LEDImageProvider() = default;

QImage LEDImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Q_UNUSED(requestedSize)
    // Screens, programs and items belong to the GUI thread and nothing guards them; an
    // asynchronous Image would read them while the operator edits.
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        if (!m_warnedThread.exchange(true))
            qWarning("ledimage: previews are drawn on the GUI thread only; an asynchronous "
                     "Image gets no picture (%s)",
                     qPrintable(id));
        if (size)
            *size = QSize(0, 0);
        return QImage();
    }
    if (id.startsWith(QLatin1String("split-")))
        return splitThumbnail(id, size);
    return areaPreview(id, size);
}

QImage LEDImageProvider::splitThumbnail(const QString &id, QSize *size)
{
    m_split->parse(id);
    const QStringList fields = id.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (fields.size() != 7)
        return blackImage(kThumbnailWidth, kThumbnailHeight, size);
    // The scale divides by the screen size, so a side of 0 or no number is as unreadable
    // as a wrong field count.
    const int screenWidth = screenSide(fields.at(1));
    const int screenHeight = screenSide(fields.at(2));
    if (screenWidth == 0 || screenHeight == 0)
        return blackImage(kThumbnailWidth, kThumbnailHeight, size);

    // A well-formed id leaves size alone: the picture's own size stands.
    QImage image = blackImage(kThumbnailWidth, kThumbnailHeight, nullptr);
    const double sx = double(kThumbnailWidth) / screenWidth;
    const double sy = double(kThumbnailHeight) / screenHeight;
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    for (int type = 0; type < KAVRectSplit::TypeCount; ++type) {
        for (const QRect &r : m_split->rects(type)) {
            const int l = int(r.left() * sx), t = int(r.top() * sy);
            const int w = int(r.width() * sx), h = int(r.height() * sy);
            if (w == 0 && h == 0)
                continue;
            // An area that reaches the screen's right or bottom edge has that side of its
            // outline on the thumbnail's last column or row, not past the picture.
            const int right = std::min(l + w, kThumbnailWidth - 1);
            const int bottom = std::min(t + h, kThumbnailHeight - 1);
            painter.drawLine(l, t, right, t);
            painter.drawLine(l, bottom, right, bottom);
            painter.drawLine(l, t, l, bottom);
            painter.drawLine(right, t, right, bottom);
        }
    }
    return image;
}

QImage LEDImageProvider::areaPreview(const QString &id, QSize *size)
{
    const QStringList fields = id.split(kPreviewSeparator, Qt::KeepEmptyParts);
    if (fields.size() != 5)
        return blackImage(kMalformedPreviewWidth, kMalformedPreviewHeight, size);
    QImage image;
    m_drawer.drawPreview(id, &image);
    if (size)
        *size = image.size();
    return image;
}
