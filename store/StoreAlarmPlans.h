#pragma once
// The alarms of the note rows a store commit added or changed. Every insert
// or update of a note row holding an alarm (or losing one) is noted while the
// store's transaction is open, whatever wrote it (a restore's groups, a
// received note, a sync, an import, the editor, a list's tick). The
// outermost end takes the rows its own transaction noted while it still holds
// the store's lock; once committed they go to the installed planner in one
// hand-over; a rolled-back transaction forgets its own rows and nothing else.
//
// The store calls written(), take() and rolledBack() with its lock held and
// handOver() on the committing thread after the commit, where the caller may
// still hold the store's lock: the planner plans there, on that thread (see
// StoreAlarmQueries.h), before the path that wrote the rows goes on.

#include <QSet>

#include <functional>

class DBAccess;

namespace StoreAlarmPlans {

using Planner = std::function<void(DBAccess& store, const QSet<int>& noteIdxs)>;

// Null (the default) notes nothing and plans nothing. Forgets what was noted.
void setPlanner(Planner planner);

// A note row of store was written inside its transaction under way.
void written(const DBAccess& store, int idx, bool alarmBefore, bool alarmNow);
// The rows noted by the store's transaction that is ending (lock held).
QSet<int> take(const DBAccess& store);
// The store's transaction under way was rolled back: its rows go unplanned.
void rolledBack(const DBAccess& store);
// Rows of a committed transaction go to the planner (none: nothing happens).
void handOver(DBAccess& store, const QSet<int>& rows);

} // namespace StoreAlarmPlans
