/*
 * Lists the content text of each item in the current area, in item order, or nothing without an
 * area.
 */
#include "app/LEDManager.h"
#include "model/KAVInfo.h"
#include "model/KAVRect.h"

// Returns an empty list when no area is current.
QStringList LEDManager::rectInfoContents() const
{
    QStringList contents;
    if (!m_curRect)
        return contents;
    for (const KAVInfo *item : qAsConst(m_curRect->infos))
        contents << item->content();
    return contents;
}
