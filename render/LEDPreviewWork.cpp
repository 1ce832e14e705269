#include "render/LEDPreviewWork.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

#include "model/KAVInfo.h"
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

LEDPreviewWork *LEDPreviewWork::instance()
{
    // Lives as long as the application, on its thread; it waits for its drawings when it goes.
    static QPointer<LEDPreviewWork> work;
    if (!work)
        work = new LEDPreviewWork(QCoreApplication::instance());
    return work;
}

LEDPreviewWork::LEDPreviewWork(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
}

LEDPreviewWork::~LEDPreviewWork()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QImage LEDPreviewWork::serve(const Job &job, const QImage &fallback)
{
    const QString &key = job.area;
    const auto kept = m_drawings.find(key);
    if (kept != m_drawings.end() && kept->state == job.state) {
        kept->used = ++m_uses;
        return kept->image;
    }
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
    return kept != m_drawings.end() ? kept->image : fallback;
}

void LEDPreviewWork::start(const Job &job)
{
    m_drawing.insert(job.area, job.state);
    ++m_running;
    emit runningChanged();
    m_pool.start([this, job] {
        const QImage image = draw(job);
        QMetaObject::invokeMethod(this, [this, job, image] { finished(job, image); }, Qt::QueuedConnection);
    });
}

void LEDPreviewWork::finished(const Job &job, const QImage &image)
{
    const QString &key = job.area;
    m_drawing.remove(key);
    --m_running;
    m_drawings.insert(key, Drawing{job.state, image, ++m_uses});
    while (m_drawings.size() > kKeptDrawings) {
        auto oldest = m_drawings.begin();
        for (auto it = m_drawings.begin(); it != m_drawings.end(); ++it) {
            if (it->used < oldest->used)
                oldest = it;
        }
        m_drawings.erase(oldest);
    }
    if (m_waiting.contains(key))
        start(m_waiting.take(key)); // the state asked for after this one was started
    else
        emit drawn(job.previewId);
    emit runningChanged();
}

void LEDPreviewWork::finishAll()
{
    while (running() > 0) {
        m_pool.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}
