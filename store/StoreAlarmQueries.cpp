#include "store/StoreAlarmQueries.h"

#include "platform/core/MainThread.h"
#include "platform/notifications/NotificationScheduler.h"
#include "store/DBAccess.h"
#include "store/StoreAlarmPlans.h"
#include "toolkit/Function.h"

#include <QSet>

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

namespace {

// The committed rows whose alarms wait for the main thread.
struct WaitingAlarms {
    std::mutex mutex;
    QSet<int> rows;
};

WaitingAlarms& waiting()
{
    static WaitingAlarms w;
    return w;
}

// On the main thread, where a saving editor plans its note's alarm: each row
// as it stands now, planned the same way, the alarm file written once.
void planWaitingAlarms()
{
    QSet<int> rows;
    {
        WaitingAlarms& w = waiting();
        std::lock_guard lock(w.mutex);
        rows = std::exchange(w.rows, {});
    }
    if (rows.isEmpty() || !gFunction || !gDBAccess)
        return;
    NotificationScheduler::WriteBatch batch(gFunction->notificationScheduler());
    for (const int idx : std::as_const(rows)) {
        // Gone since (deleted, or its savepoint rolled back): the delete
        // takes its alarm away itself.
        std::optional<Data_Note> row = gDBAccess->getNoteWithIdx(idx);
        if (row)
            gFunction->rescheduleAlarmForNote(*row);   // planning may turn off a bad alarm in this copy only
    }
}

} // namespace

void installStoreAlarmQueries()
{
    static StoreAlarmQueries current;
    if (gFunction)
        gFunction->setAlarmQueries(&current);
    {
        WaitingAlarms& w = waiting();
        std::lock_guard lock(w.mutex);
        w.rows.clear();
    }
    // Every committed row with an alarm is planned as a saving editor plans
    // it, whichever path wrote it (a restore, a received note, a sync, an
    // import): the committing thread may hold the store's lock, so it only
    // hands the rows to the main thread, which plans them before the path's
    // own answer (queued after the commit) says it is done.
    StoreAlarmPlans::setPlanner([](DBAccess& store, const QSet<int>& rows) {
        if (&store != gDBAccess)
            return;
        {
            WaitingAlarms& w = waiting();
            std::lock_guard lock(w.mutex);
            w.rows.unite(rows);
        }
        MainThread::post(planWaitingAlarms);
    });
}
