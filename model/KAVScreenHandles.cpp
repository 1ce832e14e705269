/*
 * Gives each live screen a handle counting up from 1 (0 for null) and keeps the pairing in two
 * hashes, one for each direction; the counter only grows, and a screen's destroyed signal removes
 * both of its entries.
 */
#include "model/KAVScreenHandles.h"

#include <QHash>
#include <QObject>

#include "model/KAVScreen.h"

namespace {
struct Registry
{
    QHash<const KAVScreen *, int> handles;
    QHash<int, KAVScreen *> screens;
    int next = 1;
};
Registry &registry()
{
    static Registry r; // GUI thread only
    return r;
}
} // namespace

int KAVScreenHandles::handleOf(KAVScreen *screen)
{
    if (!screen)
        return 0;
    Registry &r = registry();
    auto it = r.handles.constFind(screen);
    if (it != r.handles.constEnd())
        return it.value();
    const int h = r.next++;
    r.handles.insert(screen, h);
    r.screens.insert(h, screen);
    QObject::connect(screen, &QObject::destroyed, [screen, h] {
        registry().handles.remove(screen);
        registry().screens.remove(h);
    });
    return h;
}

KAVScreen *KAVScreenHandles::screenOf(int handle)
{
    return registry().screens.value(handle, nullptr);
}
