#include "render/KAVVideoToImageList.h"

#include "model/KAVPublicTools.h"

namespace {
KAVVideoToImageList::Factory &factorySlot()
{
    static KAVVideoToImageList::Factory factory;
    return factory;
}
} // namespace

KAVVideoToImageList::KAVVideoToImageList() = default;

KAVVideoToImageList::~KAVVideoToImageList() = default;

KAVVideoToImageList *KAVVideoToImageList::create()
{
    const Factory &factory = factorySlot();
    return factory ? factory() : new KAVVideoToImageList;
}

void KAVVideoToImageList::setFactory(Factory factory)
{
    factorySlot() = std::move(factory);
}

void KAVVideoToImageList::openVideo(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    // The state of a reader whose file could not be opened.
    m_frameRate = 30 / m_frameStep;
    m_frameCount = 0;
    m_frameSize = QSize(0, 0);
}

bool KAVVideoToImageList::imageAt(QImage *out, int index)
{
    QList<QImage> frames;
    QString error;
    decodeImages(index, 1, frames, error, QString(), 0, 0, 0, 0.0, 0, 0, 0, 0);
    if (!frames.isEmpty() && out)
        *out = frames.first();
    return error.isEmpty();
}

void KAVVideoToImageList::decodeImages(int start, int count, QList<QImage> &out, QString &error,
                                       const QString &crop, int mirror, int rotate,
                                       int stretchMode, double gamma, int width, int height,
                                       int ditherColourType, int greyLevels)
{
    const KAVPublicTools tools;
    decodeFrames(start, count, error, [&](QImage &frame) {
        if (frame.isNull())
            return;
        // A single frame (the start image) is handed back as decoded.
        if (count > 1)
            tools.transformImage(frame, crop, mirror != 0, rotate, stretchMode, gamma, width,
                                 height, 0, 0, 0, ditherColourType, greyLevels);
        out.append(frame);
    });
}

void KAVVideoToImageList::decodeFrames(int, int, QString &error,
                                       const std::function<void(QImage &)> &)
{
    error = QStringLiteral("NoVideo");
}
