#pragma once

#include <QList>
#include <QtGlobal>

// The program's one source of random numbers: every draw (names of imported copies,
// preview files, …) comes from here, so that a test can say which numbers come next.
// It draws from the system generator unless numbers were queued. Safe from any thread.
class KAVRandom
{
public:
    // The next queued number, else a 32-bit value of the system generator.
    static quint32 next();

    // Numbers handed out, in this order, before the system generator is asked again.
    static void queue(const QList<quint32> &numbers);
    // Forgets the numbers still queued.
    static void reset();
};
