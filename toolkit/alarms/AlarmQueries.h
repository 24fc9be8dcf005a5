#pragma once
// What the alarm and badge scheduling asks of the note store. The store
// implements it (store/StoreAlarmQueries.h) and the application installs it
// into the toolkit object, so that the toolkit does not depend on the store.
//
// The two request operations end with a notice, at once on the caller's
// thread or later from another thread: requestOverdueCountIncludeToday with
// "NOTI_LOADBADGEOVERDUENOTELIST", requestUpdateBadgeCount with
// "NOTI_LOADBADGENOTELIST". Every operation may be called on any thread.

#include "model/Data_Note.h"

#include <QList>
#include <QSet>

#include <functional>

class AlarmQueries {
public:
    virtual ~AlarmQueries() = default;

    // To-dos and anniversaries whose alarm may ring from today on (at most 50,
    // earliest due first).
    virtual QList<Data_Note> getNoteListForAlarmFromNow() = 0;
    // Overdue to-dos whose alarm repeats every day (at most 50).
    virtual QList<Data_Note> getNoteListForOverdueAlarm() = 0;
    // The idx of every note that may own a scheduled alarm.
    virtual QSet<int> getAlarmNoteIdxList() = 0;

    // Starts counting the badge; "NOTI_LOADBADGEOVERDUENOTELIST" follows.
    virtual void requestOverdueCountIncludeToday() = 0;
    // The count, final once that notice has arrived.
    virtual int getBadgeOverdueCount() = 0;
    // Starts collecting the items that change the badge in the coming week;
    // "NOTI_LOADBADGENOTELIST" follows.
    virtual void requestUpdateBadgeCount() = 0;
    // The due dates of those items (any order); empty after a release.
    virtual QList<double> getBadgeUpdateDueDates() = 0;
    virtual void releaseArrayBadgeUpdate() = 0;

    // Runs fn (on the calling thread) with the store's commits held back
    // until it returns: a reset that reads the store and then changes the
    // scheduled alarms sees no commit land in between, whose own planning
    // its changes would undo. Without a store, fn just runs.
    virtual void holdingWrites(const std::function<void()>& fn) { fn(); }
};
