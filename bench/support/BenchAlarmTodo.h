#pragma once
// A to-do in the top folder made now, its alarm at its due time, for the
// benchmarks that plan alarms.

#include "model/Data_Note.h"
#include "platform/core/Clock.h"

#include <QString>

inline Data_Note benchAlarmTodo(const QString& title, double due)
{
    Data_Note n;
    n.setNoteType(1);
    n.setTitle(title);
    n.setFolderidx(0);
    n.setNodate(0);
    n.setAlarm(true);
    n.setExtraint1(0);
    n.setAlarmvalunit(1);
    n.setAlarmvalcount(0);
    n.setRegdate(Clock::now());
    n.setCreatedate(Clock::now());
    n.setDuedate(due);
    return n;
}
