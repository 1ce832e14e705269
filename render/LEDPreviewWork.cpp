#include "render/LEDPreviewWork.h"

#include <QStringList>
#include <QTimer>

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVPublicTools.h"
#include "render/LEDImageDrawer.h"

namespace {

// Drawings kept for areas not shown any more are dropped past this many.
constexpr int kKeptDrawings = 16;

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

LEDPreviewWork::Job LEDPreviewWork::jobFor(const QString &previewId, const KAVScreen &screen,
                                           const KAVProgram &program, const KAVRect &area,
                                           const KAVInfo &item)
{
    Job job;
    job.previewId = previewId;
    job.area = &area;
    job.itemType = item.type();
    job.itemPara = item.paraString();
    job.geometry = area.geometry;
    job.areaBackground = area.bkPara + KAVPublicTools().separator() + area.xczPara;
    job.lace = area.lacePara;
    job.programBackground = program.bkPara;
    job.screenWidth = screen.width();
    job.screenHeight = screen.height();
    job.colourType = screen.colorCount();
    job.greyLevels = screen.grayLevel() + 1;
    const QRect &g = job.geometry;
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
    connect(&m_queue, &KAVWorkQueue::pendingChanged, this, &LEDPreviewWork::runningChanged);
}

LEDPreviewWork::~LEDPreviewWork() = default;

bool LEDPreviewWork::serve(const Job &job, QImage *out)
{
    const KAVRect *key = job.area;
    const auto kept = m_drawings.find(key);
    if (kept != m_drawings.end() && kept->state == job.state) {
        kept->used = ++m_uses;
        *out = kept->image;
        return true;
    }
    watch(key);
    const auto under = m_drawing.constFind(key);
    if (under == m_drawing.constEnd()) {
        start(job);
    } else if (*under == job.state) {
        // The drawing under way is the one wanted again: an older wish waits no more.
        if (m_waiting.remove(key))
            emit runningChanged();
    } else {
        const bool added = !m_waiting.contains(key);
        m_waiting.insert(key, job);
        if (added)
            emit runningChanged();
    }
    *out = kept != m_drawings.end() ? kept->image : QImage();
    return false;
}

void LEDPreviewWork::watch(const KAVRect *area)
{
    if (m_watched.contains(area))
        return;
    m_watched.insert(area);
    connect(area, &QObject::destroyed, this, [this, area] { forget(area); });
}

void LEDPreviewWork::drawLater(const KAVRect *area, const QString &previewId, std::function<QImage()> draw)
{
    watch(area);
    m_drawnLater.remove(area);
    for (Later &later : m_later) {
        if (later.area == area) {
            later.previewId = previewId;
            later.draw = std::move(draw);
            return;
        }
    }
    m_later.append(Later{area, previewId, std::move(draw)});
    scheduleLater();
}

void LEDPreviewWork::scheduleLater()
{
    if (m_laterScheduled || m_later.isEmpty())
        return;
    m_laterScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_laterScheduled = false;
        drawOneLater();
        scheduleLater();
    });
}

void LEDPreviewWork::drawOneLater()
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

bool LEDPreviewWork::takeDrawnLater(const KAVRect *area, const QString &previewId, QImage *out)
{
    const auto found = m_drawnLater.find(area);
    if (found == m_drawnLater.end() || found->first != previewId)
        return false;
    *out = found->second;
    m_drawnLater.erase(found);
    return true;
}

QImage LEDPreviewWork::lastDrawing(const KAVRect *area) const
{
    return m_last.value(area).image;
}

void LEDPreviewWork::keepLast(const KAVRect *area, const QImage &image)
{
    if (image.isNull())
        return;
    watch(area);
    m_last.insert(area, Drawing{QString(), image, ++m_uses});
    // the areas of a few programs, so that showing one again shows its last drawings at once
    while (m_last.size() > 4 * kKeptDrawings) {
        auto oldest = m_last.begin();
        for (auto it = m_last.begin(); it != m_last.end(); ++it) {
            if (it->used < oldest->used)
                oldest = it;
        }
        m_last.erase(oldest);
    }
}

void LEDPreviewWork::drawnNow(const KAVRect *area, const QImage &image)
{
    keepLast(area, image);
    forgetLater(area);
}

void LEDPreviewWork::forgetLater(const KAVRect *area)
{
    m_drawnLater.remove(area);
    for (int i = 0; i < m_later.size(); ++i) {
        if (m_later.at(i).area == area) {
            m_later.removeAt(i);
            return;
        }
    }
}

void LEDPreviewWork::forget(const KAVRect *area)
{
    forgetLater(area);
    m_last.remove(area);
    m_watched.remove(area);
    m_drawings.remove(area);
    m_drawing.remove(area);
    if (m_waiting.remove(area))
        emit runningChanged();
}

void LEDPreviewWork::clear()
{
    for (const KAVRect *area : qAsConst(m_watched))
        disconnect(area, &QObject::destroyed, this, nullptr);
    m_watched.clear();
    m_drawings.clear();
    m_drawing.clear();
    m_later.clear();
    m_drawnLater.clear();
    m_last.clear();
    LEDImageDrawer::forgetKeptRichTexts();
    const bool waited = !m_waiting.isEmpty();
    m_waiting.clear();
    if (waited)
        emit runningChanged();
}

void LEDPreviewWork::start(const Job &job)
{
    m_drawing.insert(job.area, job.state);
    m_queue.queue<QImage>([job] { return draw(job); },
                          [this, job](const QImage &image) { finished(job, image); });
}

void LEDPreviewWork::finished(const Job &job, const QImage &image)
{
    const KAVRect *key = job.area;
    // An area gone, or a project read, since it started: nobody waits for this drawing.
    const auto under = m_drawing.constFind(key);
    if (under == m_drawing.constEnd() || *under != job.state)
        return;
    m_drawing.remove(key);
    m_drawings.insert(key, Drawing{job.state, image, ++m_uses});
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
        emit drawn(job.previewId);
    }
}

void LEDPreviewWork::finishAll()
{
    while (!m_later.isEmpty())
        drawOneLater();
    m_queue.finishAll();
}
