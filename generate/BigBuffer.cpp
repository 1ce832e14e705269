#include "generate/BigBuffer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QVector>

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace BigBuffer {

namespace {
// The most room taken ahead; a buffer that needs more grows as arrays do.
constexpr qsizetype kMostRoom = qsizetype(256) << 20;
// The largest room kept between runs (any room taken ahead), and how many are kept.
constexpr qsizetype kKeptRoom = kMostRoom;
constexpr int kKeptRooms = 4;
// What an allocation adds to an array's bytes: the array's header, its closing zero and the
// allocator's header, with room to spare.
constexpr qsizetype kAllocationHeaders = 64;
#ifdef Q_OS_LINUX
// Makes a stretch of memory one large page now (older C libraries do not name it).
#ifdef MADV_COLLAPSE
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25;
#endif
#endif

QMutex &keptLock()
{
    static QMutex lock;
    return lock;
}

QVector<QByteArray> &keptRooms()
{
    static QVector<QByteArray> rooms;
    return rooms;
}
} // namespace

void reserve(QByteArray &buffer, qsizetype bytes, Head head)
{
    bytes = std::min(bytes, kMostRoom);
    if (bytes <= buffer.capacity())
        return;
#ifdef Q_OS_LINUX
    // A room of 2 MiB or more is rounded so that the whole allocation (the array's and the
    // allocator's headers with it) is a whole number of 2 MiB stretches: the system then
    // places it on a 2 MiB boundary, and every stretch of it, the first too, can be a large
    // page.
    const qsizetype whole = (bytes + kAllocationHeaders + qsizetype(kLarge) - 1)
            / qsizetype(kLarge) * qsizetype(kLarge) - kAllocationHeaders;
    if (bytes >= qsizetype(kLarge) - kAllocationHeaders && whole <= kMostRoom)
        bytes = whole;
#endif
    buffer.reserve(int(bytes));
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    const auto from = reinterpret_cast<std::uintptr_t>(buffer.constData());
    const std::uintptr_t end = from + std::uintptr_t(buffer.capacity());
    const std::uintptr_t mapped = from & ~(kPage - 1);
    const std::uintptr_t last = end & ~(kLarge - 1);
    // Only advice: a kernel that refuses it leaves the buffer as it was.
    if ((mapped & (kLarge - 1)) == 0 && last > mapped) {
        ::madvise(reinterpret_cast<void *>(mapped), last - mapped, MADV_HUGEPAGE);
    } else {
        const std::uintptr_t first = (from + kLarge - 1) & ~(kLarge - 1);
        if (last > first)
            ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
    }
#endif
    if (head == Head::Now)
        makeHead(buffer.constData(), buffer.capacity());
}

void makeHead(const char *data, qsizetype capacity)
{
#ifdef Q_OS_LINUX
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = from + std::uintptr_t(capacity);
    const std::uintptr_t mapped = from & ~(kPage - 1);
    const std::uintptr_t first = (from + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t last = end & ~(kLarge - 1);
    // The allocation starts the first stretch, and its headers have already made a small
    // page there, so that stretch would stay on small pages: it is made one large page now.
    if ((mapped & (kLarge - 1)) == 0 && last > mapped
        && ::madvise(reinterpret_cast<void *>(mapped), kLarge, kCollapse) == 0)
        return;
#ifdef MADV_POPULATE_WRITE
    // Otherwise the stretch before the first 2 MiB boundary of a large room stays on small
    // pages: they are made in one call instead of one fault each (at most 2 MiB of memory
    // taken ahead). A small room's pages are made as they are written.
    const std::uintptr_t head = (from + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t headEnd = std::min(first, end & ~(kPage - 1));
    if (last > first && headEnd > head)
        ::madvise(reinterpret_cast<void *>(head), headEnd - head, MADV_POPULATE_WRITE);
#endif
#else
    Q_UNUSED(data);
    Q_UNUSED(capacity);
#endif
}

void ensureRoom(QByteArray &buffer, qsizetype more)
{
    if (buffer.capacity() - buffer.size() >= more || buffer.size() + more > kMostRoom)
        return;
    QByteArray moved;
    reserve(moved, std::max<qsizetype>(2 * qsizetype(buffer.capacity()), buffer.size() + more));
    moved.resize(buffer.size());
    std::memcpy(moved.data(), buffer.constData(), size_t(buffer.size()));
    buffer.swap(moved);
}

qsizetype keptRoomBytes() { return kKeptRoom; }

void keep(QByteArray &buffer)
{
    QByteArray room;
    room.swap(buffer);
    if (!room.isDetached() || room.capacity() > kKeptRoom)
        return;
    room.resize(0); // a reserved room stays
    QMutexLocker locker(&keptLock());
    QVector<QByteArray> &rooms = keptRooms();
    if (rooms.size() < kKeptRooms) {
        rooms.append(room);
        return;
    }
    const auto smallest = std::min_element(rooms.begin(), rooms.end(),
                                           [](const QByteArray &a, const QByteArray &b) {
                                               return a.capacity() < b.capacity();
                                           });
    if (room.capacity() > smallest->capacity())
        room.swap(*smallest); // the smaller one is freed when room goes
}

bool take(QByteArray &buffer, qsizetype bytes, Head head)
{
    if (buffer.isEmpty()) {
        QMutexLocker locker(&keptLock());
        QVector<QByteArray> &rooms = keptRooms();
        for (int i = 0; i < rooms.size(); ++i) {
            if (rooms.at(i).capacity() >= std::min(bytes, kMostRoom)) {
                buffer.swap(rooms[i]);
                rooms.remove(i);
                buffer.resize(0);
                return true;
            }
        }
    }
    reserve(buffer, bytes, head);
    return false;
}

void releaseKept()
{
    QVector<QByteArray> rooms;
    {
        QMutexLocker locker(&keptLock());
        rooms.swap(keptRooms());
    }
    // freed here, outside the lock
}

int keptRoomCount()
{
    QMutexLocker locker(&keptLock());
    return int(keptRooms().size());
}

void returnFreedMemory()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

} // namespace BigBuffer
