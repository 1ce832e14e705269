#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

#include "render/LEDWatchedAreas.h"

class KAVRect;

// Area previews drawn in slices on the window's thread, one at each turn of the event loop,
// while the areas of a program are announced one after the other (a project opened, another
// program shown): the preview of every area is handed back at once (its last drawing, where
// it has one) and drawn afterwards, so that the window answers between them. Each such
// drawing is served once, to the area that asks again. Areas are known by their serial, so
// that an area made later at a freed one's address is never taken for it.
class LEDWindowThreadPreviews : public QObject
{
    Q_OBJECT
public:
    explicit LEDWindowThreadPreviews(QObject *parent = nullptr);
    ~LEDWindowThreadPreviews() override;

    // Whether previews are drawn later; the owner says so.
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

    // Lets every drawing go, made or to come (a project was read).
    void clear();
    // Draws every drawing still to come at once (tests).
    void finishAll();

signals:
    void drawn(const QString &previewId);

private:
    // The area is gone: what was kept or asked for it goes too.
    void forget(quint64 area);
    void forgetLater(quint64 area);
    void drawOneLater();
    void scheduleLater();
    void keepLast(quint64 area, const QImage &image);

    struct Later
    {
        quint64 area = 0;
        QString previewId;
        std::function<QImage()> draw;
    };
    struct Last
    {
        QImage image;
        qint64 used = 0;
    };
    QList<Later> m_later;                             // in the order asked
    QHash<quint64, QPair<QString, QImage>> m_drawnLater; // by area: its id and drawing
    QHash<quint64, Last> m_last;                      // by area: the last drawing of any kind
    LEDWatchedAreas m_areas{[this](quint64 area) { forget(area); }};
    bool m_deferring = false;
    bool m_laterScheduled = false;
    qint64 m_uses = 0;
};
