#pragma once
// Copies the repeat-related fields between a note class and RepeatNote, so
// that the store's Data_Note (which this library cannot see) and any other
// note type with the same field accessors can use the repeat operations:
//
//     RepeatNote r = repeatNoteOf(note);
//     gFunction->resetDuedateForRepeat(r);
//     applyRepeatNote(r, note);
//
// Note needs: notetype(), duedate() / setDuedate(std::optional<double>),
// repeatmode(), repeatunit(), repeatcount(), repeatdayofweek(int),
// extraint1(), extraint2(), extratext3(), alarm(), alarmvalunit(),
// alarmvalcount(), alarmeveryday() and the setters of the repeat and alarm fields.

#include "toolkit/dates/RepeatNote.h"

template <class Note>
RepeatNote repeatNoteOf(const Note& note)
{
    RepeatNote r;
    r.notetype = note.notetype();
    r.duedate = note.duedate();
    r.repeatmode = note.repeatmode();
    r.repeatunit = note.repeatunit();
    r.repeatcount = note.repeatcount();
    for (int day = 0; day < 7; ++day)
        r.repeatdayofweek[day] = note.repeatdayofweek(day);
    r.extraint1 = note.extraint1();
    r.extraint2 = note.extraint2();
    r.extratext3 = note.extratext3();
    r.alarm = note.alarm();
    r.alarmvalunit = note.alarmvalunit();
    r.alarmvalcount = note.alarmvalcount();
    r.alarmeveryday = note.alarmeveryday();
    return r;
}

// Writes back what the operations may change: the due date and the repeat and
// alarm fields (kind, all-day and lunar flags and the lunar text are never changed).
template <class Note>
void applyRepeatNote(const RepeatNote& r, Note& note)
{
    note.setDuedate(r.duedate);
    note.setRepeatmode(r.repeatmode);
    note.setRepeatunit(r.repeatunit);
    note.setRepeatcount(r.repeatcount);
    for (int day = 0; day < 7; ++day)
        note.setRepeatdayofweek(day, r.repeatdayofweek[day]);
    note.setAlarm(r.alarm);
    note.setAlarmvalunit(r.alarmvalunit);
    note.setAlarmvalcount(r.alarmvalcount);
    note.setAlarmeveryday(r.alarmeveryday);
}
