#include "store/StoreAlarmPlans.h"

#include <QHash>

#include <mutex>
#include <utility>

namespace StoreAlarmPlans {

namespace {

struct State {
    std::mutex mutex;
    Planner planner;
    QHash<const DBAccess*, QSet<int>> written;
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

void written(const DBAccess& store, int idx, bool alarmBefore, bool alarmNow)
{
    // A row that never had an alarm has nothing to plan or to take back.
    if (idx <= 0 || !(alarmBefore || alarmNow))
        return;
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.planner)
        s.written[&store].insert(idx);
}

void rolledBack(const DBAccess& store)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.written.remove(&store);
}

void afterCommit(DBAccess& store, bool committed)
{
    QSet<int> rows;
    Planner planner;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        rows = s.written.take(&store);
        planner = s.planner;
    }
    if (committed && planner && !rows.isEmpty())
        planner(store, rows);
}

} // namespace StoreAlarmPlans
