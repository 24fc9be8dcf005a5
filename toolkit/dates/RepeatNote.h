#pragma once
// The fields of a note that repeat stepping and the repeat and alarm texts
// read and write. Callers copy them from their note, call the operation, and
// copy back what it changed (duedate; the alarm fields after getAlarmInfo,
// the repeat and alarm fields after clearRepeat / clearAlarm).

#include <QString>
#include <optional>

struct RepeatNote {
    int notetype = 0;                  // 1 to-do, 3 anniversary; any kind but 3 steps as a to-do
    std::optional<double> duedate;     // seconds since 1970; none = no date
    int repeatmode = 0;                // 0 none, 1 every repeatcount units, 2 on flagged weekdays
    int repeatunit = 0;                // 0 day, 1 week, 2 month, 3 year
    int repeatcount = 0;               // below 1 counts as 1
    bool repeatdayofweek[7] = {};      // 0 Monday .. 6 Sunday
    int extraint1 = 0;                 // to-do: all day
    int extraint2 = 0;                 // anniversary: lunar
    QString extratext3;                // lunar anniversary: "(음) 2013년 08월 15일" / "(윤) ..."
    bool alarm = false;
    int alarmvalunit = 0;
    int alarmvalcount = 0;
    int alarmeveryday = 0;
};
