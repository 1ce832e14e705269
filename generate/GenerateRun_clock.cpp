#include "generate/GenerateRun.h"

#include "generate/ClockAreaWriter.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "render/LEDImageDrawer.h"

int GenerateRun::clockFirstVariable(KAVRect *rect, int programIndex) const
{
    // The sensor data find their function block by program and raw slot, empty slots counted.
    int slot = -1;
    int selected = 0;
    for (KAVProgram *p : m_screen->programs) {
        if (!p || !p->Selected)
            continue;
        if (selected++ != programIndex)
            continue;
        for (int s = 0; s < p->maxRectCount(); ++s)
            if (p->rect(s) == rect)
                slot = s;
        break;
    }
    return ClockAreaWriter::firstVariableOf(m_functionBlocks, programIndex, slot);
}
