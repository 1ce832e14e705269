/*
 * Keeps the clock overrides in one function-local static behind a mutex. Readers copy the function
 * under the lock and call it after releasing it, so a slow or re-entrant source never holds the
 * lock. An empty function falls back to the system clock.
 */
#include "model/KAVClock.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
struct Source
{
    QMutex mutex;
    std::function<QDateTime()> now;
    std::function<int(const QDateTime &)> utcOffset;
};

Source &source()
{
    static Source s;
    return s;
}
} // namespace

QDateTime KAVClock::now()
{
    std::function<QDateTime()> f;
    {
        QMutexLocker lock(&source().mutex);
        f = source().now;
    }
    return f ? f() : QDateTime::currentDateTime();
}

int KAVClock::utcOffsetAt(const QDateTime &moment)
{
    std::function<int(const QDateTime &)> f;
    {
        QMutexLocker lock(&source().mutex);
        f = source().utcOffset;
    }
    return f ? f(moment) : moment.toLocalTime().offsetFromUtc();
}

void KAVClock::set(std::function<QDateTime()> now, std::function<int(const QDateTime &)> utcOffset)
{
    QMutexLocker lock(&source().mutex);
    source().now = std::move(now);
    source().utcOffset = std::move(utcOffset);
}

void KAVClock::setFixed(const QDateTime &moment)
{
    set([moment] { return moment; });
}

void KAVClock::reset()
{
    set({}, {});
}
