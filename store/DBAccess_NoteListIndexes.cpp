// Indexes for the list and month queries. They change no result, only how
// the rows are found: a folder's notes by folderidx, the month and picked-day
// windows by createdate and duedate. (An index on regdate for the change-date
// order was slower than the sort: it reads the table in random order.)
// Made at open, after the upgrade; IF NOT EXISTS makes later opens cheap.

#include "store/DBAccess.h"

bool DBAccess::ensureNoteListIndexes()
{
    static const char* const kIndexes[] = {
        "CREATE INDEX IF NOT EXISTS note_folderidx ON note (folderidx)",
        "CREATE INDEX IF NOT EXISTS note_createdate ON note (createdate)",
        "CREATE INDEX IF NOT EXISTS note_duedate ON note (duedate)",
    };
    QMutexLocker lock(&mutex_);
    bool ok = true;
    for (const char* sql : kIndexes)
        ok = exec(QString::fromLatin1(sql)) && ok;
    return ok;
}
