#include "store/StoreAlarmQueries.h"

#include "store/DBAccess.h"
#include "toolkit/Function.h"

namespace {

QList<AlarmNote> toAlarmNotes(const QList<Data_Note>& notes)
{
    QList<AlarmNote> out;
    out.reserve(notes.size());
    for (const Data_Note& n : notes)
        out.append(toAlarmNote(n));
    return out;
}

} // namespace

AlarmNote toAlarmNote(const Data_Note& note)
{
    AlarmNote a;
    a.idx = note.idx();
    a.notetype = note.notetype();
    a.nodate = note.nodate();
    a.alarm = note.alarm();
    a.checked = note.checked();
    a.duedate = note.duedate().value_or(0.0);
    a.extraint1 = note.extraint1();
    a.extraint3 = note.extraint3();
    a.alarmvalunit = note.alarmvalunit();
    a.alarmvalcount = note.alarmvalcount();
    a.alarmeveryday = note.alarmeveryday();
    a.repeatmode = note.repeatmode();
    a.repeatunit = note.repeatunit();
    a.repeatcount = note.repeatcount();
    for (int day = 0; day < 7; ++day)
        a.repeatdayofweek[day] = note.repeatdayofweek(day);
    a.title = note.title();
    return a;
}

DBAccess* StoreAlarmQueries::db() const
{
    return db_ ? db_ : gDBAccess;
}

QList<AlarmNote> StoreAlarmQueries::getNoteListForAlarmFromNow()
{
    DBAccess* d = db();
    return d ? toAlarmNotes(d->getNoteListForAlarmFromNow()) : QList<AlarmNote>();
}

QList<AlarmNote> StoreAlarmQueries::getNoteListForOverdueAlarm()
{
    DBAccess* d = db();
    return d ? toAlarmNotes(d->getNoteListForOverdueAlarm()) : QList<AlarmNote>();
}

QSet<int> StoreAlarmQueries::getAlarmNoteIdxList()
{
    QSet<int> out;
    DBAccess* d = db();
    if (!d)
        return out;
    const QHash<int, int> idxs = d->getAlarmNoteIdxList();
    out.reserve(idxs.size());
    for (auto it = idxs.cbegin(); it != idxs.cend(); ++it)
        out.insert(it.key());
    return out;
}

void StoreAlarmQueries::requestOverdueCountIncludeToday()
{
    if (DBAccess* d = db())
        d->requestOverdueCountIncludeToday();
}

int StoreAlarmQueries::getBadgeOverdueCount()
{
    DBAccess* d = db();
    return d ? d->getBadgeOverdueCount() : 0;
}

void StoreAlarmQueries::requestUpdateBadgeCount()
{
    if (DBAccess* d = db())
        d->requestUpdateBadgeCount();
}

QList<double> StoreAlarmQueries::getBadgeUpdateDueDates()
{
    QList<double> dates;
    DBAccess* d = db();
    if (!d)
        return dates;
    if (const std::optional<QList<Data_Note>> items = d->getNoteListForBadgeUpdate()) {
        for (const Data_Note& n : *items)
            if (n.duedate())
                dates.append(*n.duedate());
    }
    return dates;
}

void StoreAlarmQueries::releaseArrayBadgeUpdate()
{
    if (DBAccess* d = db())
        d->releaseArrayBadgeUpdate();
}

void installStoreAlarmQueries()
{
    static StoreAlarmQueries current;
    if (gFunction)
        gFunction->setAlarmQueries(&current);
}
