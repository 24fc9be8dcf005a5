/*
 * Reads the memo row straight through gDBAccess and hands writes to StoreWriter as jobs, each
 * wrapped in one transaction whose outcome reaches done.
 */
#include "PadStore.h"

#include "store/DBAccess.h"
#include "store/StoreWriter.h"

Data_Note StorePadStore::memo() { return gDBAccess->getMemoWithIdx(0); }
QString StorePadStore::memoText() { return gDBAccess->getMemoTextByIdx(0); }

void StorePadStore::saveMemo(QObject* context, const Data_Note& fonts, const QString& text,
                             std::function<void(bool ok)> done) {
    StoreWriter::shared().submit<bool>(
        context,
        [fonts, text](DBAccess& db) {
            return StoreWriter::inTransaction(db, [&] {
                // The row must exist before it can be updated; if either step returns false the
                // whole transaction is refused.
                return db.ensureMemoRow(0, fonts) && db.updateMemoWithIdx(0, fonts, text);
            });
        },
        std::move(done));
}

void StorePadStore::insertNote(QObject* context, const NewNote& note, std::function<void(std::optional<int> idx)> done) {
    StoreWriter::shared().submit<std::optional<int>>(
        context,
        [note](DBAccess& db) -> std::optional<int> {
            Data_Note row = note.note;
            // Filled inside the transaction but returned only when ok is true, so the idx of a
            // refused note never reaches done.
            int idx = -1;
            const bool ok = StoreWriter::inTransaction(db, [&] {
                const auto stored = db.insertNoteWithNoteData(row, note.text, note.summary);
                // An idx of 0 or below counts as a failed insert.
                if (!stored || stored->idx() <= 0)
                    return false;
                idx = stored->idx();
                // Without drawings the attachment steps are skipped, and attachInfo is not written
                // either.
                return note.drawings.isEmpty()
                       || (db.updateNoteAttachWithDrawArray(note.drawings, idx, false)
                           && db.updateNoteAttachInfo(note.attachInfo, idx, false));
            });
            if (!ok)
                return std::nullopt;
            return idx;
        },
        std::move(done));
}
