#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The Chinese lunar calendar of the lunar-calendar areas: Gregorian dates of 1902 to 2099
// turned into the names of their lunar month and day.

// Days from 1 January of year to the date (1 January is 0), Gregorian leap years.
int dayOfYear(int year, int month, int day);

// [month name, day name] of the lunar date of that Gregorian date; empty outside 1902..2099
// and for a month or day that is not a date of the year.
QStringList lunarDate(int year, int month, int day);

// Month names: "*" then the twelve months; a leap month takes the name of the month before.
const QStringList &lunarMonthNames();
// Day names: "*" then the thirty days.
const QStringList &lunarDayNames();

// The packed year table: entry k for the lunar year beginning in 1901 + k, 200 entries with
// a final 0 (bits 0-4 day and 5-6 month of the new year, bit 6 + i a 30-day month i, bits
// 20-23 the month a leap month follows).
const quint32 *lunarYearTable();
constexpr int lunarYearTableSize = 200;
