#include "store/StoreAlarmPlans.h"

#include <QHash>

#include <mutex>
#include <utility>

namespace StoreAlarmPlans {

namespace {

struct State {
    std::mutex mutex;
    Planner planner;
    // The rows of the transaction each store has open: the store's lock lets
    // one transaction at a time write, and its end takes them under that lock.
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

QSet<int> take(const DBAccess& store)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.written.take(&store);
}

void rolledBack(const DBAccess& store)
{
    take(store);
}

void handOver(DBAccess& store, const QSet<int>& rows)
{
    if (rows.isEmpty())
        return;
    Planner planner;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        planner = s.planner;
    }
    if (planner)
        planner(store, rows);
}

} // namespace StoreAlarmPlans
