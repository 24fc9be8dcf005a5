#pragma once
// The fields of a note that its alarm reads. Callers copy them from their
// note (or the store's alarm lists) and hand them to the alarm planning.

#include <QString>

struct AlarmNote {
    int idx = -1;
    int notetype = 0;             // 1 to-do, 3 anniversary; 0 note and 4 diary get no alarm
    int nodate = 0;               // 1: no due date
    bool alarm = false;
    int checked = 0;              // 1: done
    double duedate = 0;           // seconds since 1970
    int extraint1 = 0;            // all day
    int extraint3 = 0;            // alarm sound choice
    int alarmvalunit = 0;         // timed: 1 at due, 2 minutes, 3 hours, 4 days before; all-day: days before
    int alarmvalcount = 0;        // timed: units - 1; all-day: minute of the day
    int alarmeveryday = 0;        // repeat daily while overdue
    int repeatmode = 0;           // 0 none, 1 every repeatcount units, 2 flagged weekdays
    int repeatunit = 0;           // 0 day, 1 week, 2 month, 3 year
    int repeatcount = 0;          // below 1 counts as 1
    bool repeatdayofweek[7] = {}; // 0 Monday .. 6 Sunday
    QString title;
};
