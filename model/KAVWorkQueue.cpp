/*
 * Runs queued tasks on a one-thread pool and posts each returned hand-back to this object's thread
 * as a queued call. There the pending count drops before the hand-back runs, and pendingChanged
 * follows.
 */
#include "model/KAVWorkQueue.h"

#include <QCoreApplication>

KAVWorkQueue::KAVWorkQueue(QObject *parent) : QObject(parent)
{
    // One thread: results come back in the order the work was queued.
    m_pool.setMaxThreadCount(1);
}

KAVWorkQueue::~KAVWorkQueue()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void KAVWorkQueue::queueTask(std::function<std::function<void()>()> task)
{
    ++m_pending;
    emit pendingChanged();
    m_pool.start([this, task] {
        std::function<void()> handBack = task();
        QMetaObject::invokeMethod(this, [this, handBack] {
            --m_pending;
            handBack();
            emit pendingChanged();
        }, Qt::QueuedConnection);
    });
}

void KAVWorkQueue::finishAll()
{
    while (m_pending > 0) {
        m_pool.waitForDone();
        // Delivers the posted hand-backs without an event loop; one may queue more work, so the
        // loop repeats until none is pending.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}
