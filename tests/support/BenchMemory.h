#pragma once

#include <QByteArray>
#include <QFile>

#include <cstring>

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

// Starts a new peak: the high-water mark becomes the current resident size.
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace benchmemory
