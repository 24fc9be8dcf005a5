/*
 * Scans the image column of the stored notes while holding the store's lock and gathers the wanted
 * names found there, each once, in the order the rows yield them.
 */
#include "store/NamedPhotos.h"

#include "store/DBAccess.h"
#include "store/DBStatement.h"
#include "store/NoteAttachColumns.h"

#include <sqlite3.h>

#include <mutex>

namespace NamedPhotos {

std::optional<QStringList> among(DBAccess& db, const QStringList& names)
{
    std::lock_guard lock(db.lock());
    DBStatement st(db.handle(), QStringLiteral("SELECT image FROM note WHERE ifnull(image,'') <> ''"));
    if (!st.isValid())
        return std::nullopt;
    QStringList named;
    while (st.next()) {
        for (const QString& name : NoteAttachColumns::fileNames(st.columnText(0)))
            if (names.contains(name) && !named.contains(name))
                named << name;
    }
    // The loop also ends when a step fails; only SQLITE_DONE proves that the list is complete.
    if (st.resultCode() != SQLITE_DONE)
        return std::nullopt;
    return named;
}

} // namespace NamedPhotos
