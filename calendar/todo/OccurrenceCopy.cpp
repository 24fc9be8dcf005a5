/*
 * Builds the notes and the sync row needed when a repeating note rolls forward, and moves the
 * repeat rule and alarm between notes. The functions work on the objects passed in and store
 * nothing. Order matters to the caller: syncRowForCopy needs a copy that already has its idx, and
 * handOverRule must read a note before clearRuleAndAlarm empties it.
 */
#include "calendar/todo/OccurrenceCopy.h"

#include "store/SyncBits.h"

namespace OccurrenceCopy {

// The idx and the repeat fields are not taken over, though the alarm is. The copy gets a repeat
// rule only through handOverRule.
Data_Note copyNoteFromNoteForRepeat(const Data_Note& source)
{
    Data_Note c;
    c.setFolderidx(source.folderidx());
    c.setRegdate(source.regdate());
    c.setFontidx(source.fontidx());
    c.setFontsize(source.fontsize());
    c.setBgidx(source.bgidx());
    c.setTitle(source.title());
    c.setSummary(source.summary());
    c.setCreatedate(source.createdate());
    c.setSettitle(source.settitle());
    c.setChecked(source.checked());
    // The kind alone, without the defaults setNoteType would bring.
    c.setValueForName(QStringLiteral("notetype"), QString::number(source.notetype()));
    c.setPriority(source.priority());
    c.setDuedate(source.duedate());
    c.setNodate(source.nodate());
    c.setEditlock(source.editlock());
    c.setHtml(source.html());
    c.setTags(source.tags());
    c.setExtraint1(source.extraint1());
    c.setExtraint2(source.extraint2());
    c.setExtraint3(source.extraint3());
    c.setExtratext3(source.extratext3());
    c.setAlarm(source.alarm());
    c.setAlarmvalcount(source.alarmvalcount());
    c.setAlarmvalunit(source.alarmvalunit());
    c.setAlarmeveryday(source.alarmeveryday());
    return c;
}

Data_Note occurrence(const Data_Note& source, double t)
{
    Data_Note c = copyNoteFromNoteForRepeat(source);
    c.setDuedate(t);
    c.setRegdate(t);
    // A note of type 3 keeps the checked value of its source; other types start unchecked. The
    // creation date stays that of the source in either case.
    if (source.notetype() != 3)
        c.setChecked(0);
    return c;
}

Data_SyncNote syncRowForCopy(const Data_Note& storedCopy, const Data_SyncUser& user,
                             const std::optional<Data_SyncNote>& sourceRow)
{
    Data_SyncNote row;
    // RollCopy needs a source that the server already knows by an id. Without a source row, or
    // with an empty servnoteid, the copy is marked as Created.
    const bool onServer = sourceRow && !sourceRow->servnoteid().isEmpty();
    row.setBeLUpdated(onServer ? SyncBits::RollCopy : SyncBits::Created);
    row.setTitle(storedCopy.title());
    row.setLocalnoteid(storedCopy.idx());
    // A copy without a creation date gets 0.0 as its local update time.
    row.setLocalupdate(storedCopy.createdate().value_or(0.0));
    row.setLocalparentfid(storedCopy.folderidx());
    row.setBeSUpdated(0);
    row.setUseridx(user.useridx());
    return row;
}

void handOverRule(const Data_Note& from, Data_Note& to)
{
    to.setRepeatmode(from.repeatmode());
    for (int day = 0; day < 7; ++day)
        to.setRepeatdayofweek(day, from.repeatdayofweek(day));
    to.setRepeatunit(from.repeatunit());
    to.setRepeatcount(from.repeatcount());
    to.setAlarm(from.alarm());
    to.setAlarmvalcount(from.alarmvalcount());
    to.setAlarmvalunit(from.alarmvalunit());
    to.setAlarmeveryday(from.alarmeveryday());
}

void clearRuleAndAlarm(Data_Note& note)
{
    note.setRepeatmode(0);
    for (int day = 0; day < 7; ++day)
        note.setRepeatdayofweek(day, false);
    note.setRepeatunit(0);
    note.setRepeatcount(0);
    note.setAlarm(false);
    note.setAlarmvalcount(0);
    note.setAlarmvalunit(0);
    note.setAlarmeveryday(0);
}

} // namespace OccurrenceCopy
