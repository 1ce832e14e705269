#pragma once

#include <QStringList>

#include "model/KAVAreaLayout.h"
#include "model/KAVInfo.h"

namespace testsupport {

// A layout engine whose answers a test can work out by hand: 8 pixels per character of
// the longest line a clock-like item shows, 16 per line. Dates show their parts (static
// text, date format, "Mon", time format) on one line or one per line; timers their text
// and "00" per shown unit; a thermo-hygrometer one line, an eight-in-one sensor eight;
// dials a square of twice their date font size (at least 32). Other items need the room
// they have.
inline KAVAreaLayout::Layout textMeasure(KAVInfo *item, int width, int height, int)
{
    QStringList lines;
    switch (item->type()) {
    case KAVInfo::Date: {
        QStringList parts;
        if (!item->content().isEmpty())
            parts << item->content();
        if (item->showDate())
            parts << item->formatDate();
        if (item->showWeek())
            parts << QStringLiteral("Mon");
        if (item->showTime())
            parts << item->formatTime();
        lines = item->dateMultiLine() ? parts : QStringList{parts.join(QLatin1Char(' '))};
        break;
    }
    case KAVInfo::Timer: {
        const QString counter = QStringLiteral("00").repeated(item->timerShowUnit().count(QLatin1Char('1')));
        lines = item->timerMultiLine() ? QStringList{item->content(), counter}
                                       : QStringList{item->content() + counter};
        break;
    }
    case KAVInfo::Sensor:
        for (int i = item->sensorType() == 4 ? 8 : 1; i > 0; --i)
            lines << QStringLiteral("00.0C");
        break;
    case KAVInfo::Dial: {
        const int side = qMax(32, 2 * item->dialDateFontSize());
        return {QSize(side, side), QSize(side, side)};
    }
    default:
        return {QSize(width, height), QSize(width, height)};
    }
    int longest = 0;
    for (const QString &l : lines)
        longest = qMax(longest, l.size());
    const QSize size(8 * longest, 16 * lines.size());
    return {size, size};
}

} // namespace testsupport
