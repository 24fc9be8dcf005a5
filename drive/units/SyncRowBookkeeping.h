#pragma once
// The sync rows of every account when a note or folder leaves Drive or comes
// from it. The Drive account's own row goes; each other account's row of the
// same local item is marked deleted when that service has a copy (so its
// next sync deletes it there) and removed when it never had one.
//
// Each operation is one store change: false, with the store as before, when
// a write failed (inside a caller's StoreChange it rolls back with it).

#include "model/Data_Folder.h"
#include "model/Data_Note.h"
#include "store/Data_SyncFolder.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncUser.h"
#include "store/ports/DriveStore.h"

namespace SyncRowBookkeeping {

[[nodiscard]] bool deleteSyncNoteDB(DriveStore& store, const Data_SyncNote& row, const Data_SyncUser& account);
[[nodiscard]] bool deleteSyncFolderDB(DriveStore& store, const Data_SyncFolder& row, const Data_SyncUser& account);
// One transaction: the note without its own bookkeeping, then deleteSyncNoteDB.
[[nodiscard]] bool deleteLocalNote(DriveStore& store, const Data_SyncNote& row, const Data_Note& note,
                                   const Data_SyncUser& account);
// One transaction: the folder (and with alsoDelNote its notes, with the note
// rows whose Drive parent is the folder), then deleteSyncFolderDB.
[[nodiscard]] bool deleteLocalFolder(DriveStore& store, const Data_SyncFolder& row, Data_Folder& folder,
                                     bool alsoDelNote, const Data_SyncUser& account);
// A row for every account of the store for a folder that came from Drive:
// the unit's account linked to driveFolderId (times of the Drive folder),
// every other account marked created.
[[nodiscard]] bool createSyncFolderRows(DriveStore& store, const Data_Folder& folder, const Data_SyncUser& account,
                                        const QString& driveFolderId, double driveModified);

} // namespace SyncRowBookkeeping
