/*
 * Supplies the play-mode parameter a program gets when its mode changes, and judges a parameter
 * typed for a mode. Both functions depend only on their arguments. A date-range parameter is a
 * pipe-separated text whose dates and times use the two formats below.
 */
#include "model/KAVPlayMode.h"

#include <QStringList>
#include <QTime>

namespace KAVPlayMode {

static const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
static const QString kTimeFormat = QStringLiteral("hh:mm:ss");

QString paraForMode(int mode, const QString &para, const QDate &today)
{
    switch (mode) {
    case Always:
        return QString();
    // A parameter that already splits into five parts is kept without further checks; anything
    // else is replaced by a default range that starts today.
    case DateRange:
        if (para.split(QLatin1Char('|')).size() == 5)
            return para;
        return today.toString(kDateFormat) + QLatin1Char('|') + today.addMonths(1).toString(kDateFormat)
               + QStringLiteral("|00:00:01|23:59:59|1111111");
    case Duration:
        return QString::number(kDefaultDuration);
    default:
        return para;
    }
}

Check checkPara(int mode, const QString &p)
{
    switch (mode) {
    case Duration: {
        // Text that is not a number reads as 0 and is clamped to 1. So "abc" and "0" both give "1"
        // with StoreAndAnnounce, "70000" gives "65535", and "30" is stored as it is.
        const int n = qBound(kMinDuration, p.toInt(), kMaxDuration);
        return {n != p.toInt() ? Check::StoreAndAnnounce : Check::Store, QString::number(n)};
    }
    case DateRange: {
        const QStringList parts = p.split(QLatin1Char('|'));
        if (parts.size() != 5)
            return {Check::Ignore, QString()};
        if (QDate::fromString(parts[1], kDateFormat) < QDate::fromString(parts[0], kDateFormat))
            return {Check::EndDateBeforeBegin, QString()};
        if (QTime::fromString(parts[2], kTimeFormat) > QTime::fromString(parts[3], kTimeFormat))
            return {Check::EndTimeBeforeBegin, QString()};
        return {Check::Store, p};
    }
    default:
        return {Check::Store, p};
    }
}

} // namespace KAVPlayMode
