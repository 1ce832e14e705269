// Picture areas: a still picture (or a GIF's first frame) centred in its area, and every
// frame of a GIF for the play data.
#include "render/LEDImageDrawer.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

#include "model/KAVInfo.h"
#include "model/KAVLace.h"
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

// Reads a picture by its name and, failing that, by what its bytes are.
QImage readPicture(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    QImage image;
    if (image.load(path))
        return image;
    // Only a regular file is read whole: a device or pipe would never end.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QImage();
    image.loadFromData(file.readAll());
    return image;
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

    const QString path = picturePath(m_resource, info->content());
    QImage picture = readPicture(path);
    if (picture.isNull())
        return true;
    if (info->isGif()) {
        QImageReader reader(path);
        m_frameCount = std::max(1, reader.imageCount());
    }

    m_adjustTools.transformImage(picture, info->cutPara(), info->mirror(), info->rotate(),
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
    const QString path = picturePath(m_resource, item.content());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QImageReader reader(path);
    // The reader's own count: reading on past it would repeat or invent frames.
    const int count = reader.imageCount();
    const int dither = item.imageDither() ? colourType : -1;
    for (int i = 0; i < count; ++i) {
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        m_adjustTools.transformImage(frame, item.cutPara(), item.mirror(), item.rotate(),
                                     item.stretchMode(), item.gamma(), w, h, item.hslH(),
                                     item.hslS(), item.hslL(), dither, greyLevels);
        frames->append(frame);
    }
}
