/*
 * Keeps the registered reader maker in a function-local slot; make() calls a copy of it, or
 * answers null while none is set.
 */
#include "model/KAVVideoSource.h"

#include "model/KAVMakerSlot.h"

#include <utility>

namespace {

KAVMakerSlot<KAVVideoSource::Maker> &makerSlot()
{
    static KAVMakerSlot<KAVVideoSource::Maker> slot;
    return slot;
}

} // namespace

KAVVideoSource *KAVVideoSource::make()
{
    const Maker maker = makerSlot().get();
    return maker ? maker() : nullptr;
}

void KAVVideoSource::setMaker(Maker maker)
{
    makerSlot().set(std::move(maker));
}
