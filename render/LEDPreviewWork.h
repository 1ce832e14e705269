#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>

#include <functional>

#include "model/KAVWorkQueue.h"

class KAVInfo;
class KAVProgram;
class KAVRect;
class KAVScreen;

// Previews drawn away from the window's thread, from copies of the item and of what the
// area needs, so that the window keeps answering meanwhile. Drawings are kept by the area
// they show (the area object itself, not its place, which changes when programs are deleted
// or moved) for the state they were drawn for: after an edit the area shows its last drawing
// until the new one is there. Its owner lets the drawings go when the project changes.
//
// While the areas of a program are announced one after the other (a project opened, another
// program shown), the preview of every area is handed back at once (its last drawing, or its
// outline when it has none) and drawn
// afterwards on this thread, one area at each turn of the event loop, so that the window
// answers between them; each such drawing is served once, to the area that asks again.
class LEDPreviewWork : public QObject
{
    Q_OBJECT
public:
    // One area's preview as the window's thread found it.
    struct Job
    {
        QString previewId;           // "screen-K)SP(V-program-K)SP(V-area-K)SP(V-item"
        const KAVRect *area = nullptr; // drawings are kept by it; never read off its thread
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

    // Whether previews are drawn later (see above); the owner says so.
    void setDeferring(bool on) { m_deferring = on; }
    bool deferring() const { return m_deferring; }
    // Draws the preview previewId of area later, by draw (null: nothing to show any more).
    void drawLater(const KAVRect *area, const QString &previewId, std::function<QImage()> draw);
    // The drawing made later for area under previewId, given once; false when there is none.
    bool takeDrawnLater(const KAVRect *area, const QString &previewId, QImage *out);
    // The area was drawn on the spot: a drawing of it still to come later is not wanted, and
    // this one is its last drawing.
    void drawnNow(const KAVRect *area, const QImage &image);
    // The area's last drawing, null when none is kept.
    QImage lastDrawing(const KAVRect *area) const;

    // Drawings under way or waiting.
    int running() const { return m_queue.pending() + m_waiting.size(); }
    // Drawings kept.
    int kept() const { return m_drawings.size(); }
    // Lets every kept drawing go (a project was read); drawings under way are not kept.
    void clear();
    // Waits for every drawing started, then hands in their results (tests).
    void finishAll();

signals:
    void drawn(const QString &previewId);
    void runningChanged();

private:
    void start(const Job &job);
    void finished(const Job &job, const QImage &image);
    // The area is gone: what was kept or asked for it goes too, and its place may be reused.
    void forget(const KAVRect *area);
    void watch(const KAVRect *area);
    void drawOneLater();
    void forgetLater(const KAVRect *area);
    void scheduleLater();

    struct Drawing
    {
        QString state;
        QImage image;
        qint64 used = 0;
    };
    QHash<const KAVRect *, Drawing> m_drawings; // the newest drawing of each area
    QHash<const KAVRect *, QString> m_drawing;  // the state under way
    QHash<const KAVRect *, Job> m_waiting;      // the newest state asked for while one was under way
    QSet<const KAVRect *> m_watched;            // areas whose end is followed
    struct Later
    {
        const KAVRect *area = nullptr;
        QString previewId;
        std::function<QImage()> draw;
    };
    QList<Later> m_later;                          // in the order asked
    QHash<const KAVRect *, QPair<QString, QImage>> m_drawnLater; // by area: its id and drawing
    QHash<const KAVRect *, Drawing> m_last;        // by area: the last drawing of any kind
    void keepLast(const KAVRect *area, const QImage &image);
    bool m_deferring = false;
    bool m_laterScheduled = false;
    qint64 m_uses = 0;
    KAVWorkQueue m_queue;
};
