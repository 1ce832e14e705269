/*
 * Decides when timed automatic sending is due, from a stored "hh:mm" time, a "|"-joined list of
 * weekdays and the day last sent, and reads and writes the last-sent file's text. dueDay relies on
 * readTime for the time and checks today's window and yesterday's; readLastSent and lastSentText
 * read and write the date that dueDay compares against.
 */
#include "app/KAVAutoSend.h"

#include <QRegularExpression>
#include <QStringList>

namespace KAVAutoSend {

bool readTime(const QString &text, int *hour, int *minute)
{
    // "7" splits into one part and is read as 7:00; "7:5:0" gives three parts and is refused. An
    // empty text fails at toInt.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() > 2)
        return false;
    bool okHour = false;
    const int h = parts.at(0).trimmed().toInt(&okHour);
    bool okMinute = true;
    const int m = parts.size() == 2 ? parts.at(1).trimmed().toInt(&okMinute) : 0;
    if (!okHour || !okMinute || h < 0 || h > 23 || m < 0 || m > 59)
        return false;
    *hour = h;
    *minute = m;
    return true;
}

bool isValidTime(const QString &text)
{
    // Stricter than readTime: the minute needs two digits and a bare hour is refused.
    static const QRegularExpression form(QStringLiteral("^([01]?[0-9]|2[0-3]):[0-5][0-9]$"));
    return form.match(text).hasMatch();
}

QDate dueDay(const QDateTime &now, const QString &time, const QString &days, const QDate &lastSent)
{
    int hour = 0, minute = 0;
    if (!readTime(time, &hour, &minute))
        return QDate();
    // Entries that are not numbers are skipped, so "1||x|5" chooses 1 and 5.
    QList<int> chosen;
    for (const QString &d : days.split(QLatin1Char('|'))) {
        bool ok = false;
        const int v = d.trimmed().toInt(&ok);
        if (ok)
            chosen << v;
    }
    // A window opened late yesterday may still be open just after midnight.
    for (const QDate &day : {now.date(), now.date().addDays(-1)}) {
        const QDateTime start(day, QTime(hour, minute), now.timeSpec());
        const QDateTime endOfHour = QDateTime(day, QTime(hour, 0), now.timeSpec()).addSecs(3600);
        // For time "10:40" the window ends at 11:00; for "23:58" it ends at 00:03 the next day, so
        // at 00:01 only yesterday's window holds now.
        const QDateTime end = qMax(endOfHour, start.addSecs(kCheckIntervalMinutes * 60));
        if (now < start || now >= end)
            continue;
        // A window lasts at most an hour, so today's and yesterday's cannot both hold now, and the
        // first match decides.
        if (!chosen.contains(day.dayOfWeek()) || day == lastSent)
            return QDate();
        return day;
    }
    return QDate();
}

QDate readLastSent(const QByteArray &content, const QDate &today)
{
    const QString text = QString::fromUtf8(content).trimmed();
    const QDate full = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (full.isValid())
        return full;
    bool ok = false;
    const int day = text.toInt(&ok);
    if (!ok)
        return QDate();
    return QDate(today.year(), today.month(), day); // invalid when the month has no such day
}

QByteArray lastSentText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
}

} // namespace KAVAutoSend
