/*
 * Counts the notes to display, leaving out locked folders while the passcode lock is on.
 */
#include "store/AllNotesCount.h"

#include "model/settingsblock/WorkerSettings.h"
#include "store/DBAccess.h"
#include "store/DBStatement.h"

#include <mutex>

namespace AllNotesCount {

int shown(DBAccess& db)
{
    if (!WorkerSettings::current().passcodeLockOn)
        return db.getNoteCountByFolderIdx(0);
    // Held past the statement's life: st is declared later, so it is destroyed first.
    std::lock_guard guard(db.lock());
    DBStatement st(db.handle(), QStringLiteral("SELECT count(*) FROM note WHERE folderidx NOT IN "
                                               "(SELECT idx FROM notefolder WHERE lock=1)"));
    return st.next() ? st.columnInt(0) : 0;
}

} // namespace AllNotesCount
