/*
 * Sets up a loopback listener that never accepts a connection and fills its backlog with two
 * non-blocking connections of its own, then records the bound port. If any step fails, the
 * constructor returns early with m_port still 0, so isValid() reports the failure. The destructor
 * closes every socket opened up to that point, the listener included.
 */
#include "UnansweredPort.h"

#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

UnansweredPort::UnansweredPort()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0)
        return;
    m_sockets << listener;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(at);
    // sin_port is still zero from the value-initialisation, so bind takes any free port;
    // getsockname then reads the chosen port back into the same structure.
    if (::bind(listener, reinterpret_cast<sockaddr *>(&at), sizeof(at)) != 0 || ::listen(listener, 0) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&at), &size) != 0)
        return;
    // a queue of length 0 holds one finished connection; the second waits on it
    for (int i = 0; i < 2; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
        if (filler < 0)
            return;
        m_sockets << filler;
        ::fcntl(filler, F_SETFL, O_NONBLOCK);
        if (::connect(filler, reinterpret_cast<sockaddr *>(&at), sizeof(at)) != 0 && errno != EINPROGRESS)
            return;
    }
    QThread::msleep(200); // the handshakes of the fillers end
    // Set only after every step has succeeded.
    m_port = ntohs(at.sin_port);
}

UnansweredPort::~UnansweredPort()
{
    for (int s : qAsConst(m_sockets))
        ::close(s);
}

QString UnansweredPort::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

} // namespace testsupport
