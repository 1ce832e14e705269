#pragma once

#include <QString>

#include <functional>

class KAVInfo;

// The self-defined display type and level texts of a sensor item change how much room
// the item needs; a new value is kept only while the item's area can still hold it.
namespace KAVSensorLevels {

// fits sizes the item's area to its content and tells whether that worked (the area
// layout's fit). Each setter stores the value, asks fits, and puts the old value back
// when it says no. True when the new value was kept.
bool setType(KAVInfo *item, int type, int classIndex, const std::function<bool()> &fits);
bool setText(KAVInfo *item, const QString &text, int classIndex, const std::function<bool()> &fits);

} // namespace KAVSensorLevels
