/*
 * Keeps three stores keyed by area serial: requests to draw later in the order asked, drawings
 * made later that wait to be taken once, and up to 64 last drawings, where the oldest stored is
 * evicted first. drawLater queues or replaces a request, and a zero-delay timer draws one per
 * event-loop turn and emits drawn. drawnNow cancels pending work and keeps the new image, and the
 * watcher calls forget when an area is destroyed.
 */
#include "render/LEDWindowThreadPreviews.h"

#include <QTimer>

#include "model/KAVRect.h"

namespace {

// The last drawings of the areas of a few programs, so that showing one again shows them at once.
constexpr int kKeptLast = 64;

} // namespace

LEDWindowThreadPreviews::LEDWindowThreadPreviews(QObject *parent) : QObject(parent) {}

LEDWindowThreadPreviews::~LEDWindowThreadPreviews() = default;

void LEDWindowThreadPreviews::drawLater(const KAVRect *area, const QString &previewId, std::function<QImage()> draw)
{
    m_areas.watch(area);
    const quint64 serial = area->serial();
    // A result made earlier for this area is dropped, so it cannot be taken in place of the new
    // request.
    m_drawnLater.remove(serial);
    // At most one request per area: a repeat replaces the pending one in place, keeps its turn,
    // and is covered by the schedule already running.
    for (Later &later : m_later) {
        if (later.area == serial) {
            later.previewId = previewId;
            later.draw = std::move(draw);
            return;
        }
    }
    m_later.append(Later{serial, previewId, std::move(draw)});
    scheduleLater();
}

void LEDWindowThreadPreviews::scheduleLater()
{
    if (m_laterScheduled || m_later.isEmpty())
        return;
    m_laterScheduled = true;
    // Each turn draws one request and reschedules while any remain; the flag keeps a single timer
    // pending.
    QTimer::singleShot(0, this, [this] {
        m_laterScheduled = false;
        drawOneLater();
        scheduleLater();
    });
}

void LEDWindowThreadPreviews::drawOneLater()
{
    if (m_later.isEmpty())
        return;
    const Later later = m_later.takeFirst();
    const QImage image = later.draw();
    if (image.isNull())
        return;
    m_drawnLater.insert(later.area, qMakePair(later.previewId, image));
    keepLast(later.area, image);
    emit drawn(later.previewId);
}

bool LEDWindowThreadPreviews::takeDrawnLater(const KAVRect *area, const QString &previewId, QImage *out)
{
    const auto found = m_drawnLater.find(area->serial());
    if (found == m_drawnLater.end() || found->first != previewId)
        return false;
    *out = found->second;
    m_drawnLater.erase(found);
    return true;
}

QImage LEDWindowThreadPreviews::lastDrawing(const KAVRect *area) const
{
    return m_last.value(area->serial()).image;
}

void LEDWindowThreadPreviews::keepLast(quint64 area, const QImage &image)
{
    if (image.isNull())
        return;
    // m_uses rises with every store, so the smallest used marks the oldest; with 65 kept, the one
    // stored first is erased.
    m_last.insert(area, Last{image, ++m_uses});
    while (m_last.size() > kKeptLast) {
        auto oldest = m_last.begin();
        for (auto it = m_last.begin(); it != m_last.end(); ++it) {
            if (it->used < oldest->used)
                oldest = it;
        }
        m_last.erase(oldest);
    }
}

void LEDWindowThreadPreviews::drawnNow(const KAVRect *area, const QImage &image)
{
    if (!image.isNull())
        m_areas.watch(area);
    keepLast(area->serial(), image);
    forgetLater(area->serial());
}

void LEDWindowThreadPreviews::forgetLater(quint64 area)
{
    m_drawnLater.remove(area);
    // One match is enough, since drawLater keeps at most one request per area.
    for (int i = 0; i < m_later.size(); ++i) {
        if (m_later.at(i).area == area) {
            m_later.removeAt(i);
            return;
        }
    }
}

void LEDWindowThreadPreviews::forget(quint64 area)
{
    forgetLater(area);
    m_last.remove(area);
}

void LEDWindowThreadPreviews::clear()
{
    m_areas.clear();
    m_later.clear();
    m_drawnLater.clear();
    m_last.clear();
}

void LEDWindowThreadPreviews::finishAll()
{
    while (!m_later.isEmpty())
        drawOneLater();
}
