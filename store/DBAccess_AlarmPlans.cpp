// The alarms of note rows a commit added or changed (setNoteAlarmPlanner).

#include "store/DBAccess.h"

#include <utility>

void DBAccess::setNoteAlarmPlanner(std::function<void(const Data_Note&)> planner)
{
    QMutexLocker lock(&mutex_);
    noteAlarmPlanner_ = std::move(planner);
    alarmsAfterCommit_.clear();
}

void DBAccess::noteAlarmWritten(int idx, bool alarmBefore, bool alarmNow)
{
    // A row that never had an alarm has nothing to plan or to take back.
    if (idx > 0 && (alarmBefore || alarmNow) && noteAlarmPlanner_)
        alarmsAfterCommit_.insert(idx);
}

void DBAccess::planAlarmsAfterCommit(bool committed)
{
    QSet<int> written;
    std::function<void(const Data_Note&)> planner;
    {
        QMutexLocker lock(&mutex_);
        if (transactionDepth_ > 0)
            return;
        written = std::exchange(alarmsAfterCommit_, {});
        planner = noteAlarmPlanner_;
    }
    if (!committed || !planner)
        return;
    for (const int idx : std::as_const(written)) {
        // The row as committed: a savepoint rolled back inside the
        // transaction may have taken the write (or the row) away again.
        if (const std::optional<Data_Note> row = getNoteWithIdx(idx))
            planner(*row);
    }
}
