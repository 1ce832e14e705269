/*
 * Turns a Gregorian date into lunar month and day names by counting days from the lunar new year
 * held in the packed year table. lunarDate finds the day's number within its lunar year, using the
 * previous year's entry when the date falls before this year's new year. It then walks the month
 * lengths and steps month numbers back after a leap month. dayOfYear supplies every day count, and
 * the name lists are indexed from 1.
 */
#include "render/KAVLunar.h"

#include <QDate>

namespace {

const quint32 kYears[lunarYearTableSize] = {
#include "render/KAVLunarTable.inc"
};

// Days before the first of each month: row 0 for common years, row 1 for leap years.
const int kBefore[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int monthOf(quint32 entry)
{
    return int((entry >> 5) & 0x3);
}

int dayOf(quint32 entry)
{
    return int(entry & 0x1f);
}

} // namespace

int dayOfYear(int year, int month, int day)
{
    // Months outside the year are held at its ends: the table is never read out of range.
    const int m = qBound(1, month, 12);
    return kBefore[isLeapYear(year) ? 1 : 0][m - 1] + day - 1;
}

QStringList lunarDate(int year, int month, int day)
{
    // 1901 is excluded because a date before its lunar new year would need the entry before the
    // table's first.
    if (year < 1902 || year > 2099 || !QDate::isValid(year, month, day))
        return {};
    quint32 e = kYears[year - 1901];
    // n counts from 1 at the lunar new year: with new year on 10 February (day 40), 12 February
    // (day 42) gives n = 42 - 40 + 1 = 3.
    int n = dayOfYear(year, month, day) - dayOfYear(year, monthOf(e), dayOf(e)) + 1;
    // A date before the new year, such as 5 January, gives 4 - 40 + 1 = -35. It is then counted
    // within the lunar year that began in the previous Gregorian year.
    if (n < 1) {
        e = kYears[year - 1902];
        const int lastYearDays = isLeapYear(year - 1) ? 366 : 365;
        n = lastYearDays - dayOfYear(year - 1, monthOf(e), dayOf(e))
            + dayOfYear(year, month, day) + 1;
    }
    int m = 1;
    while (m <= 13) {
        const int length = (e >> (6 + m)) & 1 ? 30 : 29;
        if (n <= length)
            break;
        n -= length;
        ++m;
    }
    const int leap = int((e >> 20) & 0xf);
    // Once the walk has passed the leap month, indices run one ahead. With leap 4, index 5 (the
    // leap month) and every later index step back one, so the leap month repeats month 4's name.
    if (leap != 0 && leap < m)
        --m;
    // A day beyond the thirteen months the walk covers ends with m or n out of range and gets no
    // names.
    if (m < 1 || m > 12 || n < 1 || n > 30)
        return {};
    return {lunarMonthNames().at(m), lunarDayNames().at(n)};
}

const QStringList &lunarMonthNames()
{
    static const QStringList names{
        QStringLiteral("*"),    QStringLiteral("正月"), QStringLiteral("二月"), QStringLiteral("三月"),
        QStringLiteral("四月"), QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"),
        QStringLiteral("八月"), QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("冬月"),
        QStringLiteral("腊月")};
    return names;
}

const QStringList &lunarDayNames()
{
    static const QStringList names{
        QStringLiteral("*"),    QStringLiteral("初一"), QStringLiteral("初二"), QStringLiteral("初三"),
        QStringLiteral("初四"), QStringLiteral("初五"), QStringLiteral("初六"), QStringLiteral("初七"),
        QStringLiteral("初八"), QStringLiteral("初九"), QStringLiteral("初十"), QStringLiteral("十一"),
        QStringLiteral("十二"), QStringLiteral("十三"), QStringLiteral("十四"), QStringLiteral("十五"),
        QStringLiteral("十六"), QStringLiteral("十七"), QStringLiteral("十八"), QStringLiteral("十九"),
        QStringLiteral("二十"), QStringLiteral("廿一"), QStringLiteral("廿二"), QStringLiteral("廿三"),
        QStringLiteral("廿四"), QStringLiteral("廿五"), QStringLiteral("廿六"), QStringLiteral("廿七"),
        QStringLiteral("廿八"), QStringLiteral("廿九"), QStringLiteral("三十")};
    return names;
}

const quint32 *lunarYearTable()
{
    return kYears;
}
