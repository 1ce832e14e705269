#include "generate/GenerateRun.h"

#include "generate/ClockAreaWriter.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "render/LEDImageDrawer.h"

void GenerateRun::clockData(KAVRect *rect, KAVInfo *info, int mode, int programIndex,
                            QByteArray &data)
{
    if (!rect || !info || !ClockAreaWriter::isClockType(info->type()))
        return;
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
    ClockAreaWriter writer(m_drawer.get(), m_screen->colorCount(), m_screen->grayLevel());
    writer.firstVariable = ClockAreaWriter::firstVariableOf(m_functionBlocks, programIndex, slot);
    const bool lace = rect->lacePara.section(QLatin1Char('-'), 0, 0) == QLatin1String("lace");
    const int border = lace ? GenerateData::laceHeight(rect->lacePara) : 0;
    // The item record (14 bytes) comes first, then these bytes.
    writer.render(int(m_out.size()) + 14, info, rect->geometry.width(), rect->geometry.height(),
                  border, rect->bkPara, mode, data);
    if (writer.cut)
        cut = true;
}
