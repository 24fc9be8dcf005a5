/*
 * Finds the note behind a Drive document by parsing the mark in its description and comparing it
 * with the account's sync rows. The idx in the mark does not settle a match by itself:
 * unsavedRow() and isSecondCopy() also load the row's live note and check it with isForNote().
 * deletedRow() has no live note to load and compares the mark with the row.
 */
#include "drive/units/UploadMark.h"

#include "store/ports/SyncStore.h"
#include "store/SyncBits.h"
#include "sync/LiveSyncNote.h"
#include "sync/NoteUploadMark.h"

namespace UploadMark {

QString forNote(const Data_Note& note) { return NoteUploadMark::forNote(note); }

bool isForNote(const DriveFile& document, const Data_Note& note)
{
    return NoteUploadMark::isFor(document.description, note);
}

std::optional<Data_SyncNote> unsavedRow(DriveStore& store, const DriveFile& document, const Data_SyncUser& account,
                                        int documentFolder)
{
    const std::optional<NoteUploadMark::Named> named = NoteUploadMark::noteOf(document.description);
    if (!named)
        return std::nullopt;
    const SyncStore notes(store);
    std::optional<Data_SyncNote> row = notes.getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(named->idx, account);
    // A row that already has a Drive id is linked; isSecondCopy() answers for that case.
    if (!row || !row->servnoteid().isEmpty())
        return std::nullopt;
    const bool waitsForUpload = row->beLUpdated() & SyncBits::Created;
    // The default documentFolder of -1 switches this route off, leaving the created mark as the
    // one way in.
    const bool inTheSameFolder = documentFolder >= 0 && row->localparentfid() == documentFolder;
    if (!waitsForUpload && !inTheSameFolder)
        return std::nullopt;
    // Only the note the document was made from: a later note that took its
    // idx, or a note of a copied data folder with the same idx, is another.
    const std::optional<Data_Note> note = liveNoteOfSyncRow(notes, *row, account);
    if (!note || !isForNote(document, *note))
        return std::nullopt;
    return row;
}

bool isSecondCopy(DriveStore& store, const DriveFile& document, const Data_SyncUser& account)
{
    const std::optional<NoteUploadMark::Named> named = NoteUploadMark::noteOf(document.description);
    if (!named)
        return false;
    const SyncStore notes(store);
    const std::optional<Data_SyncNote> row = notes.getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(named->idx, account);
    // A row linked to this very document means it is the first copy, not a second.
    if (!row || row->servnoteid().isEmpty() || row->servnoteid() == document.id)
        return false;
    const std::optional<Data_Note> note = liveNoteOfSyncRow(notes, *row, account);
    return note && isForNote(document, *note);
}

std::optional<Data_SyncNote> deletedRow(DriveStore& store, const DriveFile& document, const Data_SyncUser& account)
{
    // Documents without a readable mark end here, before the list of rows is read.
    if (!NoteUploadMark::noteOf(document.description))
        return std::nullopt;
    for (const Data_SyncNote& row : store.getNoteListWillSyncDB(account))
        if (NoteUploadMark::isForDeleted(document.description, row))
            return row;
    return std::nullopt;
}

} // namespace UploadMark
