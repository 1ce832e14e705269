#include "comm/KAVTimings.h"

#include <QMutex>

namespace {
QMutex g_lock;
KAVTimings g_timings;
} // namespace

// Pool tasks read the table too, so it is copied out under a lock.
KAVTimings KAVTimings::current()
{
    QMutexLocker l(&g_lock);
    return g_timings;
}

void KAVTimings::set(const KAVTimings &t)
{
    QMutexLocker l(&g_lock);
    g_timings = t;
}

void KAVTimings::reset()
{
    set(KAVTimings());
}
