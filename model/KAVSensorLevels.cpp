/*
 * Each setter writes the new self-defined value for classIndex and calls fits to size the area.
 * When fits returns false, it writes the previous value back, so a refused change leaves the
 * item's value as before.
 */
#include "model/KAVSensorLevels.h"

#include "model/KAVInfo.h"

namespace KAVSensorLevels {

bool setType(KAVInfo *item, int type, int classIndex, const std::function<bool()> &fits)
{
    const int old = item->selfDefinedType(classIndex);
    item->setSelfDefinedType(type, classIndex);
    if (fits())
        return true;
    item->setSelfDefinedType(old, classIndex);
    return false;
}

bool setText(KAVInfo *item, const QString &text, int classIndex, const std::function<bool()> &fits)
{
    const QString old = item->selfDefinedPara(classIndex);
    item->setSelfDefinedPara(text, classIndex);
    if (fits())
        return true;
    item->setSelfDefinedPara(old, classIndex);
    return false;
}

} // namespace KAVSensorLevels
