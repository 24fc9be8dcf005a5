#pragma once
// The store's answers to the toolkit's alarm and badge scheduling
// (toolkit/alarms/AlarmQueries.h).
//
// The application installs it once the store exists:
//   installStoreAlarmQueries();   // gFunction->setAlarmQueries(over gDBAccess)

#include "model/Data_Note.h"
#include "toolkit/alarms/AlarmQueries.h"

class DBAccess;

class StoreAlarmQueries final : public AlarmQueries {
public:
    // db null: gDBAccess at each call (nothing, 0 or empty while there is none).
    explicit StoreAlarmQueries(DBAccess* db = nullptr) : db_(db) {}

    QList<Data_Note> getNoteListForAlarmFromNow() override;
    QList<Data_Note> getNoteListForOverdueAlarm() override;
    QSet<int> getAlarmNoteIdxList() override;
    void requestOverdueCountIncludeToday() override;
    int getBadgeOverdueCount() override;
    void requestUpdateBadgeCount() override;
    QList<double> getBadgeUpdateDueDates() override;
    void releaseArrayBadgeUpdate() override;
    void holdingWrites(const std::function<void()>& fn) override;

private:
    DBAccess* db() const;
    DBAccess* const db_;
};

// Installs an adapter over gDBAccess (whichever is current) into gFunction
// (nothing without gFunction), and the planner of the alarms of the note rows
// gDBAccess commits (StoreAlarmPlans.h): on the committing thread, the rows
// as they stand then go to NoteAlarms::reschedule together, the
// alarm file written once per hand-over.
void installStoreAlarmQueries();
