#include "store/StoreAlarmQueries.h"

#include "store/DBAccess.h"
#include "toolkit/Function.h"

DBAccess* StoreAlarmQueries::db() const
{
    return db_ ? db_ : gDBAccess;
}

QList<Data_Note> StoreAlarmQueries::getNoteListForAlarmFromNow()
{
    DBAccess* d = db();
    return d ? d->getNoteListForAlarmFromNow() : QList<Data_Note>();
}

QList<Data_Note> StoreAlarmQueries::getNoteListForOverdueAlarm()
{
    DBAccess* d = db();
    return d ? d->getNoteListForOverdueAlarm() : QList<Data_Note>();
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
