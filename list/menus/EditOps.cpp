#include "list/menus/EditOps.h"

#include "platform/core/Strings.h"
#include "store/DBAccess.h"

namespace {

bool isDeviceItem(const Data_Note& n) { return n.notetype() == 2 || n.notetype() == 7; }

EditResult failure(const QString& key)
{
    EditResult r;
    r.ok = false;
    r.error = LocalizedString(key);
    return r;
}

} // namespace

namespace EditOps {

QList<Data_Note> selectedItems(const QList<Data_Note>& items)
{
    QList<Data_Note> out;
    for (const Data_Note& n : items) {
        if (n.isSelected())
            out << n;
    }
    return out;
}

QList<Data_Note> completedItems(const QList<Data_Note>& items)
{
    QList<Data_Note> out;
    for (const Data_Note& n : items) {
        if ((n.notetype() == 1 || n.notetype() == 7) && n.checked() != 0 && n.repeatmode() == 0)
            out << n;
    }
    return out;
}

EditResult deleteItems(const QList<Data_Note>& items)
{
    if (!gDBAccess)
        return failure(QStringLiteral("list_edit_store_failed"));
    QList<const Data_Note*> stored, device;
    for (const Data_Note& n : items)
        (isDeviceItem(n) ? device : stored) << &n;

    EditResult r;
    if (!stored.isEmpty()) {
        if (!gDBAccess->beginTransaction())
            return failure(QStringLiteral("list_edit_store_failed"));
        for (const Data_Note* n : stored) {
            if (!gDBAccess->deleteNoteByData(n)) {
                gDBAccess->rollbackTransaction();
                return failure(QStringLiteral("list_edit_delete_failed"));
            }
        }
        if (!gDBAccess->endTransaction())
            return failure(QStringLiteral("list_edit_delete_failed"));
        r.deleted = int(stored.size());
    }
    for (const Data_Note* n : device) {
        if (gDBAccess->deleteNoteByData(n)) {
            ++r.deleted;
        } else {
            r.ok = false;
            r.error = LocalizedString(QStringLiteral("list_edit_device_failed"));
        }
    }
    if (r.deleted > 0)
        gDBAccess->vacuumDB();
    return r;
}

EditResult moveNotes(const QList<int>& noteIdxs, int folderIdx, double now)
{
    if (!gDBAccess)
        return failure(QStringLiteral("list_edit_store_failed"));
    EditResult r;
    for (int idx : noteIdxs) {
        std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(idx);
        if (!note || isDeviceItem(*note)) {
            ++r.skipped;
            continue;
        }
        note->setFolderidx(folderIdx);
        note->setRegdate(now);
        if (gDBAccess->updateNoteWithNoteData(*note, false)) {
            ++r.moved;
        } else {
            r.ok = false;
            r.error = LocalizedString(QStringLiteral("list_edit_move_failed"));
        }
    }
    return r;
}

} // namespace EditOps
