#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include "model/KAVWorkQueue.h"
#include "render/LEDWatchedAreas.h"
#include "render/LEDWindowThreadPreviews.h"

class KAVInfo;
class KAVProgram;
class KAVRect;
class KAVScreen;

// Previews drawn away from the window's thread, from copies of the item and of what the
// area needs, so that the window keeps answering meanwhile. Drawings are kept by the area
// they show (its serial, not its place, which changes when programs are deleted or moved,
// nor its address, which a later area may be given) for the state they were drawn for:
// after an edit the area shows its last drawing until the new one is there. Its owner lets
// the drawings go when the project changes.
//
// The previews drawn in slices on the window's thread while the areas of a program are
// announced are its windowThreadPreviews(), which live and are let go with it.
class LEDPreviewWork : public QObject
{
    Q_OBJECT
public:
    // One area's preview as the window's thread found it.
    struct Job
    {
        QString previewId;           // "screen-K)SP(V-program-K)SP(V-area-K)SP(V-item"
        const KAVRect *area = nullptr; // whose end is followed; never read off its thread
        quint64 areaSerial = 0;        // drawings are kept by it
        QString state;               // everything the drawing follows, as one text
        int itemType = 0;
        QString itemPara;            // the item's text form
        QRect geometry;
        QString areaBackground;
        QString lace;
        QString programBackground;
        int screenWidth = 0;
        int screenHeight = 0;
        int colourType = 0;
        int greyLevels = 8;
    };
    // The job of the item of area in program on screen: copies of all the drawing reads.
    static Job jobFor(const QString &previewId, const KAVScreen &screen, const KAVProgram &program,
                      const KAVRect &area, const KAVInfo &item);

    explicit LEDPreviewWork(QObject *parent = nullptr);
    ~LEDPreviewWork() override;

    // True with the drawing of job.state in out when it is there. Otherwise out gets the
    // area's last drawing (null when it has none) and a drawing of job.state starts, unless
    // it is under way; drawn(previewId) tells when it is there.
    bool serve(const Job &job, QImage *out);

    // The previews drawn in slices on the window's thread.
    LEDWindowThreadPreviews *windowThreadPreviews() { return &m_windowThreadPreviews; }

    // Drawings under way or waiting.
    int running() const { return m_queue.pending() + m_waiting.size(); }
    // Drawings kept.
    int kept() const { return m_drawings.size(); }
    // Lets every kept drawing go, those on the window's thread too (a project was read); drawings under way
    // are not kept.
    void clear();
    // Draws its drawings still to come on the window's thread, waits for every drawing started, then hands
    // in their results (tests).
    void finishAll();

signals:
    void drawn(const QString &previewId);
    void runningChanged();

private:
    void start(const Job &job);
    void finished(const Job &job, const QImage &image);
    // The area is gone: what was kept or asked for it goes too.
    void forget(quint64 area);

    struct Drawing
    {
        QString state;
        QImage image;
        qint64 used = 0;
    };
    QHash<quint64, Drawing> m_drawings;        // the newest drawing of each area
    QHash<quint64, QString> m_drawing;         // the state under way
    QHash<quint64, Job> m_waiting;             // the newest state asked for while one was under way
    LEDWatchedAreas m_areas{[this](quint64 area) { forget(area); }};
    qint64 m_uses = 0;
    KAVWorkQueue m_queue;
    LEDWindowThreadPreviews m_windowThreadPreviews;
};
