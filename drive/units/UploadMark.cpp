#include "drive/units/UploadMark.h"

#include "store/SyncBits.h"
#include "sync/NoteUploadMark.h"

namespace UploadMark {

QString forNote(int localNoteIdx) { return NoteUploadMark::forNote(localNoteIdx); }

bool isForNote(const DriveFile& document, int localNoteIdx)
{
    return NoteUploadMark::noteOf(document.description) == localNoteIdx;
}

std::optional<Data_SyncNote> unsavedRow(DriveStore& store, const DriveFile& document, const Data_SyncUser& account,
                                        int documentFolder)
{
    const std::optional<int> idx = NoteUploadMark::noteOf(document.description);
    if (!idx)
        return std::nullopt;
    std::optional<Data_SyncNote> row = store.getNoteFromSyncDBByLocalNoteIdx(*idx, account);
    if (!row || !row->servnoteid().isEmpty() || (row->beLUpdated() & SyncBits::Deleted))
        return std::nullopt;
    const bool waitsForUpload = row->beLUpdated() & SyncBits::Created;
    const bool inTheSameFolder = documentFolder >= 0 && row->localparentfid() == documentFolder;
    if (!waitsForUpload && !inTheSameFolder)
        return std::nullopt;
    return row;
}

} // namespace UploadMark
