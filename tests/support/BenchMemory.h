#pragma once

#include <QByteArray>
#include <QFile>

#include <cstring>

#include <malloc.h>

// Resident memory of this process, for the benchmarks' peak-growth figures (Linux).
namespace benchmemory {

// A line of /proc/self/status in kB, its key with the colon ("VmRSS:", "VmHWM:"); -1 when
// it cannot be read.
inline long statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts a new peak: the high-water mark becomes the current resident size. What the
// allocator kept of memory freed earlier is given back first (the tests' allocator keeps much
// of it, tools/test-sandbox.sh), so that what is made afterwards grows the resident size
// rather than reusing it unseen.
inline void resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace benchmemory
