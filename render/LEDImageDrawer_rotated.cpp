/*
 * Makes turned copies of an image at 270, 180 and 90 degrees. Each copy is the source painted onto
 * an opaque black canvas that is rotated about a chosen origin, so the whole turned image lands
 * inside the canvas.
 */
#include "render/LEDImageDrawer.h"

namespace {

QImage turnedCopy(const QImage &source, int width, int height, const QPoint &origin, qreal angle)
{
    QImage out(width, height, QImage::Format_ARGB32);
    out.fill(QColor(0, 0, 0, 255));
    QPainter p(&out);
    p.translate(origin);
    p.rotate(angle);
    p.drawImage(QPoint(0, 0), source);
    return out;
}

} // namespace

bool LEDImageDrawer::rotatedCopies(const QImage &source, QImage &out270, QImage &out90,
                                   QImage &out180)
{
    if (source.isNull())
        return false;
    const int w = source.width();
    const int h = source.height();
    // The quarter turns swap width and height. For example, with w = 4 and h = 2, the 270 canvas
    // is 2×4, and the origin (0, 4) moves the turned image back into view.
    out270 = turnedCopy(source, h, w, QPoint(0, w), 270);
    out180 = turnedCopy(source, w, h, QPoint(w, h), 180);
    out90 = turnedCopy(source, h, w, QPoint(h, 0), 90);
    return true;
}
