#pragma once
// The alarms of note rows a store commit added or changed. Every insert or
// update of a note row holding an alarm (or losing one) is noted while the
// store's transaction is open; after the commit that keeps it, each such row,
// read as committed, goes to the installed planner, which plans it as a
// saving editor does. A restore, a received note, a sync or an import thus
// plans the alarms it brings before it says it is done. A rolled-back write
// plans nothing.
//
// The store calls written() and rolledBack() with its lock held (one writer
// at a time) and afterCommit() on the committing thread once the outermost
// transaction ended; the planner runs there.

#include "model/Data_Note.h"

#include <functional>

class DBAccess;

namespace StoreAlarmPlans {

using Planner = std::function<void(const Data_Note& row)>;

// Null (the default) plans nothing and notes nothing.
void setPlanner(Planner planner);

// A note row was written inside the transaction under way.
void written(int idx, bool alarmBefore, bool alarmNow);
// The transaction under way was rolled back: nothing noted is planned.
void rolledBack();
// The outermost transaction ended (committed or not): the rows noted go to
// the planner, read from the store as committed.
void afterCommit(DBAccess& store, bool committed);

} // namespace StoreAlarmPlans
