// LEDManager: what the editor page's canvas asks of the editing state.
#include "app/LEDManager.h"

#include "model/KAVScreenHandles.h"

int LEDManager::screenHandle() const
{
    return m_curScreen ? int(KAVScreenHandles::handleOf(m_curScreen)) : 0;
}
