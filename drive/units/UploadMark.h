#pragma once
// The mark a new note document carries in its description: this
// installation's mark and the note's idx. When a run ends between Drive
// storing a new document and the store saving the note's row (the process
// killed, the machine off), the next run finds the document again by its
// mark and links it to the note, instead of bringing it down as a second note
// and sending the note a second time.

#include "drive/model/DriveFile.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncUser.h"
#include "store/ports/DriveStore.h"

#include <QString>

#include <optional>

namespace UploadMark {

// "vq-note:<installation mark>:<idx>"; the installation mark is made once
// and kept in the user defaults.
QString forNote(int localNoteIdx);

// The account's row of the note a document of this installation was made
// for, while that row still waits for its first upload (marked created, no
// Drive id), or while it has no Drive id and its note is in documentFolder
// (the local folder of the document's Drive folder; a whole-folder merge
// sends notes whose rows carry no marks); nothing for any other document.
std::optional<Data_SyncNote> unsavedRow(DriveStore& store, const DriveFile& document, const Data_SyncUser& account,
                                        int documentFolder = -1);

// True when document carries the mark of that note of this installation.
bool isForNote(const DriveFile& document, int localNoteIdx);

} // namespace UploadMark
