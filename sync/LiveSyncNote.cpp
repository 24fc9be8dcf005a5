#include "sync/LiveSyncNote.h"

#include "store/DBAccess.h"

std::optional<Data_Note> liveNoteOfSyncRow(const Data_SyncNote& row, const Data_SyncUser& account)
{
    if (!gDBAccess)
        return std::nullopt;
    std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(row.localnoteid());
    if (!note)
        return std::nullopt;
    const std::optional<Data_SyncNote> live =
        gDBAccess->getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(row.localnoteid(), account);
    if (!live || live->idx() != row.idx())
        return std::nullopt;
    return note;
}
