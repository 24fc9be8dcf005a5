/*
 * Picks items out of a list by selection or completion, and deletes or moves them through
 * gDBAccess. The two pickers touch no store; they return copies in the input's order, in the form
 * deleteItems takes, while moveNotes wants idxs. Both store operations report through EditResult
 * and fail at once when no store is open.
 */
#include "list/menus/EditOps.h"

#include "platform/core/Strings.h"
#include "store/DBAccess.h"
#include "store/NoteDeletion.h"

namespace {

bool isDeviceItem(const Data_Note& n) { return NoteDeletion::isDeviceItem(n); }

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
    const DeleteOutcome o = NoteDeletion::deleteItems(*gDBAccess, items);
    EditResult r;
    r.ok = o.ok;
    r.deleted = o.deleted;
    r.error = o.error;
    return r;
}

// Each note is updated on its own, with no transaction around the loop: a refused update clears
// ok, but the loop goes on and notes already moved stay moved. Five idxs with one missing and one
// refused give moved 3, skipped 1 and ok false.
EditResult moveNotes(const QList<int>& noteIdxs, int folderIdx, double now)
{
    if (!gDBAccess)
        return failure(QStringLiteral("list_edit_store_failed"));
    EditResult r;
    for (int idx : noteIdxs) {
        // Read afresh from the store, so the update writes back the current fields with only
        // folder and regdate changed.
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
