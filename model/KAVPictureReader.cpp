#include "model/KAVPictureReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRect>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "model/KAVPublicTools.h"

KAVPictureReader::KAVPictureReader(const QString &path, qint64 totalPixels) : m_budget(totalPixels)
{
    // Only a regular file is opened: a device or a pipe would never end.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    m_reader = std::make_unique<QImageReader>(path);
    if (!m_reader->canRead()) {
        // The name's suffix may not say what the bytes are.
        m_reader = std::make_unique<QImageReader>(path);
        m_reader->setDecideFormatFromContent(true);
        if (!m_reader->canRead()) {
            m_reader.reset();
            return;
        }
    }
    m_size = m_reader->size();
    if (!m_size.isValid() || m_size.isEmpty()) {
        m_size = QSize();
        m_reader.reset();
        return;
    }
    const QByteArray format = m_reader->format().toLower();
    m_jpeg = format == "jpeg" || format == "jpg";
    const qint64 pixels = qint64(m_size.width()) * m_size.height();
    m_status = pixels > (m_jpeg ? kMaxJpegPixels : kMaxPixels) ? Status::TooLarge : Status::Ok;
}

KAVPictureReader::~KAVPictureReader() = default;

bool KAVPictureReader::readsLong() const
{
    return m_status == Status::Ok && qint64(m_size.width()) * m_size.height() > kManyPixels;
}

int KAVPictureReader::imageCount() const
{
    return m_status == Status::Ok ? std::max(0, m_reader->imageCount()) : 0;
}

bool KAVPictureReader::canRead() const
{
    return m_status == Status::Ok && m_budget > 0 && m_reader->canRead();
}

QImage KAVPictureReader::read(const QSize &target, const QString &crop, int quarterTurns)
{
    if (m_status != Status::Ok)
        return QImage();
    QSize decode = m_size;
    if (m_jpeg) {
        // The scale that still gives every pixel of the target a pixel of its own, after
        // the crop and the turns; never more than the whole picture, never past kMaxPixels.
        double s = 1.0;
        if (target.width() > 0 && target.height() > 0) {
            QRect part(QPoint(0, 0), m_size);
            QRect inside;
            if (KAVPublicTools::cropRectangle(crop, m_size, &inside) && !inside.isEmpty())
                part = inside;
            QSize shown = part.size();
            if ((((quarterTurns % 4) + 4) % 4) % 2 == 1)
                shown.transpose();
            s = std::min(1.0, std::max(double(target.width()) / shown.width(),
                                       double(target.height()) / shown.height()));
        }
        // Sides rounded up, so the target's pixels are all there; a hair below whole
        // numbers, so that a product that is whole stays whole.
        if (s < 1.0)
            decode = QSize(std::max(1, int(std::ceil(m_size.width() * s - 1e-6))),
                           std::max(1, int(std::ceil(m_size.height() * s - 1e-6))));
        const double pixels = double(m_size.width()) * m_size.height();
        if (qint64(decode.width()) * decode.height() > kMaxPixels) {
            s = std::sqrt(double(kMaxPixels) / pixels);
            decode = QSize(std::max(1, int(m_size.width() * s)), std::max(1, int(m_size.height() * s)));
        }
    }
    const qint64 pixels = qint64(decode.width()) * decode.height();
    if (pixels > m_budget) {
        m_budget = 0;
        return QImage();
    }
    m_budget -= pixels;
    m_reader->setScaledSize(decode == m_size ? QSize() : decode);
    return m_reader->read();
}

QString KAVPictureReader::cropFor(const QString &crop, const QSize &declared, const QSize &decoded)
{
    if (declared == decoded || declared.isEmpty() || decoded.isEmpty())
        return crop;
    const QStringList parts = crop.split(QLatin1Char('-'));
    if (parts.size() != 4 || crop == QLatin1String("0-0-0-0"))
        return crop;
    qint64 n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = parts.at(i).toLongLong(&ok, 10);
        if (!ok || n[i] < 0 || n[i] > (qint64(1) << 40))
            return crop;
    }
    // A crop of the whole picture is no crop, as it was.
    if (n[2] == declared.width() && n[3] == declared.height())
        return QStringLiteral("%1-%2-%3-%4").arg(n[0]).arg(n[1]).arg(decoded.width()).arg(decoded.height());
    // Edges outward to whole pixels, in whole numbers.
    const qint64 dw = decoded.width(), dh = decoded.height(), w = declared.width(), h = declared.height();
    const qint64 left = n[0] * dw / w;
    const qint64 top = n[1] * dh / h;
    const qint64 right = ((n[0] + n[2]) * dw + w - 1) / w;
    const qint64 bottom = ((n[1] + n[3]) * dh + h - 1) / h;
    // An empty crop stays empty; any other keeps at least one pixel.
    const qint64 width = n[2] == 0 ? 0 : std::max<qint64>(1, right - left);
    const qint64 height = n[3] == 0 ? 0 : std::max<qint64>(1, bottom - top);
    return QStringLiteral("%1-%2-%3-%4").arg(left).arg(top).arg(width).arg(height);
}

QString KAVPictureReader::tooLargeMessage(const QString &name) const
{
    const int side = int(std::lround(std::sqrt(double(m_jpeg ? kMaxJpegPixels : kMaxPixels))));
    return QCoreApplication::translate("KAVPictureReader",
                                       "%1 is %2 × %3 pixels, more than the %4 × %4 pixels a picture of its kind may have.")
        .arg(name, QString::number(m_size.width()), QString::number(m_size.height()),
             QString::number(side)); // one pass: a file name may hold "%2"
}
