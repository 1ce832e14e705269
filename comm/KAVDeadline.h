#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>

#include <atomic>
#include <functional>
#include <memory>

class QAbstractSocket;
class QTcpSocket;
struct pollfd;

// The deadline of the exchange with a controller that this thread works for. Every wait of
// the controller protocol goes through here: it waits no longer than its own time and the
// exchange's deadline allow, and returns at once when the program closes the path, so the
// exchange lets go of the controller within its bound. Outside an exchange (a test calling
// the protocol directly) the waits take their own time.
namespace KAVDeadline {

// While it lives, the thread works for an exchange with this deadline. closed: set when
// the program drops its exchanges (every wait returns then). moved: called on this thread
// when the exchange renews its bound (the controller showed it is there).
class Scope
{
public:
    Scope(QDeadlineTimer deadline, std::shared_ptr<std::atomic_bool> closed,
          std::function<void(QDeadlineTimer)> moved = {});
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    struct State;

private:
    State *m_state;
    State *m_previous;
};

// What a wait of ms may take now: ms, less when the deadline is nearer (0 when past or closed).
int cap(int ms);
// The deadline has passed, or the program closed the path.
bool over();
// The controller answered: the exchange may take ms more from now, for steps that restart
// their own waits as long as it answers (a transfer). ms < 0: nothing is waited for until
// the next renewal (the program works on its own, such as generating the data).
void renew(int ms);

// The waits. Each returns what the socket's own wait returns, false when time ran out.
bool connect(QTcpSocket &socket, const QHostAddress &address, quint16 port, int ms,
             const QHostAddress &local = {});
bool waitForReadyRead(QAbstractSocket &socket, int ms);
bool waitForBytesWritten(QAbstractSocket &socket, int ms);
bool waitForDisconnected(QAbstractSocket &socket, int ms);
void pause(int ms);
// poll(2) of one descriptor: 1 ready, 0 time out, -1 error.
int pollOne(int fd, short events, short *revents, int ms);
// A connected descriptor from local (when given) to address, or -1.
int connectDescriptor(const QHostAddress &address, quint16 port, int ms, const QHostAddress &local = {});

} // namespace KAVDeadline
