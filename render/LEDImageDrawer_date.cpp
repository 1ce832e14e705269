// Date-and-time and lunar-calendar areas: the pieces the layout engine placed, painted.

#include "render/LEDImageDrawer.h"

#include "model/KAVInfo.h"

bool LEDImageDrawer::drawDate(const QRect &rect, KAVInfo *info, const QString &areaBackground,
                              QImage *out)
{
    // Only a missing item or output fails; a null image from a zero layout size still comes back
    // with true.
    if (!info || !out)
        return false;
    // calculateLayout fills the parallel layoutTexts, layoutRects and layoutColours lists and sets
    // textFont, all of which the loop below reads.
    const QSize size = calculateLayout(info, rect.width(), rect.height(), 0);
    QImage image(size, QImage::Format_ARGB32);
    if (!image.isNull()) {
        QPainter painter(&image);
        painter.setFont(textFont);
        painter.fillRect(QRect(QPoint(0, 0), size), backgroundColour);
        for (int i = 0; i < layoutTexts.size(); ++i) {
            // value() returns a default for a missing index where at() would not.
            painter.setPen(QColor(layoutColours.value(i)));
            painter.drawText(layoutRects.value(i), Qt::AlignCenter | Qt::TextSingleLine,
                             layoutTexts.at(i));
        }
    }
    applyAreaBackground(areaBackground, &image, image.size());
    *out = image;
    return true;
}
