// Picture areas: a still picture (or a GIF's first frame) centred in its area, and every
// frame of a GIF for the play data.
#include "render/LEDImageDrawer.h"


#include <algorithm>

#include "model/KAVInfo.h"
#include "model/KAVLace.h"
#include "model/KAVPictureReader.h"
#include "model/KAVResource.h"

namespace {

const QString kPartSeparator = QStringLiteral("-K)SP(V-");

// The path of the first picture a picture reference ("kind-numbers-third") names; empty
// for an empty reference.
QString picturePath(const KAVResource *resource, const QString &content)
{
    const QStringList fields = content.split(QLatin1Char('-'));
    if (content.isEmpty() || fields.size() != 3 || fields.at(0) == QLatin1String("0"))
        return QString();
    return resource->resourcePaths(fields.at(0), KAVResource::FilePath, fields.at(1))
        .section(QLatin1Char(','), 0, 0);
}

} // namespace

bool LEDImageDrawer::drawPicture(const QRect &rect, KAVInfo *info, QImage *out)
{
    if (!info || !out)
        return false;
    const int w = std::max(0, rect.width());
    const int h = std::max(0, rect.height());
    *out = QImage(w, h, QImage::Format_ARGB32);
    out->fill(backgroundColour);
    m_contentWidth = w;
    m_contentHeight = h;
    m_frameCount = 1;

    // The picture is decoded at no more than the area needs: its declared size is read
    // first, and one past the bounds is drawn as a missing one.
    KAVPictureReader reader(picturePath(m_resource, info->content()));
    const int frames = info->isGif() ? std::max(1, reader.imageCount()) : 1;
    QImage picture = reader.read(QSize(w, h), info->cutPara(), info->rotate());
    if (picture.isNull())
        return true;
    m_frameCount = frames;

    m_adjustTools.transformImage(picture, KAVPictureReader::cropFor(info->cutPara(), reader.size(), picture.size()),
                                 info->mirror(), info->rotate(),
                                 info->stretchMode(), info->gamma(), w, h, info->hslH(),
                                 info->hslS(), info->hslL(),
                                 info->imageDither() ? colourType : -1, greyLevels);
    if (!picture.isNull() && !out->isNull()) {
        QPainter painter(out);
        // Truncating division: a larger picture is cut evenly at both sides.
        painter.drawImage((w - picture.width()) / 2, (h - picture.height()) / 2, picture);
    }
    if (info->toGray())
        toGray(out);
    return true;
}

bool LEDImageDrawer::pictureReadsLong(const KAVInfo *info) const
{
    return info && KAVPictureReader(picturePath(m_resource, info->content())).readsLong();
}

void LEDImageDrawer::renderGifFrames(const QString &para, QVector<QImage> *frames)
{
    if (!frames)
        return;
    frames->clear();
    const QStringList parts = para.split(kPartSeparator);
    if (parts.size() < 2)
        return;
    const QStringList area = parts.at(1).split(m_tools.separator());
    const QStringList box = area.value(1).split(QLatin1Char(','));
    if (box.size() < 4)
        return;
    // The frames fill the area inside its border, the one border rule of every area.
    const int border = KAVLace::height(area.value(2), m_resource);
    const int w = std::max(0, box.at(2).toInt() - 2 * border);
    const int h = std::max(0, box.at(3).toInt() - 2 * border);

    KAVInfo item(KAVInfo::Picture, 0);
    item.setParaString(parts.at(0));
    KAVPictureReader reader(picturePath(m_resource, item.content()));
    // The reader's own count: reading on past it would repeat or invent frames. Frames past
    // the reader's budget are not decoded: the animation ends there.
    const int count = reader.imageCount();
    const int dither = item.imageDither() ? colourType : -1;
    for (int i = 0; i < count; ++i) {
        QImage frame = reader.read(QSize(w, h), item.cutPara(), item.rotate());
        if (frame.isNull())
            break;
        m_adjustTools.transformImage(frame, KAVPictureReader::cropFor(item.cutPara(), reader.size(), frame.size()),
                                     item.mirror(), item.rotate(),
                                     item.stretchMode(), item.gamma(), w, h, item.hslH(),
                                     item.hslS(), item.hslL(), dither, greyLevels);
        frames->append(frame);
    }
}
