#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

// The rules of timed automatic sending, free of timers, files and settings so that each
// can be checked alone.
namespace KAVAutoSend {

// Minutes a check may come late: the timer fires every five minutes.
constexpr int kCheckIntervalMinutes = 5;

// Hour and minute of a stored time: "hh:mm", or "hh" alone read as minute 0. False when
// the text holds no valid hour and minute.
bool readTime(const QString &text, int *hour, int *minute);
// What the auto-send popup may store: exactly "h:mm" or "hh:mm" within a day.
bool isValidTime(const QString &text);

// The day whose sending window holds now, or an invalid date when no window does. A
// window opens at the set time of a chosen weekday (days: "1|3|5", 1 = Monday) and closes
// at the later of the end of that hour and the set time plus the check interval; the
// window and the day it marks belong to the day on which it opens. A day already sent
// (lastSent) has no window.
QDate dueDay(const QDateTime &now, const QString &time, const QString &days, const QDate &lastSent);

// The day a last-sent file names: "yyyy-MM-dd", or the bare day number older versions
// wrote, read as that day of today's month. Invalid for anything else.
QDate readLastSent(const QByteArray &content, const QDate &today);
QByteArray lastSentText(const QDate &day);

} // namespace KAVAutoSend
