#include "model/KAVSheetTable.h"

#include <QMutex>

#include <utility>

namespace {

QMutex &makerLock()
{
    static QMutex lock;
    return lock;
}

KAVSheetTable::Maker &makerSlot()
{
    static KAVSheetTable::Maker maker;
    return maker;
}

} // namespace

KAVSheetTable *KAVSheetTable::make(QObject *parent)
{
    Maker maker;
    {
        QMutexLocker locker(&makerLock());
        maker = makerSlot();
    }
    return maker ? maker(parent) : nullptr;
}

void KAVSheetTable::setMaker(Maker maker)
{
    QMutexLocker locker(&makerLock());
    makerSlot() = std::move(maker);
}
