#pragma once
// What the Drive stack (drive/: engine, units, one-way jobs, rules) may ask
// of the store: the calls it makes, each exactly as the store declares it,
// and its transactions opened here. The engine's creator makes it over the
// store and hands it down; nothing in drive/ reaches the store otherwise.
//
// A copy is the same port (it holds only the reference to the store), so a
// client that outlives the call that handed it the port may keep a copy.
// Reads are const (a const port still reads the store); writes, changes and
// the lock are not.
//
//     auto change = store.change("drive_something");
//     if (!change.started()) return false;
//     ... writes through store ...
//     return change.commit();

#include "model/Data_Folder.h"
#include "model/Data_Note.h"
#include "store/Data_SyncFolder.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncUser.h"
#include "store/NoteWriteStamps.h"
// StoreChange is the type change() returns; it brings the store's
// declaration too, where NoteBodyColumns is nested.
#include "store/StoreChange.h"
#include "store/WorkerHolds.h"
#include "store/ports/StorePort.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

class DriveStore : public StorePort {
public:
    explicit DriveStore(DBAccess& store) : StorePort(store) {}

    // ---- Transactions and the lock ---------------------------------------
    // change(), lock() and holdForWorker() come from StorePort.
    using StorePort::lock;
    // The same lock, not taken yet (for a caller that only tries it).
    std::unique_lock<StoreLock> lock(std::defer_lock_t);

    // ---- Store state -------------------------------------------------------
    void setSyncSite(int site);
    NoteWriteStamps::Stamp noteWriteStamp(int idx) const;
    quint64 splitRowWrites() const;

    // ---- Accounts ----------------------------------------------------------
    QList<Data_SyncUser> getUsers() const;
    [[nodiscard]] bool syncAllResetData(const Data_SyncUser& user);

    // ---- Folders -----------------------------------------------------------
    DBAccess::FolderRef getFolderWithIdx(int idx) const;
    DBAccess::FolderRef getFolderWithTitle(const QString& title) const;
    [[nodiscard]] DBAccess::FolderRef insertFolderForSync(const QString& title);
    [[nodiscard]] bool updateFolderWithFolderDataForSync(Data_Folder& folder);
    [[nodiscard]] bool deleteFolderByDataForSync(Data_Folder* folder, bool alsoDelNote);

    // ---- Notes -------------------------------------------------------------
    std::optional<Data_Note> getNoteWithIdx(int idx) const;
    // The export's list (folder 0; see DBAccess).
    QList<Data_Note> getNoteListByFolderIdxFull(int folderIdx, int orderType, int orderType2, NoteDate beginDate,
                                                NoteDate endDate, bool showProtectedNoteForAllNote,
                                                bool showNotSyncNote) const;
    DBAccess::NoteBodyColumns getNoteBodyColumns(int idx) const;
    [[nodiscard]] std::optional<Data_Note> insertNoteWithNoteData(Data_Note& note, const QString& text,
                                                                  const QString& summarySource);
    [[nodiscard]] std::optional<Data_Note> insertNoteWithNoteDataForSync(Data_Note& note, const QString& text,
                                                                         const QString& summarySource);
    [[nodiscard]] bool updateNoteWithNoteDataAndText(Data_Note& note, const QString& text,
                                                     const QString& summarySource, bool fromsync);
    [[nodiscard]] bool updateNoteWithNoteData(Data_Note& note, bool fromsync);
    [[nodiscard]] bool deleteNoteByDataForSync(const Data_Note* note);
    [[nodiscard]] bool deleteEmbeddedImageInNote(int idx, bool deleteMapDraw);
    [[nodiscard]] bool updateNoteAttachInfo(const QString& attachinfo, int idx, bool fromsync);
    [[nodiscard]] bool updateNoteAttachWithImageArray(const QStringList& names, int idx, bool fromsync);
    [[nodiscard]] bool updateNoteAttachWithDrawArray(const QStringList& names, int idx, bool fromsync);
    [[nodiscard]] bool updateNoteAttachWithMapInfo(const QString& mapInfo, int idx, bool fromsync);

    // ---- Folder sync rows --------------------------------------------------
    QList<Data_SyncFolder> getFolderListWillSyncDB(const Data_SyncUser& user) const;
    QList<Data_SyncFolder> getFolderListByServerFolderIdx(const QString& servfolderid, const Data_SyncUser& user) const;
    std::optional<Data_SyncFolder> getFolderFromSyncDBByServerFolderIdx(const QString& servfolderid,
                                                                        const Data_SyncUser& user) const;
    std::optional<Data_SyncFolder> getFolderFromSyncDBByLocalFolderIdx2(int localFolderIdx,
                                                                        const Data_SyncUser& user) const;
    std::optional<Data_SyncFolder> getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(int localFolderIdx,
                                                                                     const Data_SyncUser& user) const;

    // ---- Note sync rows ----------------------------------------------------
    QList<Data_SyncNote> getNoteListSyncDB(const Data_SyncUser& user) const;
    QList<Data_SyncNote> getNoteListWillSyncDB(const Data_SyncUser& user) const;
    QList<Data_SyncNote> getNoteListDivideCreatedSyncDB(const Data_SyncUser& user) const;
    QList<Data_SyncNote> getNoteListSyncDBByFolderIdx(int localFolderIdx, const Data_SyncUser& user) const;
    QList<Data_SyncNote> getNoteListSyncDBByServerFolderIdx(const QString& servfolderid,
                                                            const Data_SyncUser& user) const;
    std::optional<Data_SyncNote> getNoteFromSyncDBByServerNoteIdx(const QString& servnoteid,
                                                                  const Data_SyncUser& user) const;
    std::optional<Data_SyncNote> getNoteFromSyncDBByLocalNoteIdx(int localNoteIdx, const Data_SyncUser& user) const;
    [[nodiscard]] bool updateAllSyncNoteWithLocalFolderId(int localFolderIdx, const QString& serverFid,
                                                          const Data_SyncUser& user);

};
