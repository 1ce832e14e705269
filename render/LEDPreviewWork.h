#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QThreadPool>

// Previews of picture items whose picture takes long to decode (KAVPictureReader::readsLong)
// are drawn here, on a thread of their own, from copies of the item and of what the area
// needs, so that the window keeps drawing meanwhile. A drawing is kept for the state it was
// drawn for: after an edit the area shows its last drawing until the new one is there.
class LEDPreviewWork : public QObject
{
    Q_OBJECT
public:
    // One area's preview as the window's thread found it.
    struct Job
    {
        QString previewId; // "screen-K)SP(V-program-K)SP(V-area-K)SP(V-item"
        QString area;      // the same without the item: drawings are kept by area
        QString state;     // everything the drawing follows, as one text
        int itemType = 0;
        QString itemPara;  // the item's text form
        QRect geometry;
        QString areaBackground;
        QString lace;
        QString programBackground;
        int screenWidth = 0;
        int screenHeight = 0;
        int colourType = 0;
        int greyLevels = 8;
    };

    static LEDPreviewWork *instance();
    ~LEDPreviewWork() override;

    // The picture for the job's area at once: its drawing when one for job.state is there;
    // otherwise the area's last drawing, or fallback when it has none, and a drawing of
    // job.state starts (unless it is under way). drawn(previewId) tells when it is there.
    QImage serve(const Job &job, const QImage &fallback);

    // Drawings under way or waiting.
    int running() const { return m_running + m_waiting.size(); }
    // Waits for every drawing started, then hands in their results (tests).
    void finishAll();

signals:
    void drawn(const QString &previewId);
    void runningChanged();

private:
    explicit LEDPreviewWork(QObject *parent = nullptr);
    void start(const Job &job);
    void finished(const Job &job, const QImage &image);

    struct Drawing
    {
        QString state;
        QImage image;
        qint64 used = 0;
    };
    QHash<QString, Drawing> m_drawings; // by area: screen, program and slot
    QHash<QString, QString> m_drawing;  // by area: the state under way
    QHash<QString, Job> m_waiting;      // by area: the newest state asked for while one was under way
    int m_running = 0;
    qint64 m_uses = 0;
    QThreadPool m_pool;
};
