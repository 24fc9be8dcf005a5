#pragma once
// The local side of a server change on the note service: folders and notes
// created, changed or deleted locally together with their sync rows for every
// account of both services. This account's row ends in step with the server
// (change bits 0); every other account's row of the same item gains the bit
// that carries the change to its own service at its next sync.
//
// Each operation is one store change: it is written whole or not at all, and
// answers false when the store refused any part of it. Runs on the engine's
// thread; the store serialises itself.

#include "edam/Types_types.h"

#include "model/Data_Folder.h"
#include "model/Data_Note.h"
#include "store/Data_SyncFolder.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncTag.h"
#include "store/Data_SyncUser.h"

#include <functional>
#include <memory>
#include <optional>

class LocalRecords {
public:
    // account: the account being synced (its useridx and syncsite).
    explicit LocalRecords(const Data_SyncUser& account) : account_(account) {}

    // The whole-folder merge that runs when a notebook's sync is switched on
    // from the server; none by default.
    std::function<void(const edam::Notebook&)> mergeWholeFolder;
    // Creates the local note of a full service note in a local folder (its
    // body, attachments and tags as stored); nothing on failure. It runs
    // inside (the note's rows) in the note's own store change, before the
    // commit, and stores nothing when inside answers false.
    using InsideDownload = std::function<bool(const Data_Note& stored)>;
    std::function<std::optional<Data_Note>(const edam::Note&, int folderIdx, const InsideDownload& inside)>
        downloadNote;

    // The service's milliseconds as the rows' whole seconds.
    static double seconds(int64_t milliseconds) { return double(milliseconds / 1000); }

    // One folder row per account for the new folder: this account's carries
    // the notebook's guid and bits 0, the others no server id and Created.
    // notebook may be null (time 0, no guid).
    [[nodiscard]] bool createSyncFolder(const Data_Folder& folder, const edam::Notebook* notebook);

    // Finds or creates the local folder of a synced-form notebook and links
    // this account's row to it. The no-folder notebook links local folder 0.
    // A same-titled folder without a live row of this account gets one.
    [[nodiscard]] bool createLocalFolder(const edam::Notebook& notebook);

    // Rewrites the local folder of row from the notebook: title, time, sync
    // flag; this account's row in step, the others marked Changed.
    [[nodiscard]] bool updateLocalFolder(Data_SyncFolder& row, const edam::Notebook& notebook);

    // Follows the notebook's sync mark: serverSync true for a synced-form
    // name (switches the folder's sync on, merging the whole folder first),
    // false for a sync-off name (switches it off).
    [[nodiscard]] bool clientFolderProcess(Data_SyncFolder& row, const edam::Notebook& notebook, bool serverSync);

    // Creates the local note of a full service note in the folder of
    // folderRow, with a row per account (this account's linked, bits 0; the
    // others Created). False when the store refused a part; a note the
    // download could not make is skipped (true). also (when given) runs first
    // in the note's store change: its writes commit only with the note, and
    // false stores nothing.
    [[nodiscard]] bool createLocalNote(const Data_SyncFolder& folderRow, const edam::Note& note,
                         const std::function<bool()>& also = {});

    // Deletes the local tag of row everywhere; each note-service account's
    // row of it is marked Deleted when the service has the tag, else removed.
    [[nodiscard]] bool deleteLocalTag(const Data_SyncTag& row);

    // Deletes this account's row; every other account's row of the same
    // local note or folder is marked Deleted.
    [[nodiscard]] bool deleteSyncNoteDB(const Data_SyncNote& row);
    [[nodiscard]] bool deleteSyncFolderDB(const Data_SyncFolder& row);

    // Deletes the local note (its sync rows through deleteSyncNoteDB).
    [[nodiscard]] bool deleteLocalNote(const Data_SyncNote& row, const Data_Note& note);
    // Deletes the local folder; with alsoDelNote its notes too, and the note
    // rows of this account that point at the same notebook.
    [[nodiscard]] bool deleteLocalFolder(const Data_SyncFolder& row, Data_Folder& folder, bool alsoDelNote);

private:
    bool isThisAccount(const Data_SyncUser& user) const
    {
        return user.useridx() == account_.useridx() && user.syncsite() == account_.syncsite();
    }
    bool deleteSyncNoteRows(const Data_SyncNote& row);
    bool deleteSyncFolderRows(const Data_SyncFolder& row);
    bool updateLocalFolderRows(Data_SyncFolder& row, const edam::Notebook& notebook);

    Data_SyncUser account_;
};
