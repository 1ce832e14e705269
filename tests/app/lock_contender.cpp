// Starts of the data folder's lock, each asked when told: the test runs two of these on one
// data folder and lets both ask at once, round after round. Each round it says "ready", waits
// for a shared lock on the gate file (which the test holds until it lets them go), asks for
// the folder's lock with a lock object of its own, prints when it asked (monotonic
// nanoseconds) and what it got (KAVInstanceLock::Result), lets the gate go, and holds what it
// got until the next line on its standard input; it ends with its input.
//
// Every flock() the lock makes first waits a random 0-2 ms, as a start on a busy machine may
// be held up between any two of its steps.

#include <QCoreApplication>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "app/KAVInstanceLock.h"

extern "C" int flock(int fd, int operation) __THROW
{
    static std::minstd_rand random(unsigned(::getpid()) * 2654435761u ^ unsigned(::clock()));
    ::usleep(useconds_t(random() % 2000));
    return int(::syscall(SYS_flock, fd, operation));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int gate = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    if (gate < 0)
        return 2;
    char line[64];
    std::unique_ptr<KAVInstanceLock> lock;
    do {
        lock.reset(); // what the last round got is let go
        std::printf("ready\n");
        std::fflush(stdout);
        // Every waiter wakes when the test lets the gate go.
        if (::syscall(SYS_flock, gate, LOCK_SH) != 0)
            return 2;
        timespec asked;
        ::clock_gettime(CLOCK_MONOTONIC, &asked);
        lock = std::make_unique<KAVInstanceLock>(folder);
        const KAVInstanceLock::Result result = lock->tryLock();
        std::printf("%lld %d\n", static_cast<long long>(asked.tv_sec) * 1000000000LL + asked.tv_nsec,
                    int(result));
        std::fflush(stdout);
        ::syscall(SYS_flock, gate, LOCK_UN);
    } while (std::fgets(line, sizeof line, stdin));
    return 0;
}
