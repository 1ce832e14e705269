// Video areas: the start frame for the editor's preview, the decoded stretch for the play
// data.
#include "render/LEDImageDrawer.h"

#include <algorithm>

#include "model/KAVInfo.h"

bool LEDImageDrawer::drawVideo(const QRect &rect, KAVInfo *info, QImage *out)
{
    if (!info || !out)
        return false;
    const int w = std::max(0, rect.width());
    const int h = std::max(0, rect.height());
    *out = QImage(w, h, QImage::Format_ARGB32);
    out->fill(backgroundColour);
    m_contentWidth = w;
    m_contentHeight = h;
    const int dither = info->imageDither() ? colourType : -1;

    if (sendMode) {
        // The frames are what the play data encodes; the area image stays the background.
        frameImages.clear();
        info->decodeVideoImages(QSize(w, h), &frameImages, dither, greyLevels);
        if (info->toGray()) {
            for (QImage &frame : frameImages)
                toGray(&frame);
        }
        m_frameCount = frameImages.size();
        return true;
    }

    m_frameCount = 1;
    QImage start;
    if (info->captureStartImage(&start) && !start.isNull()) {
        m_adjustTools.transformImage(start, info->cutPara(), info->mirror(), info->rotate(),
                                     info->stretchMode(), info->gamma(), w, h, 0, 0, 0, dither,
                                     greyLevels);
        if (!start.isNull() && !out->isNull()) {
            QPainter painter(out);
            painter.drawImage(0, 0, start);
        }
        if (info->toGray())
            toGray(out);
    }
    return true;
}
