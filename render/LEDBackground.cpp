#include "render/LEDBackground.h"

#include <QColor>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/KAVPictureReader.h"
#include "model/KAVPublicTools.h"
#include "model/KAVResource.h"

namespace {

constexpr int kTemplateSide = 16;

// Sides are scaled in double precision and truncated toward zero.
int scaled(int side, double factor)
{
    const double v = side * factor;
    return v >= double(INT_MAX) ? INT_MAX : int(v);
}

QRect centred(const QSize &frame, int w, int h)
{
    return QRect((frame.width() - w) / 2, (frame.height() - h) / 2, w, h);
}

// A path of the program's own resources, or an existing regular file named absolutely
// (downloads). A device or pipe in the download folder would block the reader, and a
// relative name would read from wherever the program was started.
bool isReadablePath(const QString &path)
{
    if (path.startsWith(QLatin1Char(':')))
        return true;
    const QFileInfo info(path);
    return info.isAbsolute() && info.isFile();
}

// Every image the file holds, in order (all frames of an animation), as ARGB32. A picture
// whose declared size is past the reader's bounds gives none; the frames are kept, so they
// stop at 64 Mi pixels in all (256 MiB).
QVector<QImage> readImages(const QString &path)
{
    QVector<QImage> images;
    if (path.isEmpty() || !isReadablePath(path))
        return images;
    KAVPictureReader reader(path, qint64(1) << 26);
    while (true) {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        images << image.convertToFormat(QImage::Format_ARGB32);
        if (!reader.canRead())
            break;
    }
    return images;
}

// A source pixel composed over what lies below by its alpha.
QRgb over(QRgb s, QRgb d)
{
    const int a = qAlpha(s);
    if (a == 255)
        return s;
    if (a == 0)
        return d;
    auto mix = [a](int sc, int dc) { return (sc * a + dc * (255 - a) + 127) / 255; };
    return qRgba(mix(qRed(s), qRed(d)), mix(qGreen(s), qGreen(d)), mix(qBlue(s), qBlue(d)),
                 a + (qAlpha(d) * (255 - a) + 127) / 255);
}

// Draws source scaled into place (nearest neighbour, sampled at pixel centres), clipped
// to clip. No smoothing: every pixel of a background maps onto one LED dot. Pixels are
// composed over what lies below by their alpha.
void drawScaled(QImage *out, const QImage &source, const QRect &place, const QRect &clip)
{
    if (source.isNull() || place.isEmpty())
        return;
    const QRect area = place.intersected(clip).intersected(out->rect());
    if (area.isEmpty())
        return;
    const qint64 sw = source.width();
    const qint64 sh = source.height();
    const qint64 pw = place.width();
    const qint64 ph = place.height();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int sy = int((2 * qint64(y - place.y()) + 1) * sh / (2 * ph));
        const QRgb *from = reinterpret_cast<const QRgb *>(source.constScanLine(sy));
        QRgb *to = reinterpret_cast<QRgb *>(out->scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const int sx = int((2 * qint64(x - place.x()) + 1) * sw / (2 * pw));
            to[x] = over(from[sx], to[x]);
        }
    }
}

// out at size when it is null; false when there is no image to draw into.
bool prepare(QImage *out, const QSize &size)
{
    if (!out)
        return false;
    if (out->isNull())
        *out = QImage(size, QImage::Format_ARGB32);
    if (out->isNull())
        return false;
    if (out->format() != QImage::Format_ARGB32)
        *out = out->convertToFormat(QImage::Format_ARGB32);
    const QRect area = QRect(QPoint(0, 0), size).intersected(out->rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out->scanLine(y));
        std::fill(line + area.left(), line + area.right() + 1, qRgb(0, 0, 0));
    }
    return true;
}

// A count of units or rows read from a stored text; one that would not divide counts 1.
int atLeastOne(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n > 0 ? n : 1;
}

} // namespace

LEDBackground::LEDBackground(QObject *parent) : LEDBackground(nullptr, parent) {}

LEDBackground::LEDBackground(KAVResource *resource, QObject *parent)
    : QObject(parent), m_resource(resource ? resource : KAVResource::instance())
{
}

void LEDBackground::clear()
{
    m_colourList.clear();
    m_imageFrames.clear();
    m_placements.clear();
    m_textureFrames.clear();
    m_frameSize = QSize(0, 0);
    m_textureSize = QSize(0, 0);
    m_textureTargetSize = QSize(0, 0);
    m_textureRect = QRect();
    m_imageFrameCount = 0;
    m_textureFrameCount = 0;
    m_hasImage = false;
    m_hasTexture = false;
    m_scaleMode = 0;
    m_kind.clear();
}

void LEDBackground::setBackground(const QString &parameter, int width, int height)
{
    m_parameter = parameter;
    m_targetSize = QSize(qMax(0, width), qMax(0, height));
    clear();

    const QStringList parts = parameter.split(KAVPublicTools::fieldSeparator(), Qt::KeepEmptyParts);
    const QString &image = parts.at(0);
    const QLatin1Char dash('-');
    const QLatin1Char zero('0');
    if (parts.size() == 1 && (image.isEmpty() || !image.contains(dash) || image.startsWith(zero)))
        return;
    if (parts.size() == 2
        && (image.isEmpty() || !image.contains(dash)
            || (image.startsWith(zero) && parts.at(1) == QLatin1String("0"))))
        return;

    parsePara(image.split(dash));
    m_hasImage = m_imageFrameCount > 0;

    if (parts.size() == 2) {
        bool ok = false;
        const int n = parts.at(1).toInt(&ok);
        if (ok && n > 0)
            loadTexture(n);
    }
}

void LEDBackground::loadTexture(int number)
{
    const QString path = resolve(QStringLiteral("XC"), QString::number(number - 1)).value(0);
    m_textureFrames = readImages(path);
    // Sizes describe a loaded texture only; a file that is missing leaves them 0 x 0.
    if (m_textureFrames.isEmpty())
        return;
    m_textureTargetSize = m_targetSize;
    m_textureRect = QRect(QPoint(0, 0), m_targetSize);
    m_textureSize = m_textureFrames.first().size();
    m_textureFrameCount = m_textureFrames.size();
    m_hasTexture = true;
}

QStringList LEDBackground::resolve(const QString &kind, const QString &names) const
{
    const QString joined = m_resource->resourcePaths(kind, KAVResource::FilePath, names);
    return joined.isEmpty() ? QStringList() : joined.split(QLatin1Char(','));
}

bool LEDBackground::isSimple() const
{
    return m_kind == QLatin1String("simple");
}

void LEDBackground::parsePara(const QStringList &fields)
{
    m_imageFrameCount = 0;
    m_imageFrames.clear();
    m_placements.clear();
    m_frameSize = QSize(0, 0);

    const QString kind = fields.value(0);
    m_kind = kind;
    if (kind == QLatin1String("0") || fields.size() < 2)
        return;
    // A plain colour behind text is the drawer's; it names no file here.
    if (kind == QLatin1String("bkclr"))
        return;
    const QStringList entries = resolve(kind, fields.at(1));
    if (entries.isEmpty())
        return;

    if (kind == QLatin1String("color")) {
        for (const QString &entry : entries) {
            // An index the catalogue does not hold gives no colour, and no frame.
            const QColor colour(entry);
            if (!colour.isValid())
                continue;
            QImage frame(32, 32, QImage::Format_ARGB32);
            frame.fill(colour.rgb());
            m_imageFrames << frame;
            m_placements << QRect(QPoint(0, 0), m_targetSize);
        }
        m_imageFrameCount = m_imageFrames.size();
        m_frameSize = m_targetSize;
        return;
    }

    for (const QString &path : entries) {
        const QVector<QImage> images = readImages(path);
        for (const QImage &image : images) {
            m_frameSize = m_frameSize.expandedTo(image.size());
            m_imageFrames << image;
        }
    }

    if (kind == QLatin1String("simple")) {
        m_colourList = fields.value(2).split(QLatin1Char(','));
        m_imageFrameCount = m_imageFrames.size() * m_colourList.size();
        const int units = atLeastOne(fields.value(3));
        const int rows = atLeastOne(fields.value(4));
        m_frameSize = QSize(qMax(kTemplateSide, m_targetSize.width() / units),
                            qMax(kTemplateSide, m_targetSize.height() / rows));
        for (int i = 0; i < m_imageFrames.size(); ++i)
            m_placements << centred(m_frameSize, kTemplateSide, kTemplateSide);
        return;
    }

    m_imageFrameCount = m_imageFrames.size();
    // Nothing readable: the frame size stays 0 x 0 whatever the scale mode.
    if (m_imageFrameCount > 0)
        placePictures(kind, fields);
}

void LEDBackground::placePictures(const QString &kind, const QStringList &fields)
{
    const int tw = m_targetSize.width();
    const int th = m_targetSize.height();
    const QRect whole(0, 0, tw, th);
    if (kind == QLatin1String("XC")) {
        m_scaleMode = 0;
        m_frameSize = m_targetSize;
        m_placements.fill(whole, m_imageFrames.size());
        return;
    }
    m_scaleMode = fields.value(2).toInt();
    const QSize largest = m_frameSize;

    switch (m_scaleMode) {
    case 0:
        m_frameSize = m_targetSize;
        m_placements.fill(whole, m_imageFrames.size());
        return;
    case 1: {
        // Every picture shrinks by its frame's factor (never grows), so a tile holds the
        // whole picture.
        const double s = std::min({1.0, double(tw) / largest.width(), double(th) / largest.height()});
        m_frameSize = QSize(scaled(largest.width(), s), scaled(largest.height(), s));
        for (const QImage &image : qAsConst(m_imageFrames))
            m_placements << centred(m_frameSize, scaled(image.width(), s), scaled(image.height(), s));
        return;
    }
    case 2:
        m_frameSize = QSize(qMin(largest.width(), tw), qMin(largest.height(), th));
        for (const QImage &image : qAsConst(m_imageFrames))
            m_placements << centred(m_frameSize, image.width(), image.height());
        return;
    case 3:
    case 4:
        m_frameSize = m_targetSize;
        for (const QImage &image : qAsConst(m_imageFrames)) {
            const double sx = double(tw) / image.width();
            const double sy = double(th) / image.height();
            const double s = m_scaleMode == 3 ? std::max(sx, sy) : std::min(sx, sy);
            m_placements << centred(m_frameSize, scaled(image.width(), s), scaled(image.height(), s));
        }
        return;
    default:
        m_frameSize = largest;
        m_placements.fill(QRect(largest.width() / 2, largest.height() / 2, 0, 0), m_imageFrames.size());
        return;
    }
}

void LEDBackground::frameSource(int frame, QImage *image, QRect *place) const
{
    const int index = qBound(0, frame, m_imageFrameCount - 1);
    if (isSimple()) {
        const int n = m_imageFrames.size();
        *image = m_imageFrames.at(index % n);
        *place = m_placements.at(index % n);
        const QString name = m_colourList.value(index / n);
        if (name != QLatin1String("red")) {
            // Templates are drawn in pure red; that red becomes the chosen colour.
            const QColor colour(name);
            const QRgb rgb = colour.rgb();
            for (int y = 0; y < image->height(); ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(image->scanLine(y));
                for (int x = 0; x < image->width(); ++x) {
                    const QRgb p = line[x];
                    if (qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 0)
                        line[x] = qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), qAlpha(p));
                }
            }
        }
    } else {
        *image = m_imageFrames.at(index);
        *place = m_placements.at(index);
    }
}

void LEDBackground::drawImageFrame(int frame, QImage *out) const
{
    if (!m_hasImage || m_imageFrames.isEmpty())
        return;
    QImage image;
    QRect place;
    frameSource(frame, &image, &place);
    if (m_frameSize.width() == 0 || m_frameSize.height() == 0)
        return;
    if (!prepare(out, m_frameSize))
        return;
    drawScaled(out, image, place, QRect(QPoint(0, 0), m_frameSize));
}

void LEDBackground::drawTextureFrame(int frame, QImage *out) const
{
    if (!m_hasTexture || m_textureTargetSize.width() == 0 || m_textureTargetSize.height() == 0)
        return;
    if (!prepare(out, m_textureTargetSize))
        return;
    const int index = qBound(0, frame, m_textureFrameCount - 1);
    drawScaled(out, m_textureFrames.at(index), m_textureRect, QRect(QPoint(0, 0), m_textureTargetSize));
}

void LEDBackground::drawTiled(QImage *out) const
{
    if (!m_hasImage || !out)
        return;
    QImage frame;
    drawImageFrame(m_imageFrameCount - 1, &frame);
    if (frame.isNull())
        return;
    if (out->isNull())
        *out = QImage(m_targetSize, QImage::Format_ARGB32);
    if (out->isNull())
        return;
    if (out->format() != QImage::Format_ARGB32)
        *out = out->convertToFormat(QImage::Format_ARGB32);
    const int w = frame.width();
    const int h = frame.height();
    const int right = qMin(m_targetSize.width(), out->width());
    const int bottom = qMin(m_targetSize.height(), out->height());
    for (int y = 0; y < bottom; ++y) {
        const QRgb *from = reinterpret_cast<const QRgb *>(frame.constScanLine(y % h));
        QRgb *to = reinterpret_cast<QRgb *>(out->scanLine(y));
        for (int x = 0; x < right; x += w)
            std::copy(from, from + qMin(w, right - x), to + x);
    }
}

QImage LEDBackground::tiledPart(const QRect &part) const
{
    if (part.isEmpty())
        return QImage();
    QImage out(part.size(), QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    const bool drawn = forEachTiledRow(part, [&out](int y, const QRgb *row) {
        std::copy(row, row + out.width(), reinterpret_cast<QRgb *>(out.scanLine(y)));
    });
    return drawn ? out : QImage();
}

bool LEDBackground::forEachTiledRow(const QRect &part,
                                    const std::function<void(int, const QRgb *)> &take) const
{
    if (!m_hasImage || m_imageFrames.isEmpty() || part.isEmpty() || m_frameSize.width() <= 0
        || m_frameSize.height() <= 0)
        return false;
    QImage source;
    QRect place;
    frameSource(m_imageFrameCount - 1, &source, &place);
    // Pixels of the frame are worked out as drawImageFrame would draw them on black, so
    // that a target as large as a whole screen is never drawn. The column of the source
    // that each column of the part shows is worked out once, not per pixel.
    const qint64 fw = m_frameSize.width();
    const qint64 fh = m_frameSize.height();
    const qint64 sw = source.width();
    const qint64 sh = source.height();
    const qint64 pw = place.width();
    const qint64 ph = place.height();
    const bool drawn = !source.isNull() && pw > 0 && ph > 0;
    const QRgb black = qRgb(0, 0, 0);
    constexpr int kOutside = -2; // past the target: 0
    constexpr int kBlack = -1;   // in the frame but not in the picture's place
    std::vector<int> columns(size_t(part.width()));
    for (int x = 0; x < part.width(); ++x) {
        const qint64 tx = qint64(part.x()) + x;
        if (tx < 0 || tx >= m_targetSize.width()) {
            columns[size_t(x)] = kOutside;
            continue;
        }
        const int fx = int(tx % fw);
        columns[size_t(x)] = !drawn || fx < place.left() || fx > place.right()
                                 ? kBlack
                                 : int((2 * qint64(fx - place.x()) + 1) * sw / (2 * pw));
    }
    std::vector<QRgb> row(size_t(part.width()));
    QRgb *to = row.data();
    for (int y = 0; y < part.height(); ++y) {
        const qint64 ty = qint64(part.y()) + y;
        if (ty < 0 || ty >= m_targetSize.height()) {
            std::fill(to, to + part.width(), QRgb(0));
        } else {
            const int fy = int(ty % fh);
            if (!drawn || fy < place.top() || fy > place.bottom()) {
                for (int x = 0; x < part.width(); ++x)
                    to[x] = columns[size_t(x)] == kOutside ? 0 : black;
            } else {
                const QRgb *from = reinterpret_cast<const QRgb *>(source.constScanLine(
                    int((2 * qint64(fy - place.y()) + 1) * sh / (2 * ph))));
                for (int x = 0; x < part.width(); ++x) {
                    const int sx = columns[size_t(x)];
                    to[x] = sx >= 0 ? over(from[sx], black) : sx == kOutside ? 0 : black;
                }
            }
        }
        take(y, to);
    }
    return true;
}

bool LEDBackground::isAnimated(const QString &parameter) const
{
    const QString para = parameter.isEmpty() ? m_parameter : parameter;
    if (para.isEmpty() || para.startsWith(QLatin1String("0-0-0")))
        return false;
    const QStringList fields = para.split(QLatin1Char('-'));
    if (fields.size() < 2 || fields.at(0) == QLatin1String("bkclr"))
        return false;
    const QString path = resolve(fields.at(0), fields.at(1)).value(0);
    if (path.isEmpty() || !isReadablePath(path))
        return false;
    KAVPictureReader reader(path);
    if (reader.imageCount() > 1)
        return true;
    // Formats that cannot count their images ahead: read a second one.
    if (reader.read().isNull())
        return false;
    return reader.canRead() && !reader.read().isNull();
}

int LEDBackground::typeIndex(const QString &parameter) const
{
    const QString para = parameter.isEmpty() ? m_parameter : parameter;
    return m_resource->backgroundTypeIndex(para.section(QLatin1Char('-'), 0, 0));
}
