#pragma once

#include <QDateTime>

#include <functional>

// The program's one clock: every reader of the present moment (previews, timers, play
// data, automatic sending) asks here, so that a test can fix the time for all of them.
// It reads the system clock unless a source was set. Safe to read from any thread.
class KAVClock
{
public:
    // The present moment in local time.
    static QDateTime now();
    // Seconds the computer's local time is ahead of UTC at that moment (negative west of
    // Greenwich); daylight saving time included.
    static int utcOffsetAt(const QDateTime &moment);

    // Replaces the source of now() and, when given, of utcOffsetAt(); reset() goes back
    // to the system clock.
    static void set(std::function<QDateTime()> now,
                    std::function<int(const QDateTime &)> utcOffset = {});
    // A clock standing still at that moment.
    static void setFixed(const QDateTime &moment);
    static void reset();
};
