#include "store/StoreAlarmQueries.h"

#include "platform/notifications/NotificationScheduler.h"
#include "store/DBAccess.h"
#include "store/StoreAlarmPlans.h"
#include "toolkit/Function.h"
#include "toolkit/alarms/NoteAlarms.h"

#include <QSet>

#include <algorithm>
#include <mutex>
#include <utility>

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

void StoreAlarmQueries::holdingWrites(const std::function<void()>& fn)
{
    DBAccess* d = db();
    if (!d) {
        fn();
        return;
    }
    // A commit plans its rows with the store's lock still held (see
    // StoreAlarmPlans.h): holding it here puts fn before or after that
    // planning, never across it.
    std::lock_guard<StoreLock> held(d->lock());
    fn();
}

namespace {

// On the committing thread, right after the commit: each row as it stands
// now, planned as a saving editor plans it, all of them in one pass over the
// planned records, one write of the alarm file and one re-arm of its timer.
void planCommittedAlarms(DBAccess& store, const QSet<int>& rows)
{
    if (!gFunction)
        return;
    QList<int> order(rows.cbegin(), rows.cend());
    std::sort(order.begin(), order.end());
    QList<Data_Note> notes;
    notes.reserve(order.size());
    for (const int idx : std::as_const(order)) {
        // Gone since (deleted, or its savepoint rolled back): the delete
        // takes its alarm away itself.
        if (std::optional<Data_Note> row = store.getNoteWithIdx(idx))
            notes.append(std::move(*row));
    }
    if (!notes.isEmpty())
        NoteAlarms::reschedule(*gFunction, gFunction->notificationScheduler(), notes);   // bad alarms go off in these copies only
}

} // namespace

void installStoreAlarmQueries()
{
    static StoreAlarmQueries current;
    if (gFunction)
        gFunction->setAlarmQueries(&current);
    // Every committed row with an alarm is planned as a saving editor plans
    // it, whichever path wrote it (a restore, a received note, a sync, an
    // import, the editor, a list's tick): once, on the thread that committed
    // it (a path's own thread, off the UI thread), before that path goes on
    // to say it is done. The scheduler re-arms its timer on its own thread.
    StoreAlarmPlans::setPlanner([](DBAccess& store, const QSet<int>& rows) {
        if (&store != gDBAccess)
            return;
        planCommittedAlarms(store, rows);
    });
}
