#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

// What a video item needs of the reader of its file. The reader itself lives above the
// model (it decodes with FFmpeg); that layer registers the maker of its readers here, so an
// item never names it.
class KAVVideoSource
{
public:
    virtual ~KAVVideoSource() = default;

    // Opens a local video file; an empty path closes the current one.
    virtual void openVideo(const QString &path) = 0;
    virtual int frameCount() const = 0;
    virtual QSize frameSize() const = 0;
    virtual int frameRate() const = 0;
    virtual int frameStep() const = 0;
    // One frame near index, unadjusted.
    virtual bool imageAt(QImage *out, int index) = 0;
    // Frames from start on, each adjusted for the item (crop, mirror, rotation, stretch
    // mode, gamma, target size, dither colour type, grey levels); error is set when nothing
    // could be decoded.
    virtual void decodeImages(int start, int count, QList<QImage> &out, QString &error,
                              const QString &crop, int mirror, int rotate, int stretchMode,
                              double gamma, int width, int height, int ditherColourType,
                              int greyLevels) = 0;

    using Maker = std::function<KAVVideoSource *()>;
    // A new reader from the registered maker; null while none is registered.
    static KAVVideoSource *make();
    static void setMaker(Maker maker);
};
