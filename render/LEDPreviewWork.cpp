/*
 * Draws area previews on a work queue from Job copies and keeps the results by area serial. serve
 * answers from m_drawings when the kept state matches the job's. Otherwise it starts a drawing, or
 * parks the newest wanted job in m_waiting while another state of that area is under way. finished
 * keeps a result only while m_drawing still holds that job's state, drops the least recently used
 * drawings past sixteen, then starts the parked job or emits drawn. forget and clear remove
 * m_drawing entries, so results that arrive later are thrown away by that same check.
 */
#include "render/LEDPreviewWork.h"

#include <QStringList>

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVPublicTools.h"
#include "render/LEDImageDrawer.h"

namespace {

// Drawings kept for areas not shown any more are dropped past this many.
constexpr int kKeptDrawings = 16;

// Reads nothing but the job: it builds its own drawer and rebuilds the item from its text form. A
// failed drawArea gives a null image.
QImage draw(const LEDPreviewWork::Job &job)
{
    LEDImageDrawer drawer(false);
    drawer.colourType = job.colourType;
    drawer.screenHeight = job.screenHeight;
    drawer.greyLevels = job.greyLevels;
    KAVInfo item(job.itemType, 0);
    item.setParaString(job.itemPara);
    QImage out;
    if (!drawer.drawArea(job.geometry, &item, job.areaBackground, job.lace, job.programBackground,
                         job.screenWidth, job.screenHeight, &out))
        return QImage();
    return out;
}

} // namespace

// state joins every input that draw reads, so a kept drawing is reused only when none of them has
// changed.
LEDPreviewWork::Job LEDPreviewWork::jobFor(const QString &previewId, const KAVScreen &screen,
                                           const KAVProgram &program, const KAVRect &area,
                                           const KAVInfo &item)
{
    Job job;
    job.previewId = previewId;
    job.area = &area;
    job.areaSerial = area.serial();
    job.itemType = item.type();
    job.itemPara = item.paraString();
    job.geometry = area.geometry;
    job.areaBackground = area.bkPara + KAVPublicTools().separator() + area.xczPara;
    job.lace = area.lacePara;
    job.programBackground = program.bkPara;
    job.screenWidth = screen.width();
    job.screenHeight = screen.height();
    job.colourType = screen.colorCount();
    // A grayLevel() of 7 gives 8 grey levels.
    job.greyLevels = screen.grayLevel() + 1;
    const QRect &g = job.geometry;
    // The geometry joins as, for example, "10,20,64,32"; the screen's part is width, height,
    // colour type and grey levels in that order.
    job.state = QStringList{job.itemPara,
                            QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()),
                            job.areaBackground, job.lace, job.programBackground,
                            QStringLiteral("%1,%2,%3,%4").arg(job.screenWidth).arg(job.screenHeight)
                                .arg(job.colourType).arg(job.greyLevels)}
                    .join(QStringLiteral("-K)SP(V-"));
    return job;
}

LEDPreviewWork::LEDPreviewWork(QObject *parent) : QObject(parent)
{
    // running() adds the queue's pending drawings to m_waiting, so queue changes are announced as
    // runningChanged too.
    connect(&m_queue, &KAVWorkQueue::pendingChanged, this, &LEDPreviewWork::runningChanged);
    connect(&m_windowThreadPreviews, &LEDWindowThreadPreviews::drawn, this, &LEDPreviewWork::drawn);
}

LEDPreviewWork::~LEDPreviewWork() = default;

bool LEDPreviewWork::serve(const Job &job, QImage *out)
{
    const quint64 key = job.areaSerial;
    const auto kept = m_drawings.find(key);
    // A hit refreshes used, which keeps this drawing from being the first one dropped in finished.
    if (kept != m_drawings.end() && kept->state == job.state) {
        kept->used = ++m_uses;
        *out = kept->image;
        return true;
    }
    // The watch calls forget when the area ends, so nothing stays kept or waiting for a serial
    // that has no area.
    m_areas.watch(job.area);
    const auto under = m_drawing.constFind(key);
    if (under == m_drawing.constEnd()) {
        start(job);
    } else if (*under == job.state) {
        // The drawing under way is the one wanted again: an older wish waits no more.
        if (m_waiting.remove(key))
            emit runningChanged();
    } else {
        // An area holds at most one waiting job; a newer one replaces it, and runningChanged is
        // emitted only when the count grows.
        const bool added = !m_waiting.contains(key);
        m_waiting.insert(key, job);
        if (added)
            emit runningChanged();
    }
    *out = kept != m_drawings.end() ? kept->image : QImage();
    return false;
}

void LEDPreviewWork::forget(quint64 area)
{
    m_drawings.remove(area);
    m_drawing.remove(area);
    if (m_waiting.remove(area))
        emit runningChanged();
}

void LEDPreviewWork::clear()
{
    m_areas.clear();
    m_drawings.clear();
    m_drawing.clear();
    m_windowThreadPreviews.clear();
    LEDImageDrawer::forgetKeptRichTexts();
    const bool waited = !m_waiting.isEmpty();
    m_waiting.clear();
    if (waited)
        emit runningChanged();
}

void LEDPreviewWork::start(const Job &job)
{
    // The state is recorded before queueing, so that finished can tell whether its result is still
    // wanted.
    m_drawing.insert(job.areaSerial, job.state);
    m_queue.queue<QImage>([job] { return draw(job); },
                          [this, job](const QImage &image) { finished(job, image); });
}

void LEDPreviewWork::finished(const Job &job, const QImage &image)
{
    const quint64 key = job.areaSerial;
    // An area gone, or a project read, since it started: nobody waits for this drawing.
    const auto under = m_drawing.constFind(key);
    // Example: the area is edited twice while state A draws; A's result is still kept here,
    // because m_drawing keeps A until finished runs, and the newest edit then starts from
    // m_waiting.
    if (under == m_drawing.constEnd() || *under != job.state)
        return;
    m_drawing.remove(key);
    m_drawings.insert(key, Drawing{job.state, image, ++m_uses});
    // The drawing just inserted holds the highest used, so it is never the one dropped. Each pass
    // scans every drawing for the lowest used: with 17 kept, one drawing goes.
    while (m_drawings.size() > kKeptDrawings) {
        auto oldest = m_drawings.begin();
        for (auto it = m_drawings.begin(); it != m_drawings.end(); ++it) {
            if (it->used < oldest->used)
                oldest = it;
        }
        m_drawings.erase(oldest);
    }
    if (m_waiting.contains(key)) {
        start(m_waiting.take(key)); // the state asked for after this one was started
        emit runningChanged();
    } else {
        // drawn is emitted only when no newer state follows; otherwise it comes once the waiting
        // job's drawing is done.
        emit drawn(job.previewId);
    }
}

void LEDPreviewWork::finishAll()
{
    // The window-thread previews are finished first, then the queue is waited for.
    m_windowThreadPreviews.finishAll();
    m_queue.finishAll();
}
