#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QObject>

#include "model/KAVCountdown.h"

// The requests on the cloud link that wait for the server's answer, each within a bound of
// its own. A request's bound runs from the moment its last byte went out; while its bytes
// are still going (an upload of megabytes) the bound starts again whenever the link moves
// more of them, so only a link that stops moving them runs it out. What other requests
// send or receive meanwhile changes no request's bound.
class KAVCloudWaits : public QObject
{
    Q_OBJECT
public:
    explicit KAVCloudWaits(QObject *parent = nullptr);

    // A request of code waits; its last byte lies at offset end of the outgoing stream.
    void add(int code, qint64 end, int boundMs);
    // The link has handed the stream up to offset to the system.
    void sent(qint64 offset);
    // The server answered code: the oldest request of that code ends. False when none waited.
    bool answered(int code);
    // Forgets every request (the link is gone), and the stream's offsets with them.
    void clear();

    bool waiting() const { return !m_entries.isEmpty(); }
    // The codes waiting, oldest first.
    QList<int> codes() const;
    // Milliseconds until the first request gives up (0 when none waits).
    qint64 remainingMs() const;

signals:
    void waitingChanged();
    // The whole seconds until the first request gives up changed (the window counts down).
    void secondChanged();
    // A request's bound ran out. The requests are still listed: the owner ends them.
    void expired();

private:
    struct Entry
    {
        int code;
        qint64 end;
        int boundMs;
        QDeadlineTimer deadline;
    };
    void schedule();

    QList<Entry> m_entries;
    qint64 m_sent = 0;
    KAVCountdown m_bound; // the first request's bound
};
