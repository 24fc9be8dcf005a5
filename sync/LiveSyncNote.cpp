/*
 * Hands out a row's note only while that row is the account's live one for it.
 */
#include "sync/LiveSyncNote.h"

std::optional<Data_Note> liveNoteOfSyncRow(const SyncStore& store, const Data_SyncNote& row,
                                           const Data_SyncUser& account)
{
    std::optional<Data_Note> note = store.getNoteWithIdx(row.localnoteid());
    if (!note)
        return std::nullopt;
    const std::optional<Data_SyncNote> live =
        store.getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(row.localnoteid(), account);
    // The note may have a newer row: if row 9 is live, a call with row 5 gives nothing.
    if (!live || live->idx() != row.idx())
        return std::nullopt;
    return note;
}
