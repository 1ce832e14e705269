/*
 * Holds one destroyed-signal connection per serial, so repeated watches of an area add nothing and
 * clear() can cut them all.
 */
#include "render/LEDWatchedAreas.h"

#include "model/KAVRect.h"

LEDWatchedAreas::LEDWatchedAreas(std::function<void(quint64)> gone, QObject *parent)
    : QObject(parent), m_gone(std::move(gone))
{
}

void LEDWatchedAreas::watch(const KAVRect *area)
{
    const quint64 serial = area->serial();
    if (m_watched.contains(serial))
        return;
    m_watched.insert(serial, connect(area, &QObject::destroyed, this, [this, serial] {
                         // Dropped before gone() runs, so the callback may watch that serial
                         // again.
                         m_watched.remove(serial);
                         m_gone(serial);
                     }));
}

void LEDWatchedAreas::clear()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_watched))
        disconnect(connection);
    m_watched.clear();
}
