#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class QTimer;

// Conversations with controllers, held away from the window's thread. Each runs on the
// global thread pool, one at a time in the order asked, and hands its outcome back to the
// window's thread as a function to run there. While one runs, the queue names whom it waits
// for and how many seconds it may still take; when its bound passes without an outcome,
// the window's side of it is told (lapsed) and a late outcome is dropped.
class KAVExchangeQueue : public QObject
{
    Q_OBJECT
public:
    // Runs on the window's thread.
    using Done = std::function<void()>;
    // Runs on a pool thread: the blocking conversation, returning what the window does with
    // its outcome. It reaches no object of the window's thread.
    using Work = std::function<Done()>;

    explicit KAVExchangeQueue(QObject *parent = nullptr);
    ~KAVExchangeQueue() override;

    // Queues work. whom: the controller the window names while it runs; boundMs: the longest
    // it may take; lapsed: what the window does when that passes without an outcome. first:
    // it runs before what is queued already (the next step of the conversation that ends).
    void run(const QString &whom, int boundMs, Work work, Done lapsed, bool first = false);

    bool waiting() const { return m_running; }
    QString whom() const { return m_whom; }
    int secondsLeft() const;
    int queued() const { return int(m_queue.size()); }
    // Tests: runs the event loop until nothing is queued or running, at most ms; whether
    // everything ended.
    bool settle(int ms);

signals:
    // waiting(), whom() or secondsLeft() changed.
    void waitingChanged();

private:
    struct Job
    {
        QString whom;
        int boundMs = 0;
        Work work;
        Done lapsed;
    };
    struct Mailbox;
    void startNext();
    void finish(quint64 id, const Done &done);
    void lapse();

    std::deque<Job> m_queue;
    std::shared_ptr<Mailbox> m_mailbox;
    bool m_running = false;
    bool m_handing = false; // an outcome or a lapse is being handed to the window
    quint64 m_id = 0;
    QString m_whom;
    Done m_lapsed;
    qint64 m_deadline = 0;
    QTimer *m_tick = nullptr;
    QTimer *m_bound = nullptr;
};
