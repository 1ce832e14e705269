#!/usr/bin/python3
"""Computes the lunar year table of the program (render/KAVLunarTable.inc).

    /usr/bin/python3 tools/gen_lunar_table.py [--stdout]

One 32-bit entry per lunar year that begins in the Gregorian years 1901 to 2099, then a 0:
bits 0-4 the Gregorian day and bits 5-6 the Gregorian month of the lunar new year, bit 6 + i
set when the i-th month of the year (a leap month counted in its place) has 30 days, bits
20-23 the month the leap month follows (0 without one).

The months follow the rules of the modern Chinese calendar, computed with python3-ephem:
the day of the new moon is day 1 of a month; the month holding the winter solstice is
month 11; when 13 months lie between two such months, the first of them without a
principal solar term (a sun longitude that is a multiple of 30 degrees) is the leap month
and is named after the month before it. Days are counted at 120 degrees east (UTC+8) from
1929 on and at Beijing mean time (116 degrees 25 minutes east) before.

A few rows are pinned (PINNED below, with the reason beside each). Running the script again
gives the same file.
"""
import datetime
import math
import os
import sys

import ephem

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
OUTPUT = os.path.join(REPO, "render", "KAVLunarTable.inc")

FIRST_YEAR = 1901
LAST_YEAR = 2099

PINNED = {
    # The calendar as published starts the fourth month on 24 April; the rules at Beijing
    # mean time give 23 April (a new moon at 23:52).
    1906: 0x004AAB39,
    # New moons 11 s and 43 s before midnight at UTC+8: the conventions of an ephemeris
    # decide the day, so the published rows are kept.
    2057: 0x0002AB44,
    2097: 0x0005A2CC,
}


def zone_days(d):
    """The offset of the calendar's local time from UTC at that moment, in days."""
    if ephem.Date(d).datetime().year >= 1929:
        return 8.0 / 24.0
    return (116.0 + 25.0 / 60.0) / 15.0 / 24.0


def local_day(d):
    """The local calendar day of an ephem moment."""
    when = ephem.Date(float(d) + zone_days(d)).datetime()
    return when.date()


def sun_longitude(d):
    sun = ephem.Sun(ephem.Date(d))
    eq = ephem.Equatorial(sun.g_ra, sun.g_dec, epoch=ephem.Date(d))
    return math.degrees(float(ephem.Ecliptic(eq, epoch=ephem.Date(d)).lon)) % 360.0


def principal_terms(start, end):
    """Local days of the moments in [start, end] whose sun longitude is a multiple of 30."""
    days = []
    step = 1.0
    t = float(start)
    lon = sun_longitude(t)
    while t < float(end):
        t2 = t + step
        lon2 = sun_longitude(t2)
        if math.floor(lon2 / 30.0) != math.floor(lon / 30.0):
            target = (math.floor(lon2 / 30.0) * 30.0) % 360.0
            lo, hi = t, t2
            for _ in range(50):
                mid = (lo + hi) / 2.0
                delta = (sun_longitude(mid) - target + 180.0) % 360.0 - 180.0
                if delta < 0:
                    lo = mid
                else:
                    hi = mid
            days.append(local_day(hi))
        t, lon = t2, lon2
    return days


def new_moons(start, end):
    moons = []
    d = ephem.next_new_moon(start)
    while float(d) < float(end):
        moons.append(local_day(d))
        d = ephem.next_new_moon(ephem.Date(float(d) + 1.0))
    return moons


def months():
    """(first day, number, leap) of every lunar month from late 1899 to early 2101."""
    start = ephem.Date("1898/10/1")
    end = ephem.Date("2102/3/1")
    moons = new_moons(start, end)
    terms = set(principal_terms(start, end))
    solstices = []
    for year in range(1898, 2102):
        solstices.append(local_day(ephem.next_winter_solstice(ephem.Date("%d/12/1" % year))))

    def month_eleven(solstice):
        return max(i for i, m in enumerate(moons) if m <= solstice)

    labelled = {}
    for a, b in zip(solstices, solstices[1:]):
        first, last = month_eleven(a), month_eleven(b)
        leap_year = last - first == 13
        number = 11
        leap_found = False
        for i in range(first, last):
            if i == first:
                labelled[i] = (11, False)
                continue
            start_day, next_day = moons[i], moons[i + 1]
            has_term = any(start_day <= t < next_day for t in terms_in(terms, start_day, next_day))
            if leap_year and not leap_found and not has_term:
                leap_found = True
                labelled[i] = (number, True)
                continue
            number = number % 12 + 1
            labelled[i] = (number, False)
    result = []
    for i in sorted(labelled):
        if i + 1 < len(moons):
            result.append((moons[i], moons[i + 1], labelled[i][0], labelled[i][1]))
    return result


def terms_in(terms, a, b):
    return [t for t in terms if a <= t < b]


def table():
    all_months = months()
    starts = [i for i, m in enumerate(all_months) if m[2] == 1 and not m[3]]
    rows = {}
    for k, i in enumerate(starts[:-1]):
        first = all_months[i][0]
        if first.year < FIRST_YEAR or first.year > LAST_YEAR:
            continue
        entry = first.day | (first.month << 5)
        leap = 0
        for j, m in enumerate(all_months[i:starts[k + 1]]):
            if (m[1] - m[0]).days == 30:
                entry |= 1 << (7 + j)
            if m[3]:
                leap = m[2]
        entry |= leap << 20
        rows[first.year] = entry
    rows.update(PINNED)
    return [rows[y] for y in range(FIRST_YEAR, LAST_YEAR + 1)] + [0]


def render(rows):
    lines = [
        "// Made by tools/gen_lunar_table.py; run it again instead of editing this file.",
        "// Entry k: the lunar year that begins in the Gregorian year 1901 + k; 0 ends the table.",
    ]
    for k in range(0, len(rows), 6):
        chunk = rows[k:k + 6]
        lines.append("    " + ", ".join("0x%08X" % v for v in chunk) + ",")
    return "\n".join(lines) + "\n"


def main():
    text = render(table())
    if "--stdout" in sys.argv[1:]:
        sys.stdout.write(text)
        return
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
