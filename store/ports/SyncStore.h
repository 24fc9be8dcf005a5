#pragma once
// What the sync engines' shared base (sync/Sync) may ask of the store: the
// folder renaming before a run, the pending-change count, the live-row tests
// and the folder-settings document. Each engine makes it over the store its
// own port reaches (DriveStore, NoteServiceStore), so the base works in the
// engine's store and no other.
//
// A handle: copies reach the same store. Reads are const.

#include "model/Data_Folder.h"
#include "model/Data_Note.h"
#include "store/Data_SyncFolder.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncUser.h"
#include "store/ports/StorePort.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class SyncStore : public StorePort {
public:
    using FolderRef = std::shared_ptr<Data_Folder>;

    explicit SyncStore(DBAccess& db) : StorePort(db) {}
    // The store another port reaches.
    explicit SyncStore(const StorePort& port) : StorePort(port) {}

    // ---- Folders
    // The cached folders the screens show (their objects are the cache's).
    QList<FolderRef> getFolderList() const;
    FolderRef getFolderWithIdx(int idx) const;
    QList<Data_Folder> getFolderListForSync() const;
    [[nodiscard]] bool updateFolderWithFolderData(Data_Folder& folder);
    [[nodiscard]] bool updateFolderWithFolderDataForSync(Data_Folder& folder);

    // ---- Notes
    std::optional<Data_Note> getNoteWithIdx(int idx) const;

    // ---- Sync rows
    std::optional<Data_SyncFolder> getFolderFromSyncDBByServerFolderIdx(const QString& servfolderid,
                                                                        const Data_SyncUser& user) const;
    std::optional<Data_SyncFolder> getFolderFromSyncDBByLocalFolderIdx2(int localFolderIdx,
                                                                        const Data_SyncUser& user) const;
    std::optional<Data_SyncFolder> getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(int localFolderIdx,
                                                                                     const Data_SyncUser& user) const;
    std::optional<Data_SyncFolder> getNotDeletedFolderFromSyncDBByLocalFolderIdx(int localFolderIdx,
                                                                                 const Data_SyncUser& user) const;
    std::optional<Data_SyncNote> getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(int localNoteIdx,
                                                                               const Data_SyncUser& user) const;
    int getFolderSyncCount(const Data_SyncUser& user) const;
    int getNoteSyncCount(const Data_SyncUser& user) const;
    int getTagSyncCount(const Data_SyncUser& user) const;
};
