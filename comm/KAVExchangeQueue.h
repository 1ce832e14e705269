#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>

class KAVCountdown;
class QThreadPool;

// Every exchange with a controller, held away from the window's thread on workers of the
// program's own: one at a time per controller (its key), side by side across controllers.
// An exchange's bound starts when its work starts (a free worker and a free controller),
// and its work carries that deadline (KAVDeadline), so it lets go of the controller within
// it. When the bound passes without an outcome the window is told at once (lapsed) and a
// late outcome is dropped; the next exchange with that controller waits until the lapsed
// one has let go. The outcome is handed back to the window's thread as a function to run
// there.
class KAVExchangeQueue : public QObject
{
    Q_OBJECT
public:
    // Runs on the window's thread.
    using Done = std::function<void()>;
    // Runs on a worker: the blocking conversation, returning what the window does with its
    // outcome. It reaches no object of the window's thread.
    using Work = std::function<Done()>;

    // Workers for exchanges side by side: each waits on the network, not on a processor.
    static constexpr int kWorkers = 16;

    struct Exchange
    {
        QString key;      // the controller (its address): its exchanges run one at a time
        QString num;      // the controller as the window's lines name it (key when empty)
        QString whom;     // named while it runs; empty: a background exchange nobody waits on
        int boundMs = 0;  // the longest its steps may take, from its start
        Work work;
        Done lapsed;      // the window's side when the bound passes without an outcome
        bool first = false; // before what is queued already (the next step of one that ends)
    };

    explicit KAVExchangeQueue(QObject *parent = nullptr, int workers = kWorkers);
    // Drops what is queued; what runs lets go at once and its outcome is dropped.
    ~KAVExchangeQueue() override;

    void run(Exchange exchange);

    // An answer awaited from a controller reached through a link that stays open (the
    // program's server, the cloud): named and counted down like an exchange, holding no
    // worker, and lapsed at its bound unless answered() comes first. A second one for the
    // same controller takes the place of the first.
    void await(const QString &key, const QString &whom, int boundMs, Done lapsed);
    void answered(const QString &key);
    // The controller showed it is there: its answer may take boundMs from now.
    void renewAwait(const QString &key, int boundMs);
    bool awaiting(const QString &key) const { return m_awaits.count(key) > 0; }

    // A named exchange runs or an answer is awaited, and the window waits for it.
    bool waiting() const;
    struct Shown
    {
        QString num;
        QString whom;
        int secondsLeft;
    };
    // The named exchanges that run and the answers awaited, counting down, in the order
    // they started.
    QVector<Shown> shown() const;
    // The controller has an exchange queued, running, or still letting go after its lapse.
    bool busy(const QString &key) const;
    int queued() const { return int(m_pending.size()); }
    // Workers held: exchanges running or letting go.
    int held() const { return int(m_lanes.size()); }
    // Tests: runs the event loop until nothing is queued, running or letting go, at most
    // ms; whether everything ended.
    bool settle(int ms);
    // Tests: waits, without turning the event loop, until no worker runs, at most ms.
    bool waitForWorkers(int ms);

signals:
    // waiting(), shown() or a count of seconds changed.
    void waitingChanged();
    // The work of a named exchange with the controller num started (or its bound was
    // renewed): it may take boundMs from now.
    void started(const QString &num, int boundMs);

private:
    struct Lane
    {
        quint64 id = 0;
        QString whom;
        QString num;
        Done lapsed;
        KAVCountdown *bound = nullptr;
        bool lapsedAlready = false;
        quint64 order = 0;
    };
    struct Mailbox;
    void pump();
    void start(Exchange exchange);
    void finish(quint64 id, const Done &done, bool inTime);
    void lapse(quint64 id);
    void moved(quint64 id, QDeadlineTimer deadline);
    std::map<QString, Lane>::iterator laneOf(quint64 id);

    struct Await
    {
        QString whom;
        Done lapsed;
        KAVCountdown *bound = nullptr;
        quint64 order = 0;
    };
    void awaitLapsed(const QString &key, quint64 order);

    std::deque<Exchange> m_pending;
    std::map<QString, Lane> m_lanes; // by key: the exchange that holds the controller
    std::map<QString, Await> m_awaits;
    std::shared_ptr<Mailbox> m_mailbox;
    std::shared_ptr<std::atomic_bool> m_closed;
    QThreadPool *m_pool = nullptr;
    int m_workers;
    bool m_handing = false; // an outcome or a lapse is being handed to the window
    quint64 m_nextId = 0;
};
