// The clock kinds of the area content dispatch: dial ("2"), date and time ("3"), timer
// ("5"), lunar calendar ("8") and sensor ("11"). Their data come from the clock-area writer;
// until it is part of the build an area of these kinds carries no data.
#include "generate/GenerateData.h"

void GenerateData::renderClockArea(int areaType, int dataOffset, KAVInfo *item,
                                   const QString &background, int width, int height, int border,
                                   QByteArray &out, int quarterTurns)
{
    Q_UNUSED(areaType)
    Q_UNUSED(dataOffset)
    Q_UNUSED(item)
    Q_UNUSED(background)
    Q_UNUSED(width)
    Q_UNUSED(height)
    Q_UNUSED(border)
    Q_UNUSED(quarterTurns)
    out.clear();
}
