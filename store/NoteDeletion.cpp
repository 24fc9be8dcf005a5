/*
 * Sorts the given notes into stored and device items, deletes the first group as one unit and then
 * the second one by one, and tallies both in a DeleteOutcome. A failure in the first group returns
 * before any device item is touched. A failed device item does not stop the others, so ok may be
 * false while deleted is above 0.
 */
#include "store/NoteDeletion.h"

#include "platform/core/Strings.h"
#include "store/DBAccess.h"
#include "store/StoreChange.h"

namespace {

DeleteOutcome failure(const QString& key)
{
    DeleteOutcome r;
    r.ok = false;
    r.error = LocalizedString(key);
    return r;
}

} // namespace

namespace NoteDeletion {

bool isDeviceItem(const Data_Note& n) { return n.notetype() == 2 || n.notetype() == 7; }

DeleteOutcome deleteItems(DBAccess& db, const QList<Data_Note>& items)
{
    QList<const Data_Note*> stored, device;
    for (const Data_Note& n : items)
        (isDeviceItem(n) ? device : stored) << &n;

    DeleteOutcome r;
    if (!stored.isEmpty()) {
        StoreChange change(db, "delete_items");
        if (!change.started())
            return failure(QStringLiteral("list_edit_store_failed"));
        for (const Data_Note* n : stored) {
            if (!db.deleteNoteByData(n))
                return failure(QStringLiteral("list_edit_delete_failed"));   // rolls back
        }
        if (!change.commit())
            return failure(QStringLiteral("list_edit_delete_failed"));
        // Counted only after the commit, so a rolled back change reports 0.
        r.deleted = int(stored.size());
    }
    for (const Data_Note* n : device) {
        if (db.deleteNoteByData(n)) {
            ++r.deleted;
        } else {
            r.ok = false;
            r.error = LocalizedString(QStringLiteral("list_edit_device_failed"));
        }
    }
    if (r.deleted > 0)
        db.requestCompaction();
    return r;
}

} // namespace NoteDeletion
