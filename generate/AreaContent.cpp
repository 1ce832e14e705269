// The bytes one drawn item of one area carries in the play data: encoded frames for
// pictures, GIFs, videos, animations, captions, rich text and sheets; the clock kinds go to
// their own renderers.
#include "generate/GenerateData.h"

#include <QElapsedTimer>
#include <QPainter>

#include "generate/BitPlanes.h"
#include "generate/FrameArrangement.h"
#include "model/KAVInfo.h"
#include "render/LEDImageDrawer.h"

namespace {

const QString kSep = QStringLiteral("-K)H(V-");
const QString kPartSep = QStringLiteral("-K)SP(V-");
const int kMaxFrames = KAVInfo::kMaxPlayFrames;

// A frame of another size than the item's is put on a black frame of the item's size, where
// the preview shows it (centred for pictures, at the top left for videos), so that every
// frame of a block has the rows its record claims.
QImage fitted(const QImage &frame, const QSize &size, bool centred)
{
    if (frame.size() == size && frame.format() == QImage::Format_ARGB32)
        return frame;
    if (frame.size() == size)
        return frame.convertToFormat(QImage::Format_ARGB32);
    QImage out(size, QImage::Format_ARGB32);
    out.fill(QColor(0, 0, 0, 255));
    if (!frame.isNull()) {
        QPainter p(&out);
        const QPoint at = centred ? QPoint((size.width() - frame.width()) / 2,
                                           (size.height() - frame.height()) / 2)
                                  : QPoint(0, 0);
        p.drawImage(at, frame);
    }
    return out;
}

} // namespace

int GenerateData::encodeFrames(QList<QImage> &frames, QByteArray &out, int quarterTurns,
                               bool grey, bool centred)
{
    int count = int(frames.size());
    if (count > kMaxFrames) {
        m_contentCut = true;
        count = kMaxFrames;
    }
    QSize size;
    if (m_contentDrawer && m_contentDrawer->contentWidth() > 0
        && m_contentDrawer->contentHeight() > 0)
        size = QSize(m_contentDrawer->contentWidth(), m_contentDrawer->contentHeight());
    for (int i = 0; i < count && !size.isValid(); ++i)
        if (!frames.at(i).isNull())
            size = frames.at(i).size();
    if (!size.isValid() || size.isEmpty()) {
        frames.clear();
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        // Taken out of the list: each frame's pixels go as soon as it is encoded.
        QImage frame = fitted(std::move(frames[i]), size, centred);
        frames[i] = QImage();
        if (quarterTurns > 0)
            frame = FrameArrangement::rotateImage(frame, quarterTurns);
        if (grey)
            LEDImageDrawer::toGray(&frame);
        if (!m_frameRows) {
            BitPlanes::appendImage(frame, out, frame.height(), 0, m_colorCount + 1,
                                   m_grayLevel + 1);
            continue;
        }
        // The frame's rows are coded while its planes are still in the cache, and the
        // frame before it is kept: most rows of a still scene are where they were.
        FrameRows &rows = *m_frameRows;
        rows.before.swap(rows.planes);
        rows.planes.resize(0);
        BitPlanes::appendImage(frame, rows.planes, frame.height(), 0, m_colorCount + 1,
                               m_grayLevel + 1);
        const qsizetype units = rows.rowBytes > 0 ? rows.planes.size() / rows.rowBytes : 0;
        const qsizetype at = rows.links->size();
        rows.links->resize(int(at + 4 * units));
        quint32 *links = reinterpret_cast<quint32 *>(rows.links->data() + at);
        const bool follows = i > 0 && rows.before.size() == rows.planes.size();
        rows.pass->feed(reinterpret_cast<const uchar *>(rows.planes.constData()),
                        rows.planes.size(), links,
                        follows ? reinterpret_cast<const uchar *>(rows.before.constData()) : nullptr,
                        follows ? links - units : nullptr);
        rows.bytes += rows.planes.size();
    }
    frames.clear();
    return count;
}

int GenerateData::renderAreaContent(int dataOffset, KAVInfo *item, const QString &areaPara,
                                    QByteArray &out, int quarterTurns, const QImage &frame)
{
    out.resize(0); // a reserved room stays
    return appendAreaContent(dataOffset, item, areaPara, out, quarterTurns, frame);
}

int GenerateData::appendAreaContent(int dataOffset, KAVInfo *item, const QString &areaPara,
                                    QByteArray &out, int quarterTurns, const QImage &frame)
{
    const qsizetype start = out.size();
    m_contentFrames = -1;
    m_contentCut = false;
    m_contentDrawNs = 0;
    const QStringList fields = areaPara.split(kSep, Qt::KeepEmptyParts);
    if (fields.size() != 4 && fields.size() != 5)
        return 0;
    const int border = laceHeight(fields.at(2));
    const QStringList box = fields.at(1).split(QLatin1Char(','));
    const int width = box.value(2).trimmed().toInt();
    const int height = box.value(3).trimmed().toInt();
    const QString kind = fields.at(0);
    if (!item)
        return 0;

    if (kind == QLatin1String("0") || kind == QLatin1String("1")) {
        if (item->isGif()) {
            QVector<QImage> gif;
            QElapsedTimer drawing;
            drawing.start();
            if (m_contentDrawer)
                m_contentDrawer->renderGifFrames(item->paraString(false) + kPartSep + areaPara,
                                                 &gif);
            m_contentDrawNs = drawing.nsecsElapsed();
            QList<QImage> list = QList<QImage>::fromVector(gif);
            gif.clear();
            m_contentFrames = encodeFrames(list, out, quarterTurns, item->toGray(), true);
            return int(out.size() - start);
        }
    } else if (kind == QLatin1String("4")) {
        // The drawer's own frames: nothing reads them after this item.
        QList<QImage> none;
        m_contentFrames = encodeFrames(m_contentDrawer ? m_contentDrawer->frameImages : none,
                                       out, quarterTurns, false, false);
        return int(out.size() - start);
    } else if (kind == QLatin1String("7")) {
        // A copy of the list shares the frames' pixels; only their handles are copied.
        QList<QImage> frames;
        if (m_contentDrawer)
            frames = m_contentDrawer->frameImages;
        m_contentFrames = encodeFrames(frames, out, quarterTurns, false, false);
        return int(out.size() - start);
    } else if (kind == QLatin1String("2") || kind == QLatin1String("3")
               || kind == QLatin1String("5") || kind == QLatin1String("8")
               || kind == QLatin1String("11")) {
        QByteArray clock;
        renderClockArea(kind.toInt(), dataOffset, item, fields.at(3), width, height, border, clock,
                        quarterTurns);
        out.append(clock);
        return int(out.size() - start);
    } else if (kind != QLatin1String("6") && kind != QLatin1String("9")) {
        return 0;
    }

    // One picture of all pages, cut into bands of a page each (a page stands on its side
    // when the area is turned a quarter).
    if (!m_contentDrawer || frame.isNull())
        return 0;
    const int band = quarterTurns % 2 == 1 ? m_contentDrawer->contentWidth()
                                           : m_contentDrawer->contentHeight();
    if (band < 1)
        return 0;
    BitPlanes::appendImage(frame, out, band, item->showStyle(), m_colorCount + 1,
                           m_grayLevel + 1);
    return int(out.size() - start);
}
