/*
 * Bounds every blocking wait of the thread by the innermost live Scope: cap() shortens a requested
 * wait to the deadline left, and sliced() splits it into pieces of at most kSliceMs, so a closed
 * flag set from another thread ends it within one piece. Scopes chain through a thread-local
 * pointer and must end in reverse order on the thread that made them. Without a scope each wait
 * gets its full time.
 */
#include "comm/KAVDeadline.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <cerrno>
#include <limits>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace KAVDeadline {

struct Scope::State
{
    QDeadlineTimer deadline;
    std::shared_ptr<std::atomic_bool> closed;
    std::function<void(QDeadlineTimer)> moved;
};

namespace {

// The innermost scope of this thread; each Scope restores the one it replaced when it ends.
thread_local Scope::State *t_state = nullptr;

// The longest a wait sleeps before it looks whether the path was closed.
constexpr int kSliceMs = 50;

bool closedNow()
{
    return t_state && t_state->closed && t_state->closed->load();
}

// A wait of ms started at since: what is left of it, capped by the deadline.
int left(const QElapsedTimer &since, int ms)
{
    // Example: ms 200 with 180 elapsed leaves 20, and with 10 ms to the deadline cap() makes it
    // 10.
    const qint64 own = qMax<qint64>(0, qint64(ms) - since.elapsed());
    return cap(int(qMin<qint64>(own, std::numeric_limits<int>::max())));
}

// Runs step(slice) in slices of at most kSliceMs until it succeeds, gives up, or the wait of
// ms (capped by the deadline) runs out. step returns 1 done, 0 not yet, -1 given up.
template <typename Step>
bool sliced(int ms, Step step)
{
    QElapsedTimer since;
    since.start();
    for (;;) {
        const int rest = left(since, ms);
        // The step runs at least once even with 0 left, so an already ready socket still succeeds.
        // Example: ms 120 gives slices of 50, 50 and 20.
        const int r = step(qMin(rest, kSliceMs));
        if (r != 0)
            return r > 0;
        // A closed flag makes cap() return 0 here, ending the wait after the current slice.
        if (left(since, ms) <= 0)
            return false;
    }
}

} // namespace

Scope::Scope(QDeadlineTimer deadline, std::shared_ptr<std::atomic_bool> closed,
             std::function<void(QDeadlineTimer)> moved)
    : m_state(new State{deadline, std::move(closed), std::move(moved)}), m_previous(t_state)
{
    t_state = m_state;
}

Scope::~Scope()
{
    // Restores the outer scope before freeing this one, so no wait sees a deleted State.
    t_state = m_previous;
    delete m_state;
}

int cap(int ms)
{
    ms = qMax(0, ms);
    if (!t_state)
        return ms;
    if (closedNow())
        return 0;
    // Checked first: remainingTime() of a forever timer is -1, which the bound below would turn
    // into 0.
    if (t_state->deadline.isForever())
        return ms;
    return int(qBound<qint64>(0, t_state->deadline.remainingTime(), ms));
}

bool over()
{
    return t_state && (closedNow() || (!t_state->deadline.isForever() && t_state->deadline.hasExpired()));
}

void renew(int ms)
{
    if (!t_state || closedNow())
        return;
    const QDeadlineTimer next = ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms, Qt::PreciseTimer);
    // A transfer renews with every piece: the window hears of it when the bound moves by a
    // second or more, and the deadline the waits keep is the one the window knows.
    const QDeadlineTimer now = t_state->deadline;
    // Example: a bound at 10.0 s renewed to 10.6 s stays as it was; a move to an earlier instant
    // is dropped too.
    if (!now.isForever() && !next.isForever() && next.deadlineNSecs() - now.deadlineNSecs() < 1000000000LL)
        return;
    if (now.isForever() && next.isForever())
        return;
    t_state->deadline = next;
    // Called on the thread that renews.
    if (t_state->moved)
        t_state->moved(next);
}

bool waitForReadyRead(QAbstractSocket &socket, int ms)
{
    if (socket.bytesAvailable() > 0)
        return true;
    return sliced(ms, [&socket](int slice) {
        if (socket.waitForReadyRead(slice))
            return 1;
        // A socket no longer connected will never become readable, so the wait gives up at once.
        return socket.state() == QAbstractSocket::ConnectedState ? 0 : -1;
    });
}

bool waitForBytesWritten(QAbstractSocket &socket, int ms)
{
    return sliced(ms, [&socket](int slice) {
        if (socket.waitForBytesWritten(slice))
            return 1;
        // An empty write buffer counts as written even when the socket's own wait returned false.
        if (socket.bytesToWrite() == 0)
            return 1;
        return socket.state() == QAbstractSocket::ConnectedState ? 0 : -1;
    });
}

bool waitForDisconnected(QAbstractSocket &socket, int ms)
{
    if (socket.state() == QAbstractSocket::UnconnectedState)
        return true;
    return sliced(ms, [&socket](int slice) {
        if (socket.waitForDisconnected(slice) || socket.state() == QAbstractSocket::UnconnectedState)
            return 1;
        return 0;
    });
}

void pause(int ms)
{
    sliced(ms, [](int slice) {
        // The step never reports done, so the pause lasts the whole capped time unless the path is
        // closed.
        QThread::msleep(ulong(slice));
        return 0;
    });
}

int pollOne(int fd, short events, short *revents, int ms)
{
#ifdef Q_OS_UNIX
    int result = 0;
    sliced(ms, [&](int slice) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, slice);
        // An interrupted poll retries in the next slice; result stays 0 when time ends with
        // nothing ready.
        if (r < 0 && errno == EINTR)
            return 0;
        if (r < 0) {
            result = -1;
            return -1;
        }
        if (r == 0)
            return 0;
        if (revents)
            *revents = p.revents;
        result = 1;
        return 1;
    });
    return result;
#else
    Q_UNUSED(fd)
    Q_UNUSED(events)
    Q_UNUSED(revents)
    Q_UNUSED(ms)
    return -1;
#endif
}

int connectDescriptor(const QHostAddress &address, quint16 port, int ms, const QHostAddress &local)
{
#ifdef Q_OS_UNIX
    if (address.protocol() != QAbstractSocket::IPv4Protocol || over())
        return -1;
    // Non-blocking, so connect() returns at once with EINPROGRESS and completion is awaited by the
    // capped poll.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (local.protocol() == QAbstractSocket::IPv4Protocol) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(local.toIPv4Address());
        // an address that is gone leaves the choice to the system, as the socket layer does
        ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address.toIPv4Address());
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        short revents = 0;
        int error = 0;
        socklen_t length = sizeof error;
        // Writability ends a pending connect; SO_ERROR tells whether it succeeded, and any failure
        // closes the descriptor.
        if (errno != EINPROGRESS || pollOne(fd, POLLOUT, &revents, ms) != 1
            || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
#else
    Q_UNUSED(address)
    Q_UNUSED(port)
    Q_UNUSED(ms)
    Q_UNUSED(local)
    return -1;
#endif
}

bool connect(QTcpSocket &socket, const QHostAddress &address, quint16 port, int ms, const QHostAddress &local)
{
    socket.abort();
#ifdef Q_OS_UNIX
    const int fd = connectDescriptor(address, port, ms, local);
    if (fd < 0)
        return false;
    // If the socket refuses the descriptor it is still ours, so it is closed here.
    if (socket.setSocketDescriptor(fd, QAbstractSocket::ConnectedState, QIODevice::ReadWrite))
        return true;
    ::close(fd);
    return false;
#else
    if (!local.isNull())
        socket.bind(local);
    socket.connectToHost(address, port);
    if (socket.waitForConnected(cap(ms)))
        return true;
    socket.abort();
    return false;
#endif
}

} // namespace KAVDeadline
