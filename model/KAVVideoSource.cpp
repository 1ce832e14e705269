#include "model/KAVVideoSource.h"

#include <QMutex>

#include <utility>

namespace {

QMutex &makerLock()
{
    static QMutex lock;
    return lock;
}

KAVVideoSource::Maker &makerSlot()
{
    static KAVVideoSource::Maker maker;
    return maker;
}

} // namespace

KAVVideoSource *KAVVideoSource::make()
{
    Maker maker;
    {
        QMutexLocker locker(&makerLock());
        maker = makerSlot();
    }
    return maker ? maker() : nullptr;
}

void KAVVideoSource::setMaker(Maker maker)
{
    QMutexLocker locker(&makerLock());
    makerSlot() = std::move(maker);
}
