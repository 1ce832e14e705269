#pragma once

#include "model/KAVClock.h"

#include <QDate>
#include <QString>

// How a program is played and the parameter each play mode keeps: 0 always, 1 a date
// range with daily hours and weekdays ("begin|end|from|to|flags"), 2 a duration in
// seconds.
namespace KAVPlayMode {

enum Mode { Always = 0, DateRange = 1, Duration = 2 };

constexpr int kMinDuration = 1;
constexpr int kMaxDuration = 65535;
constexpr int kDefaultDuration = 60;

// The parameter after switching to a mode: none for 0, a month from today all day on
// every weekday for 1 (a parameter of five parts is kept), 60 seconds for 2; other modes
// keep the parameter.
QString paraForMode(int mode, const QString &para, const QDate &today = KAVClock::now().date());

struct Check
{
    enum Outcome {
        Store,              // store para
        StoreAndAnnounce,   // store para, which differs from what was typed
        Ignore,             // not a parameter of the mode: nothing changes
        EndDateBeforeBegin, // refused: the old parameter stays
        EndTimeBeforeBegin, // refused: the old parameter stays
    };
    Outcome outcome;
    QString para;
};

// What becomes of a parameter typed for a program of the mode. A duration is clamped to
// 1..65535; a date range needs five parts and must not end before it begins, by date or
// by daily time (equal is fine).
Check checkPara(int mode, const QString &para);

} // namespace KAVPlayMode
