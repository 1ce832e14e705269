// The clock kinds of the area content dispatch: dial ("2"), date and time ("3"), timer
// ("5"), lunar calendar ("8") and sensor ("11"), written by the clock-area writer.
#include "generate/GenerateData.h"

#include "generate/ClockAreaWriter.h"

void GenerateData::renderClockArea(int areaType, int dataOffset, KAVInfo *item,
                                   const QString &background, int width, int height, int border,
                                   QByteArray &out, int quarterTurns)
{
    Q_UNUSED(areaType) // the writer takes the kind from the item
    out.resize(0); // a reserved room stays
    if (!m_contentDrawer)
        return;
    ClockAreaWriter writer(m_contentDrawer, m_colorCount, m_grayLevel);
    writer.firstVariable = m_clockFirstVariable;
    writer.render(dataOffset, item, width, height, border, background, quarterTurns, out);
    m_contentCut = m_contentCut || writer.cut;
}
