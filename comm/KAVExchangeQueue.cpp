#include "comm/KAVExchangeQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

// Where the pool threads leave outcomes. It lives on the window's thread and outlives the
// queue while a task holds it, so a task never reaches a queue that is gone.
struct KAVExchangeQueue::Mailbox : QObject
{
    QPointer<KAVExchangeQueue> queue;
};

KAVExchangeQueue::KAVExchangeQueue(QObject *parent)
    : QObject(parent),
      m_mailbox(new Mailbox, [](Mailbox *m) {
          // The last outcome can be dropped while the application empties its event lists
          // at exit, under their lock: a deferred delete posted then would wait on that lock
          // for ever, so the mailbox is left to the process's end.
          if (QCoreApplication::instance())
              m->deleteLater();
      }),
      m_tick(new QTimer(this)),
      m_bound(new QTimer(this))
{
    m_mailbox->queue = this;
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &KAVExchangeQueue::waitingChanged);
    m_bound->setSingleShot(true);
    connect(m_bound, &QTimer::timeout, this, &KAVExchangeQueue::lapse);
}

KAVExchangeQueue::~KAVExchangeQueue()
{
    m_mailbox->queue = nullptr;
}

void KAVExchangeQueue::run(const QString &whom, int boundMs, Work work, Done lapsed, bool first)
{
    Job job{whom, boundMs, std::move(work), std::move(lapsed)};
    if (first)
        m_queue.push_front(std::move(job));
    else
        m_queue.push_back(std::move(job));
    if (!m_running && !m_handing)
        startNext();
}

int KAVExchangeQueue::secondsLeft() const
{
    if (!m_running)
        return 0;
    QElapsedTimer now;
    now.start();
    return int(qMax<qint64>(0, (m_deadline - now.msecsSinceReference() + 999) / 1000));
}

void KAVExchangeQueue::startNext()
{
    if (m_queue.empty()) {
        // called when an exchange ended: the window stops waiting
        m_running = false;
        m_whom.clear();
        m_lapsed = nullptr;
        m_tick->stop();
        m_bound->stop();
        emit waitingChanged();
        return;
    }
    Job job = std::move(m_queue.front());
    m_queue.pop_front();
    const quint64 id = ++m_id;
    m_running = true;
    m_whom = job.whom;
    m_lapsed = std::move(job.lapsed);
    QElapsedTimer now;
    now.start();
    m_deadline = now.msecsSinceReference() + job.boundMs;
    m_bound->start(job.boundMs);
    m_tick->start();
    emit waitingChanged();
    std::shared_ptr<Mailbox> mailbox = m_mailbox;
    Work work = std::move(job.work);
    QThreadPool::globalInstance()->start([mailbox, id, work] {
        Done done = work();
        QMetaObject::invokeMethod(
            mailbox.get(),
            [mailbox, id, done] {
                if (mailbox->queue)
                    mailbox->queue->finish(id, done);
            },
            Qt::QueuedConnection);
    });
}

void KAVExchangeQueue::finish(quint64 id, const Done &done)
{
    // an outcome after its bound passed: the window has said so already
    if (!m_running || id != m_id)
        return;
    m_bound->stop();
    m_running = false;
    m_lapsed = nullptr;
    // what the outcome queues first runs next
    m_handing = true;
    if (done)
        done();
    m_handing = false;
    startNext();
}

void KAVExchangeQueue::lapse()
{
    if (!m_running)
        return;
    ++m_id; // its outcome, should it come, is dropped
    m_running = false;
    const Done lapsed = std::move(m_lapsed);
    m_lapsed = nullptr;
    m_handing = true;
    if (lapsed)
        lapsed();
    m_handing = false;
    startNext();
}

bool KAVExchangeQueue::settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while ((m_running || !m_queue.empty()) && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !m_running && m_queue.empty();
}
