// Indexes for the list, month, alarm, badge and count queries. They change no
// result, only how the rows are found: a folder's notes by folderidx, the
// month and picked-day windows by createdate and duedate, and the open or done
// to-dos and anniversaries by (checked, notetype, duedate, ..., folderidx),
// which holds every column the badge and Today counts, the alarm filters and
// the folders' overdue counts test, so those are answered from the index
// alone (it replaces the same index without folderidx). The few repeating
// items have a partial index of their own: the launch looks for those whose
// due date has passed, which the due-date index answers only by visiting
// every dated note. (An index on regdate for the change-date order was slower
// than the sort: it reads the table in random order. An index led by notetype
// was worse still: the lists' kind clause made the planner walk it for every
// note.)
// Made at open, after the upgrade; IF NOT EXISTS makes later opens cheap.

#include "store/DBAccess.h"

bool DBAccess::ensureNoteListIndexes()
{
    static const char* const kIndexes[] = {
        "CREATE INDEX IF NOT EXISTS note_folderidx ON note (folderidx)",
        "CREATE INDEX IF NOT EXISTS note_createdate ON note (createdate)",
        "CREATE INDEX IF NOT EXISTS note_duedate ON note (duedate)",
        "DROP INDEX IF EXISTS note_checked_kind_due",
        "CREATE INDEX IF NOT EXISTS note_checked_kind_due_folder ON note "
        "(checked, notetype, duedate, nodate, status, alarm, alarmeveryday, folderidx)",
        "CREATE INDEX IF NOT EXISTS note_repeating_due ON note (duedate) WHERE repeatmode>0",
    };
    QMutexLocker lock(&mutex_);
    bool ok = true;
    for (const char* sql : kIndexes)
        ok = exec(QString::fromLatin1(sql)) && ok;
    return ok;
}
