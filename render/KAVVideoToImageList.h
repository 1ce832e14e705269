#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

// The video reader of a video content item. Until the decoder lands this reader opens
// nothing: every path leaves it without a video, and decoding reports "NoVideo".
// Items obtain their reader through create(), so a test can put a fake decoder there.
class KAVVideoToImageList : public QObject
{
    Q_OBJECT
public:
    KAVVideoToImageList();
    ~KAVVideoToImageList() override;

    using Factory = std::function<KAVVideoToImageList *()>;
    static KAVVideoToImageList *create();
    // An empty factory restores the built-in reader.
    static void setFactory(Factory factory);

    // Opens a video file; the path already open is not opened again. An empty path
    // closes the current video.
    virtual void openVideo(const QString &path);

    virtual int frameCount() const { return m_frameCount; }
    virtual QSize frameSize() const { return m_frameSize; }
    virtual int frameRate() const { return m_frameRate; }
    virtual int frameStep() const { return m_frameStep; }
    QString path() const { return m_path; }

    // One frame near index, unadjusted.
    virtual bool imageAt(QImage *out, int index);
    // Frames from start on, each adjusted as KAVPublicTools::transformImage takes them
    // (crop, mirror, rotation, stretch mode, gamma, target width and height, dither
    // colour type, grey levels). error is set when nothing could be decoded.
    virtual void decodeImages(int start, int count, QList<QImage> &out, QString &error,
                              const QString &crop, int mirror, int rotate, int stretchMode,
                              double gamma, int width, int height, int ditherColourType,
                              int greyLevels);

protected:
    // The decoder proper: hands the frames from start on to take, unadjusted, one at a
    // time (so that a long stretch is never held twice); sets error when nothing could
    // be decoded. decodeImages adjusts and collects what it gives.
    virtual void decodeFrames(int start, int count, QString &error,
                              const std::function<void(QImage &)> &take);

    int m_frameRate = 15;
    int m_frameCount = 0;
    QSize m_frameSize{0, 0};
    QString m_path = QStringLiteral("0");
    int m_frameStep = 2;
};
