#include "generate/PagesAhead.h"

#include "generate/BigBuffer.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {
using BigBuffer::kLarge;
using BigBuffer::kPage;
constexpr qsizetype kLeastAhead = qsizetype(1) << 20;
constexpr qsizetype kMostAhead = qsizetype(4) << 20;

#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
bool populate(std::uintptr_t from, std::uintptr_t to)
{
    from &= ~(kPage - 1);
    to = (to + kPage - 1) & ~(kPage - 1);
    return to <= from || ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE) == 0;
}
#endif
} // namespace

struct PagesAhead::Shared
{
    struct Room
    {
        std::uintptr_t begin = 0; // the room's first byte
        std::uintptr_t capacity = 0;
        std::uintptr_t made = 0; // pages are present below this address
        std::uintptr_t wanted = 0; // ... and are wanted below this one
        bool head = false; // the first stretch is still to be made
    };
    std::mutex lock;
    std::condition_variable wake;
    Room rooms[kRooms];
    bool done = false;

    void run();
};

void PagesAhead::Shared::run()
{
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    std::unique_lock<std::mutex> locked(lock);
    int next = 0;
    for (;;) {
        int pick = -1;
        for (int i = 0; i < kRooms && pick < 0; ++i) {
            const int k = (next + i) % kRooms;
            if (rooms[k].made < rooms[k].wanted)
                pick = k;
        }
        if (done)
            return;
        if (pick < 0) {
            wake.wait(locked);
            continue;
        }
        next = (pick + 1) % kRooms;
        Room &room = rooms[pick];
        const std::uintptr_t begin = room.begin;
        const std::uintptr_t capacity = room.capacity;
        const bool head = room.head;
        room.head = false;
        // one 2 MiB stretch at a time, so a room the writer waits on is not kept waiting long
        const std::uintptr_t from = room.made;
        const std::uintptr_t to = std::min(room.wanted, (from + kLarge) & ~(kLarge - 1));
        locked.unlock();
        if (head)
            BigBuffer::makeHead(reinterpret_cast<const char *>(begin), qsizetype(capacity));
        const bool made = populate(from, to);
        locked.lock();
        if (room.begin == begin) {
            // A room the system refuses to fill is left to the writer.
            room.made = made ? std::max(room.made, to) : room.wanted;
        }
    }
#endif
}

PagesAhead::PagesAhead()
{
    if (!available())
        return;
    m_shared = std::make_shared<Shared>();
    std::shared_ptr<Shared> shared = m_shared;
    std::thread([shared]() { shared->run(); }).detach();
}

PagesAhead::~PagesAhead()
{
    if (!m_shared)
        return;
    {
        std::lock_guard<std::mutex> locked(m_shared->lock);
        m_shared->done = true;
    }
    m_shared->wake.notify_one();
}

void PagesAhead::follow(int index, const QByteArray &room)
{
    if (!m_shared || index < 0 || index >= kRooms || room.capacity() <= 0)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(room.constData());
    const auto capacity = std::uintptr_t(room.capacity());
    const qsizetype size = room.size();
    // whole 2 MiB stretches, so that the helper makes each in one call
    const std::uintptr_t far =
            begin + std::uintptr_t(size + std::clamp(size, kLeastAhead, kMostAhead));
    const std::uintptr_t wanted = std::min(begin + capacity, (far + kLarge - 1) & ~(kLarge - 1));
    bool wake = false;
    {
        std::lock_guard<std::mutex> locked(m_shared->lock);
        Shared::Room &r = m_shared->rooms[index];
        if (r.begin != begin || r.capacity != capacity) {
            // a new room (or one that moved): made from its start
            r.begin = begin;
            r.capacity = capacity;
            r.made = begin + std::uintptr_t(size);
            r.wanted = r.made;
            r.head = true;
        }
        if (wanted > r.wanted) {
            r.wanted = wanted;
            wake = r.made < r.wanted;
        }
    }
    if (wake)
        m_shared->wake.notify_one();
}

bool PagesAhead::available()
{
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    static const bool yes = [] {
        // Kernels before 5.14 do not know the request.
        void *page = ::mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                            -1, 0);
        if (page == MAP_FAILED)
            return false;
        const bool known = ::madvise(page, kPage, MADV_POPULATE_WRITE) == 0;
        ::munmap(page, kPage);
        return known;
    }();
    return yes;
#else
    return false;
#endif
}
