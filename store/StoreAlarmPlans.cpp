#include "store/StoreAlarmPlans.h"

#include "store/DBAccess.h"

#include <QSet>

#include <mutex>
#include <utility>

namespace StoreAlarmPlans {

namespace {

struct State {
    std::mutex mutex;
    Planner planner;
    QSet<int> written;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void setPlanner(Planner planner)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.planner = std::move(planner);
    s.written.clear();
}

void written(int idx, bool alarmBefore, bool alarmNow)
{
    // A row that never had an alarm has nothing to plan or to take back.
    if (idx <= 0 || !(alarmBefore || alarmNow))
        return;
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.planner)
        s.written.insert(idx);
}

void rolledBack()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.written.clear();
}

void afterCommit(DBAccess& store, bool committed)
{
    QSet<int> rows;
    Planner planner;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        rows = std::exchange(s.written, {});
        planner = s.planner;
    }
    if (!committed || !planner)
        return;
    for (const int idx : std::as_const(rows)) {
        // The row as committed: a savepoint rolled back inside the
        // transaction may have taken the write (or the row) away again.
        if (const std::optional<Data_Note> row = store.getNoteWithIdx(idx))
            planner(*row);
    }
}

} // namespace StoreAlarmPlans
