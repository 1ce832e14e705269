#include "comm/KAVExchangeQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include "model/KAVCountdown.h"
#include "comm/KAVDeadline.h"

namespace {
// How long closing waits for the exchanges that run to let go: their waits return at once
// then; only work of the program's own (generating data) may take longer.
constexpr int kCloseWaitMs = 3000;
} // namespace

// Where the workers leave outcomes. It lives on the window's thread and outlives the queue
// while a task holds it, so a task never reaches a queue that is gone.
struct KAVExchangeQueue::Mailbox : QObject
{
    QPointer<KAVExchangeQueue> queue;
};

KAVExchangeQueue::KAVExchangeQueue(QObject *parent, int workers)
    : QObject(parent),
      m_mailbox(new Mailbox, [](Mailbox *m) {
          // The last outcome can be dropped while the application empties its event lists
          // at exit, under their lock: a deferred delete posted then would wait on that lock
          // for ever, so the mailbox is left to the process's end.
          if (QCoreApplication::instance())
              m->deleteLater();
      }),
      m_closed(std::make_shared<std::atomic_bool>(false)),
      m_pool(new QThreadPool),
      m_workers(qMax(1, workers))
{
    m_mailbox->queue = this;
    m_pool->setMaxThreadCount(m_workers);
}

KAVExchangeQueue::~KAVExchangeQueue()
{
    m_mailbox->queue = nullptr;
    m_pending.clear();
    m_closed->store(true);
    for (auto &lane : m_lanes)
        delete lane.second.bound;
    m_lanes.clear();
    for (auto &a : m_awaits)
        delete a.second.bound;
    m_awaits.clear();
    // A worker still busy after the wait (work of the program's own) keeps the pool, which
    // goes with the process.
    if (m_pool->waitForDone(kCloseWaitMs))
        delete m_pool;
}

void KAVExchangeQueue::run(Exchange exchange)
{
    if (exchange.first)
        m_pending.push_front(std::move(exchange));
    else
        m_pending.push_back(std::move(exchange));
    pump();
}

bool KAVExchangeQueue::waiting() const
{
    for (const auto &lane : m_lanes)
        if (!lane.second.whom.isEmpty() && !lane.second.lapsedAlready)
            return true;
    for (const auto &a : m_awaits)
        if (!a.second.whom.isEmpty())
            return true;
    return false;
}

QVector<KAVExchangeQueue::Shown> KAVExchangeQueue::shown() const
{
    std::vector<std::pair<quint64, Shown>> all;
    for (const auto &lane : m_lanes)
        if (!lane.second.whom.isEmpty() && !lane.second.lapsedAlready && lane.second.bound->bounded())
            all.push_back({lane.second.order, Shown{lane.second.num, lane.second.whom, lane.second.bound->secondsLeft()}});
    for (const auto &a : m_awaits)
        if (!a.second.whom.isEmpty())
            all.push_back({a.second.order, Shown{a.first, a.second.whom, a.second.bound->secondsLeft()}});
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QVector<Shown> out;
    for (const auto &s : all)
        out.append(s.second);
    return out;
}

void KAVExchangeQueue::await(const QString &key, const QString &whom, int boundMs, Done lapsed)
{
    Await &a = m_awaits[key];
    a.whom = whom;
    a.lapsed = std::move(lapsed);
    a.order = ++m_nextId;
    if (!a.bound)
        a.bound = new KAVCountdown(this);
    a.bound->disconnect(this, nullptr);
    connect(a.bound, &KAVCountdown::secondChanged, this, &KAVExchangeQueue::waitingChanged);
    const quint64 order = a.order;
    connect(a.bound, &KAVCountdown::expired, this, [this, key, order] { awaitLapsed(key, order); });
    a.bound->start(qMax(0, boundMs));
    if (!whom.isEmpty())
        emit started(key, boundMs);
    emit waitingChanged();
}

void KAVExchangeQueue::answered(const QString &key)
{
    const auto it = m_awaits.find(key);
    if (it == m_awaits.end())
        return;
    delete it->second.bound;
    m_awaits.erase(it);
    emit waitingChanged();
}

void KAVExchangeQueue::renewAwait(const QString &key, int boundMs)
{
    const auto it = m_awaits.find(key);
    if (it == m_awaits.end())
        return;
    // by a second or more: a transfer's every piece would say it again
    if (it->second.bound->remainingMs() + 1000 > boundMs)
        return;
    it->second.bound->start(boundMs);
    if (!it->second.whom.isEmpty())
        emit started(key, boundMs);
    emit waitingChanged();
}

void KAVExchangeQueue::awaitLapsed(const QString &key, quint64 order)
{
    const auto it = m_awaits.find(key);
    if (it == m_awaits.end() || it->second.order != order)
        return;
    const Done lapsed = std::move(it->second.lapsed);
    it->second.bound->deleteLater();
    m_awaits.erase(it);
    if (lapsed)
        lapsed();
    emit waitingChanged();
}

bool KAVExchangeQueue::busy(const QString &key) const
{
    if (m_lanes.count(key))
        return true;
    for (const Exchange &e : m_pending)
        if (e.key == key)
            return true;
    return false;
}

void KAVExchangeQueue::pump()
{
    if (m_handing)
        return;
    // in the order asked; an exchange whose controller is held waits, and so does every
    // later one of that controller
    for (auto it = m_pending.begin(); it != m_pending.end() && int(m_lanes.size()) < m_workers;) {
        if (m_lanes.count(it->key)) {
            ++it;
            continue;
        }
        Exchange e = std::move(*it);
        it = m_pending.erase(it);
        start(std::move(e));
        it = m_pending.begin(); // start() may not touch the list, but begin again to be plain
    }
}

void KAVExchangeQueue::start(Exchange e)
{
    const quint64 id = ++m_nextId;
    const QDeadlineTimer deadline(qMax(0, e.boundMs), Qt::PreciseTimer);
    Lane &lane = m_lanes[e.key];
    lane.id = id;
    lane.order = id;
    lane.whom = e.whom;
    lane.num = e.num.isEmpty() ? e.key : e.num;
    lane.lapsed = std::move(e.lapsed);
    lane.lapsedAlready = false;
    lane.bound = new KAVCountdown(this);
    connect(lane.bound, &KAVCountdown::expired, this, [this, id] { lapse(id); });
    if (!e.whom.isEmpty())
        connect(lane.bound, &KAVCountdown::secondChanged, this, &KAVExchangeQueue::waitingChanged);
    lane.bound->start(deadline);

    std::shared_ptr<Mailbox> mailbox = m_mailbox;
    std::shared_ptr<std::atomic_bool> closed = m_closed;
    Work work = std::move(e.work);
    m_pool->start([mailbox, closed, id, deadline, work] {
        Done done;
        bool inTime = false;
        {
            KAVDeadline::Scope scope(deadline, closed, [mailbox, id](QDeadlineTimer moved) {
                QMetaObject::invokeMethod(
                    mailbox.get(),
                    [mailbox, id, moved] {
                        if (mailbox->queue)
                            mailbox->queue->moved(id, moved);
                    },
                    Qt::QueuedConnection);
            });
            if (!closed->load())
                done = work();
            // an outcome reached after the deadline is the lapse's, however close it came
            inTime = !KAVDeadline::over();
        }
        QMetaObject::invokeMethod(
            mailbox.get(),
            [mailbox, id, done, inTime] {
                if (mailbox->queue)
                    mailbox->queue->finish(id, inTime ? done : Done(), inTime);
            },
            Qt::QueuedConnection);
    });
    if (!e.whom.isEmpty()) {
        emit started(lane.num, e.boundMs);
        emit waitingChanged();
    }
}

std::map<QString, KAVExchangeQueue::Lane>::iterator KAVExchangeQueue::laneOf(quint64 id)
{
    for (auto it = m_lanes.begin(); it != m_lanes.end(); ++it)
        if (it->second.id == id)
            return it;
    return m_lanes.end();
}

void KAVExchangeQueue::finish(quint64 id, const Done &done, bool inTime)
{
    auto it = laneOf(id);
    if (it == m_lanes.end())
        return;
    // past its bound: the window is told so now, if its timer has not told it yet
    if (!inTime && !it->second.lapsedAlready) {
        lapse(id);
        it = laneOf(id);
        if (it == m_lanes.end())
            return;
    }
    // the controller is let go; an outcome after its bound passed is dropped: the window
    // has said so already
    const bool told = it->second.lapsedAlready;
    const bool named = !it->second.whom.isEmpty();
    delete it->second.bound;
    m_lanes.erase(it);
    // what the outcome queues first runs next
    m_handing = true;
    if (!told && done)
        done();
    m_handing = false;
    if (named && !told)
        emit waitingChanged();
    pump();
}

void KAVExchangeQueue::lapse(quint64 id)
{
    const auto it = laneOf(id);
    if (it == m_lanes.end() || it->second.lapsedAlready)
        return;
    Lane &lane = it->second;
    lane.lapsedAlready = true;
    const Done lapsed = std::move(lane.lapsed);
    lane.lapsed = nullptr;
    const bool named = !lane.whom.isEmpty();
    m_handing = true;
    if (lapsed)
        lapsed();
    m_handing = false;
    if (named)
        emit waitingChanged();
    pump();
}

void KAVExchangeQueue::moved(quint64 id, QDeadlineTimer deadline)
{
    const auto it = laneOf(id);
    if (it == m_lanes.end() || it->second.lapsedAlready)
        return;
    Lane &lane = it->second;
    lane.bound->start(deadline);
    if (lane.whom.isEmpty())
        return;
    if (!deadline.isForever())
        emit started(lane.num, int(qMax<qint64>(0, deadline.remainingTime())));
    emit waitingChanged();
}

bool KAVExchangeQueue::settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while ((!m_lanes.empty() || !m_pending.empty()) && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_lanes.empty() && m_pending.empty();
}

bool KAVExchangeQueue::waitForWorkers(int ms)
{
    return m_pool->waitForDone(ms);
}
