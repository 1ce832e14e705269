#pragma once

#include <QByteArray>

// The block that opens the data of date and dial areas: how far the area's time zone lies
// from the computer's local time, which the controller's clock keeps.
namespace TimeZoneBlock {

// 00 09 02 00 |minutes| |hours| 00 00 00 00 sign, for a zone (hours carry the sign,
// minutes none) and the computer's offset from UTC in seconds.
void append(QByteArray &out, int zoneHours, int zoneMinutes, int localOffsetSeconds);

// Position 0 of the time-zone list (the computer's own time) gives 00 00; any other
// position the block of its table entry against the computer's offset at the present moment
// (both read from the program's clock).
void appendForIndex(QByteArray &out, int index);

} // namespace TimeZoneBlock
