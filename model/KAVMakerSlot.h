#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <utility>

// One registered maker that a lower layer calls and an upper layer sets, guarded because
// the generator's worker threads read it while the program may set it.
template <class Maker>
class KAVMakerSlot
{
public:
    Maker get()
    {
        QMutexLocker locker(&m_lock);
        return m_maker;
    }
    void set(Maker maker)
    {
        QMutexLocker locker(&m_lock);
        m_maker = std::move(maker);
    }

private:
    QMutex m_lock;
    Maker m_maker;
};
