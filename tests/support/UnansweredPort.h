#pragma once

#include <QList>
#include <QString>

namespace testsupport {

// A port on 127.0.0.1 whose connections are never answered: a listener that never accepts,
// its queue filled by connections of its own, so the system drops every further request to
// connect (as a server that is down or cut off, seen from the client). Closed when it goes.
class UnansweredPort
{
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort &) = delete;
    UnansweredPort &operator=(const UnansweredPort &) = delete;

    bool isValid() const { return m_port > 0; }
    // "127.0.0.1:<port>"
    QString address() const;

private:
    QList<int> m_sockets;
    int m_port = 0;
};

} // namespace testsupport
