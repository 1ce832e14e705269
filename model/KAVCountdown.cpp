/*
 * A single-shot precise timer wakes at each moment the rounded-up seconds change. On each wake,
 * wake() re-arms the timer and emits secondChanged only when the count differs from m_shown. It
 * emits expired only once the deadline has really passed, so an early wake re-arms instead of
 * expiring.
 */
#include "model/KAVCountdown.h"

#include <limits>

KAVCountdown::KAVCountdown(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    // a coarse timer may fire a twentieth of its interval early
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &KAVCountdown::wake);
}

void KAVCountdown::start(qint64 ms)
{
    start(QDeadlineTimer(qMax<qint64>(0, ms), Qt::PreciseTimer));
}

void KAVCountdown::start(QDeadlineTimer deadline)
{
    m_deadline = deadline;
    m_running = true;
    m_shown = secondsLeft();
    schedule();
}

void KAVCountdown::stop()
{
    m_running = false;
    m_timer.stop();
}

qint64 KAVCountdown::remainingMs() const
{
    if (!m_running)
        return 0;
    if (m_deadline.isForever())
        return -1;
    return qMax<qint64>(0, m_deadline.remainingTime());
}

int KAVCountdown::secondsLeft() const
{
    const qint64 left = remainingMs();
    // Rounded up: 1001 ms left shows 2, 1 ms shows 1, and only 0 shows 0.
    return left < 0 ? -1 : int((left + 999) / 1000);
}

void KAVCountdown::wake()
{
    if (!m_running)
        return;
    if (!m_deadline.isForever() && m_deadline.hasExpired()) {
        m_running = false;
        emit expired();
        return;
    }
    const int seconds = secondsLeft();
    schedule();
    if (seconds != m_shown) {
        m_shown = seconds;
        emit secondChanged();
    }
}

void KAVCountdown::schedule()
{
    if (!m_running || m_deadline.isForever()) {
        m_timer.stop();
        return;
    }
    const qint64 left = qMax<qint64>(0, m_deadline.remainingTime());
    // the next moment the seconds shown change, or the deadline itself
    const qint64 toNextSecond = left % 1000 == 0 ? qMin<qint64>(left, 1000) : left % 1000;
    m_timer.start(int(qMin<qint64>(toNextSecond, std::numeric_limits<int>::max())));
}
