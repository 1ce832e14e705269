#include "app/KAVImportQueue.h"

#include <QCoreApplication>

KAVImportQueue::KAVImportQueue(QObject *parent) : QObject(parent)
{
    // One thread: the order of the pictures is the order of the work.
    m_pool.setMaxThreadCount(1);
}

KAVImportQueue::~KAVImportQueue()
{
    // Work still running reads a file only; its result is not wanted any more.
    m_pool.clear();
    m_pool.waitForDone();
}

void KAVImportQueue::queue(std::function<int()> work, std::function<void(int)> done)
{
    ++m_pending;
    emit pendingChanged();
    m_pool.start([this, work, done] {
        const int result = work();
        QMetaObject::invokeMethod(this, [this, done, result] {
            --m_pending;
            done(result);
            emit pendingChanged();
        }, Qt::QueuedConnection);
    });
}

void KAVImportQueue::finishAll()
{
    while (m_pending > 0) {
        m_pool.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}
