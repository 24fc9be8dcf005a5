#pragma once
// Between the note model object and the footer record. Header-only on
// purpose: the text library does not link the note store (the store links the
// toolkit), so only callers that have the store (the sync engines) compile
// these functions.

#include "store/Data_Note.h"
#include "toolkit/text/NoteInfo.h"

// The footer facts of a note (the body and the attachment columns travel beside it).
inline NoteInfo noteInfoFromDataNote(const Data_Note& note)
{
    NoteInfo n;
    n.createdate = note.createdate();
    n.duedate = note.duedate();
    n.fontidx = note.fontidx();
    n.fontsize = note.fontsize();
    n.bgidx = note.bgidx();
    n.tags = note.tags();
    n.checked = note.checked();
    n.notetype = note.notetype();
    n.priority = note.priority();
    n.status = note.status();
    n.nodate = note.nodate();
    n.html = note.html();
    n.repeatmode = note.repeatmode();
    for (int d = 0; d < 7; ++d)
        n.repeatdayofweek[d] = note.repeatdayofweek(d);
    n.repeatunit = note.repeatunit();
    n.repeatcount = note.repeatcount();
    n.alarm = note.alarm();
    n.alarmvalunit = note.alarmvalunit();
    n.alarmvalcount = note.alarmvalcount();
    n.extraint1 = note.extraint1();
    n.extraint2 = note.extraint2();
    n.extraint3 = note.extraint3();
    n.extratext3 = note.extratext3();
    return n;
}

// A new Data_Note holding the parsed footer facts; the other fields keep the
// model's defaults. The kind is set by name, so none of setNoteType's kind
// defaults (today's date, default sounds) replace what the footer said.
inline Data_Note dataNoteFromNoteInfo(const NoteInfo& n)
{
    Data_Note note;
    note.setValueForName(QStringLiteral("notetype"), QString::number(n.notetype));
    note.setCreatedate(n.createdate);
    note.setDuedate(n.duedate);
    note.setFontidx(n.fontidx);
    note.setFontsize(n.fontsize);
    note.setBgidx(n.bgidx);
    note.setTags(n.tags);
    note.setChecked(n.checked);
    note.setPriority(n.priority);
    note.setStatus(n.status);
    note.setNodate(n.nodate);
    note.setHtml(n.html);
    note.setRepeatmode(n.repeatmode);
    for (int d = 0; d < 7; ++d)
        note.setRepeatdayofweek(d, n.repeatdayofweek[d]);
    note.setRepeatunit(n.repeatunit);
    note.setRepeatcount(n.repeatcount);
    note.setAlarm(n.alarm);
    note.setAlarmvalunit(n.alarmvalunit);
    note.setAlarmvalcount(n.alarmvalcount);
    note.setExtraint1(n.extraint1);
    note.setExtraint2(n.extraint2);
    note.setExtraint3(n.extraint3);
    note.setExtratext3(n.extratext3);
    return note;
}
