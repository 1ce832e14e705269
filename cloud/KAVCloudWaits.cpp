/*
 * Keeps the requests that await an answer, each with its code, the byte offset where it ends, and
 * a time bound, behind one countdown armed at the earliest deadline. When the countdown fires,
 * expired is emitted if any deadline has passed; otherwise the countdown is armed again. Reports
 * of sending progress restart the bounds of requests still going out. waitingChanged fires only
 * when the list turns non-empty or empty.
 */
#include "cloud/KAVCloudWaits.h"

#include <limits>

KAVCloudWaits::KAVCloudWaits(QObject *parent) : QObject(parent)
{
    connect(&m_bound, &KAVCountdown::secondChanged, this, &KAVCloudWaits::secondChanged);
    // The countdown can fire before any exact deadline has passed, so it is armed again instead of
    // emitting expired.
    connect(&m_bound, &KAVCountdown::expired, this, [this] {
        for (const Entry &e : qAsConst(m_entries)) {
            if (e.deadline.hasExpired()) {
                emit expired();
                return;
            }
        }
        schedule();
    });
}

void KAVCloudWaits::add(int code, qint64 end, int boundMs)
{
    const bool before = waiting();
    m_entries.append(Entry{code, end, boundMs, QDeadlineTimer(boundMs, Qt::PreciseTimer)});
    schedule();
    if (!before)
        emit waitingChanged();
}

void KAVCloudWaits::sent(qint64 offset)
{
    // Offsets that do not move forward are ignored.
    if (offset <= m_sent)
        return;
    // the requests whose bytes were still going: the link moved them on
    for (Entry &e : m_entries)
        if (e.end > m_sent)
            e.deadline.setRemainingTime(e.boundMs, Qt::PreciseTimer);
    m_sent = offset;
    schedule();
}

bool KAVCloudWaits::answered(int code)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        // Only the oldest entry with this code is removed; duplicates wait for their own answers.
        if (m_entries.at(i).code == code) {
            m_entries.removeAt(i);
            schedule();
            if (!waiting())
                emit waitingChanged();
            return true;
        }
    }
    return false;
}

void KAVCloudWaits::clear()
{
    const bool before = waiting();
    m_entries.clear();
    m_sent = 0;
    m_bound.stop();
    if (before)
        emit waitingChanged();
}

QList<int> KAVCloudWaits::codes() const
{
    QList<int> out;
    for (const Entry &e : m_entries)
        out << e.code;
    return out;
}

qint64 KAVCloudWaits::remainingMs() const
{
    if (m_entries.isEmpty())
        return 0;
    qint64 least = std::numeric_limits<qint64>::max();
    for (const Entry &e : m_entries)
        least = qMin(least, e.deadline.remainingTime());
    // Past deadlines give 0, never a negative time.
    return qMax<qint64>(0, least);
}

void KAVCloudWaits::schedule()
{
    if (m_entries.isEmpty()) {
        m_bound.stop();
        return;
    }
    // The earliest deadline of all entries arms the countdown, whatever order they were added in.
    QDeadlineTimer first = m_entries.first().deadline;
    for (const Entry &e : qAsConst(m_entries))
        if (e.deadline < first)
            first = e.deadline;
    m_bound.start(first);
}
