#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

#include "model/KAVPublicTools.h"
#include "model/KAVVideoSource.h"

struct AVFormatContext;
struct AVCodecParameters;
struct AVCodecContext;
struct AVCodec;

// The video reader of a video content item: keeps one local video file open through
// FFmpeg and decodes its frames on demand. Items obtain their reader through create(), so
// a test can put a fake decoder there. A reader is used by one thread at a time; readers
// never share FFmpeg state.
class KAVVideoToImageList : public QObject, public KAVVideoSource
{
    Q_OBJECT
public:
    KAVVideoToImageList();
    ~KAVVideoToImageList() override;

    using Factory = std::function<KAVVideoToImageList *()>;
    static KAVVideoToImageList *create();
    // An empty factory restores the built-in reader.
    static void setFactory(Factory factory);

    // Opens a video file; the path already asked for is not opened again. An empty path
    // closes the current video.
    virtual void openVideo(const QString &path);

    virtual int frameCount() const { return m_frameCount; }
    virtual QSize frameSize() const { return m_frameSize; }
    virtual int frameRate() const { return m_frameRate; }
    virtual int frameStep() const { return m_frameStep; }
    QString path() const { return m_path; }
    // FFmpeg's result of the last step: 0 for success, else a negative FFmpeg error code.
    int lastResult() const { return m_lastResult; }
    bool isOpen() const { return m_formatContext != nullptr; }

    // One frame near index, unadjusted.
    virtual bool imageAt(QImage *out, int index);
    // Frames from start on, each adjusted as KAVPublicTools::transformImage takes them
    // (crop, mirror, rotation, stretch mode, gamma, target width and height, dither
    // colour type, grey levels). error is set when nothing could be decoded.
    virtual void decodeImages(int start, int count, QList<QImage> &out, QString &error,
                              const QString &crop, int mirror, int rotate, int stretchMode,
                              double gamma, int width, int height, int ditherColourType,
                              int greyLevels);

    // The frame rate of a stream from its real and its average rate (numerator,
    // denominator): the first that gives at least 1 frame per second, else 30. A zero
    // denominator gives 0, never a division.
    static int frameRateFrom(int realNum, int realDen, int averageNum, int averageDen);
    // The frame count of a stream: its frame count when known (nbFrames > 0), else the
    // whole seconds of the duration (AV_TIME_BASE units; negative or unknown gives 0)
    // times the rate; clamped to the int range.
    static int frameCountFrom(qint64 nbFrames, qint64 duration, int rate);

protected:
    // The decoder proper: hands the frames from start on to take, unadjusted, one at a
    // time (so that a long stretch is never held twice); sets error when nothing could
    // be decoded. decodeImages adjusts and collects what it gives.
    virtual void decodeFrames(int start, int count, QString &error,
                              const std::function<void(QImage &)> &take);

    // Frees every FFmpeg object of the open video.
    void closeVideo();

    AVFormatContext *m_formatContext = nullptr;
    AVCodecParameters *m_codecParameters = nullptr;
    AVCodecContext *m_codecContext = nullptr;
    const AVCodec *m_decoder = nullptr;
    int m_frameRate = 15;
    int m_streamIndex = -1;
    int m_lastResult = 0;
    int m_frameCount = 0;
    QSize m_frameSize{0, 0};
    QString m_path = QStringLiteral("0");
    KAVPublicTools m_tools;
    int m_frameStep = 2;
    // Set while decodeImages collects frames that keep their decoded size and format.
    bool m_keepFrames = false;
};
