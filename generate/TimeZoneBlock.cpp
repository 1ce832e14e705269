/*
 * Writes the time-zone block: the gap between a zone's offset and the computer's UTC offset, as
 * minute, hour and sign bytes; appendForIndex looks the zone up and uses the present local offset.
 */
#include "generate/TimeZoneBlock.h"

#include "model/KAVClock.h"
#include "model/KAVResource.h"

#include <cstdlib>

namespace TimeZoneBlock {

void append(QByteArray &out, int zoneHours, int zoneMinutes, int localOffsetSeconds)
{
    const int sign = zoneHours < 0 ? -1 : 1;
    // The sign of the hours applies to the minutes too: -3 and 30 give -12600 seconds.
    const int zone = sign * (60 * std::abs(zoneHours) + zoneMinutes) * 60;
    const int d = zone - localOffsetSeconds;
    const int hours = d / 3600;
    // Division truncates toward zero, so d = -5400 gives hours -1 and minutes -30; only the
    // magnitudes are written, and the sign goes in the last byte.
    const int minutes = (d - 3600 * hours) / 60;
    const char head[] = {0x00, 0x09, 0x02, 0x00};
    out.append(head, 4);
    out.append(static_cast<char>(std::abs(minutes)));
    out.append(static_cast<char>(std::abs(hours)));
    out.append(4, '\0');
    out.append(static_cast<char>(d < 0 ? 1 : 0));
}

void appendForIndex(QByteArray &out, int index)
{
    if (index == 0) {
        out.append(2, '\0');
        return;
    }
    int hours = 0;
    int minutes = 0;
    KAVResource::instance()->timeZoneOffset(index, &hours, &minutes);
    append(out, hours, minutes, KAVClock::utcOffsetAt(KAVClock::now()));
}

} // namespace TimeZoneBlock
