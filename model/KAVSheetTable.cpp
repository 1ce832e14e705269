/*
 * Keeps the registered table maker in a function-local slot; make() calls a copy of it with the
 * parent, or answers null while none is set.
 */
#include "model/KAVSheetTable.h"

#include "model/KAVMakerSlot.h"

#include <utility>

namespace {

KAVMakerSlot<KAVSheetTable::Maker> &makerSlot()
{
    static KAVMakerSlot<KAVSheetTable::Maker> slot;
    return slot;
}

} // namespace

KAVSheetTable *KAVSheetTable::make(QObject *parent)
{
    const Maker maker = makerSlot().get();
    return maker ? maker(parent) : nullptr;
}

void KAVSheetTable::setMaker(Maker maker)
{
    makerSlot().set(std::move(maker));
}
