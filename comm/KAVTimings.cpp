/*
 * Keeps one process-wide timing table behind a mutex, copied whole in and out. Each deadline
 * method adds up the per-step waits of the table it is called on.
 */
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

int KAVTimings::directLoginMs(int passwords, int waitMs) const
{
    // A negative waitMs uses the table's reply and connect waits; otherwise it replaces the reply
    // wait and raises the connect wait to at least itself.
    const int reply = waitMs < 0 ? replyMs : waitMs;
    const int connect = waitMs < 0 ? connectMs : qMax(connectMs, waitMs);
    // Fewer than one password counts as one. With the defaults and 2 passwords: 9000 + 2 × 15000 =
    // 39000.
    return connect + writeMs + reply + qMax(1, passwords) * (connect + 2 * (writeMs + reply));
}

int KAVTimings::directExchangeMs(int passwords, int steps, int tries) const
{
    // Each try past the first adds a connection and a pause; with the defaults, 3 tries add 7000.
    const int extra = qMax(0, tries - 1) * (connectMs + retryPauseMs);
    return extra + directLoginMs(passwords) + steps * stepMs() + writeMs;
}

int KAVTimings::blockReadMs() const
{
    return 3 * stepMs() + blockLimitMs + writeMs + pieceWaitMs + retryPauseMs + stepMs();
}

int KAVTimings::readBackMs(bool direct, int passwords) const
{
    const int checks = direct ? 2 * stepMs() + directLoginMs(passwords) : 0;
    return connectMs + checks + blockReadMs();
}

int KAVTimings::lanTransferMs(bool upgrade) const
{
    return connectMs + (upgrade ? stepMs() : 0) + writeMs + transferReplyMs;
}

int KAVTimings::directTransferMs(int passwords) const
{
    return directLoginMs(passwords) + stepMs() + writeMs + headerReplyMs;
}

int KAVTimings::directSendMs(int passwords, int delaySeconds) const
{
    // With the defaults this is 10000, used for the login and each of the four checks.
    const int wait = qMax(replyMs, directSendWaitMs);
    return delaySeconds * 1000 + directLoginMs(passwords, wait) + 4 * (writeMs + wait) + 2 * stepMs()
           + blockReadMs();
}
