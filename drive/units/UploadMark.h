#pragma once
// The mark a new note document carries in its description: this
// installation's mark, the note's idx and its creation time. When a run ends
// between Drive storing a new document and the store saving the note's row
// (the process killed, the machine off), the next run finds the document again
// by its mark and links it to the note it was made from, instead of bringing
// it down as a second note and sending the note a second time.

#include "drive/model/DriveFile.h"
#include "model/Data_Note.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncUser.h"
#include "store/ports/DriveStore.h"

#include <QString>

#include <optional>

namespace UploadMark {

// "vq-note:<installation mark>:<idx>:<creation time>" (sync/NoteUploadMark).
QString forNote(const Data_Note& note);

// The account's row of the note a document of this installation was made
// for (the same idx and creation time), while that row still waits for its
// first upload (marked created, no Drive id), or while it has no Drive id and
// its note is in documentFolder (the local folder of the document's Drive
// folder; a whole-folder merge sends notes whose rows carry no marks); nothing
// for any other document.
std::optional<Data_SyncNote> unsavedRow(DriveStore& store, const DriveFile& document, const Data_SyncUser& account,
                                        int documentFolder = -1);

// The row kept for the note a document of this installation was made for
// when that note was deleted here before its first upload was known to have
// reached Drive (marked deleted, no Drive id); nothing for any other document.
std::optional<Data_SyncNote> deletedRow(DriveStore& store, const DriveFile& document, const Data_SyncUser& account);

// True when document carries the mark of a note of this installation whose
// row is linked to another document: a second copy of one upload, which is
// that note and not one of its own to bring down.
bool isSecondCopy(DriveStore& store, const DriveFile& document, const Data_SyncUser& account);

// True when document carries the mark of exactly that note of this installation.
bool isForNote(const DriveFile& document, const Data_Note& note);

} // namespace UploadMark
