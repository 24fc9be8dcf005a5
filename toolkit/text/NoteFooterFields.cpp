/*
 * Copies the values parsed from a footer onto an existing note, overwriting each field it handles
 * except the due date, which is replaced only when the footer has one.
 */
#include "toolkit/text/NoteFooterFields.h"

#include "model/Data_Note.h"

void applyNoteFooterFields(Data_Note& note, const Data_Note& f)
{
    if (f.duedate())
        note.setDuedate(f.duedate());
    // The limits are inclusive: font index 138 is kept and 139 becomes 0, while size 127 is kept
    // and 128 becomes 16.
    note.setFontidx(f.fontidx() > 138 ? 0 : f.fontidx());
    note.setFontsize(f.fontsize() > 127 ? 16 : f.fontsize());
    note.setBgidx(f.bgidx() > 17 ? 0 : f.bgidx());
    note.setNotetypeOnly(f.notetype());
    note.setPriority(f.priority());
    note.setChecked(f.checked());
    note.setRepeatmode(f.repeatmode());
    note.setRepeatunit(f.repeatunit());
    note.setRepeatcount(f.repeatcount());
    note.setNodate(f.nodate());
    note.setAlarm(f.alarm());
    note.setAlarmvalcount(f.alarmvalcount());
    note.setAlarmvalunit(f.alarmvalunit());
    for (int d = 0; d < 7; ++d)
        note.setRepeatdayofweek(d, f.repeatdayofweek(d));
    note.setStatus(f.status());
    note.setExtratext3(f.extratext3());
    note.setExtraint1(f.extraint1());
    note.setExtraint2(f.extraint2());
    note.setExtraint3(f.extraint3());
}
