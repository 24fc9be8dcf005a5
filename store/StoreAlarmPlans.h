#pragma once
// The alarms of the note rows a store commit added or changed. Every insert
// or update of a note row holding an alarm (or losing one) is noted while the
// store's transaction is open, whatever wrote it (a restore's groups, a
// received note, a sync, an import, the editor). After the outermost commit
// that keeps them, their idxs go to the installed planner in one hand-over;
// a rolled-back transaction hands over nothing.
//
// The store calls written() and rolledBack() with its lock held and
// afterCommit() on the committing thread, where the caller may still hold the
// store's lock: the planner must only take the idxs and return (the
// application's posts them to the main thread, see StoreAlarmQueries.h).

#include <QSet>

#include <functional>

class DBAccess;

namespace StoreAlarmPlans {

using Planner = std::function<void(DBAccess& store, const QSet<int>& noteIdxs)>;

// Null (the default) notes nothing and plans nothing. Forgets what was noted.
void setPlanner(Planner planner);

// A note row of store was written inside its transaction under way.
void written(const DBAccess& store, int idx, bool alarmBefore, bool alarmNow);
// The store's transaction under way was rolled back: nothing noted goes.
void rolledBack(const DBAccess& store);
// The store's outermost transaction ended: when committed, the rows noted go
// to the planner.
void afterCommit(DBAccess& store, bool committed);

} // namespace StoreAlarmPlans
