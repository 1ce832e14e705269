#!/usr/bin/python3
"""Independent peer of the lunar calendar, built on the Debian package python3-lunardate.

    lunar_table.py table   the year table packed as the program packs it: one hexadecimal
                           entry a line for the lunar years that begin in 1901 to 2099, then 0
    lunar_table.py days    one line per Gregorian day from 1902-01-01 to 2099-12-31:
                           "yyyy-mm-dd <month name> <day name>", a leap month named after
                           the month it follows

Packing: bits 0-4 Gregorian day and bits 5-6 Gregorian month of the lunar new year; bit 6 + i
set when the i-th month of the year (a leap month counted in its place) has 30 days; bits
20-23 the month the leap month follows, 0 without one.
"""
import datetime
import sys

from lunardate import LunarDate

MONTHS = ["*", "正月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月",
          "冬月", "腊月"]
TENS = ["初", "十", "廿", "三"]
DIGITS = ["", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"]


def day_name(day):
    if day == 10:
        return "初十"
    if day == 20:
        return "二十"
    if day == 30:
        return "三十"
    return TENS[day // 10] + DIGITS[day % 10]


def months_from(first, last):
    """(first Gregorian day, lunar year, month, leap) of every month starting in [first, last]."""
    result = []
    d = first
    one = datetime.timedelta(days=1)
    while d <= last:
        lunar = LunarDate.fromSolarDate(d.year, d.month, d.day)
        if lunar.day == 1:
            result.append((d, lunar.year, lunar.month, lunar.isLeapMonth))
            d += datetime.timedelta(days=29)
        else:
            d += one
    return result


def table():
    months = months_from(datetime.date(1901, 1, 1), datetime.date(2100, 3, 1))
    rows = []
    starts = [i for i, m in enumerate(months) if m[2] == 1 and not m[3]]
    for k, i in enumerate(starts[:-1]):
        first = months[i][0]
        if not 1901 <= first.year <= 2099:
            continue
        entry = first.day | (first.month << 5)
        leap = 0
        for j, m in enumerate(months[i:starts[k + 1]]):
            length = (months[i + j + 1][0] - m[0]).days
            if length == 30:
                entry |= 1 << (7 + j)
            if m[3]:
                leap = m[2]
        rows.append(entry | (leap << 20))
    return rows + [0]


def days():
    out = []
    d = datetime.date(1902, 1, 1)
    last = datetime.date(2099, 12, 31)
    one = datetime.timedelta(days=1)
    while d <= last:
        lunar = LunarDate.fromSolarDate(d.year, d.month, d.day)
        out.append("%s %s %s" % (d.isoformat(), MONTHS[lunar.month], day_name(lunar.day)))
        d += one
    return out


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "table"
    if mode == "table":
        sys.stdout.write("".join("0x%08X\n" % v for v in table()))
    elif mode == "days":
        sys.stdout.write("\n".join(days()) + "\n")
    else:
        sys.exit("unknown mode")


if __name__ == "__main__":
    main()
