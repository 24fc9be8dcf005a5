#pragma once
// What the note-service stack (evernote/: the sync engine, the note bodies
// both ways, the one-way import and export) may ask of the store: the calls
// it makes, each as the store declares it, and its store changes opened
// here. The engine's creator makes it over the store and hands it down.
//
// A handle: copies reach the same store, so a part that outlives the call
// that handed it the port (the engine, its records, a job) keeps a copy.
// Reads are const (a const port still reads the store); writes, changes and
// the lock are not.
// Groups of writes go through change() (StoreChange's contract: its own
// transaction, or a savepoint inside the caller's); include
// "store/StoreChange.h" to use it.

#include "model/Data_Folder.h"
#include "model/Data_Note.h"
#include "store/Data_SyncFolder.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncTag.h"
#include "store/Data_SyncUser.h"
#include "store/ports/StorePort.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

class DBAccess;
class StoreChange;

class NoteServiceStore : public StorePort {
public:
    using FolderRef = std::shared_ptr<Data_Folder>;

    explicit NoteServiceStore(DBAccess& db) : StorePort(db) {}

    // ---- The store's state
    QList<Data_SyncUser> getUsers() const;
    void setSyncSite(int site);

    // ---- Folders
    QList<FolderRef> getFolderList() const;
    FolderRef getFolderWithIdx(int idx) const;
    FolderRef getFolderWithTitle(const QString& title) const;
    [[nodiscard]] FolderRef insertFolderForSync(const QString& title);
    [[nodiscard]] bool updateFolderWithFolderData(Data_Folder& folder);
    [[nodiscard]] bool updateFolderWithFolderDataForSync(Data_Folder& folder);
    [[nodiscard]] bool deleteFolderByDataForSync(Data_Folder* folder, bool alsoDelNote);

    // ---- Folder sync rows
    std::optional<Data_SyncFolder> getFolderFromSyncDBByLocalFolderIdx(int localFolderIdx,
                                                                       const QString& servfolderid,
                                                                       const Data_SyncUser& user) const;
    std::optional<Data_SyncFolder> getFolderFromSyncDBByLocalFolderIdx2(int localFolderIdx,
                                                                        const Data_SyncUser& user) const;
    std::optional<Data_SyncFolder> getFolderFromSyncDBByServerFolderIdx(const QString& servfolderid,
                                                                        const Data_SyncUser& user) const;
    QList<Data_SyncFolder> getFolderListByServerFolderIdx(const QString& servfolderid, const Data_SyncUser& user) const;
    QList<Data_SyncFolder> getFolderListWillSyncDB(const Data_SyncUser& user) const;

    // ---- Notes
    QList<Data_Note> getNoteListByFolderIdxFull(int folderIdx, int orderType, int orderType2, NoteDate beginDate,
                                                NoteDate endDate, bool showProtectedNoteForAllNote,
                                                bool showNotSyncNote) const;
    std::optional<Data_Note> getNoteWithIdx(int idx) const;
    QString getNoteTextByIdx(int idx) const;
    bool noteExists(int idx) const;
    std::optional<bool> noteExistsIfFree(int idx) const;
    [[nodiscard]] std::optional<Data_Note> insertNoteWithNoteData(Data_Note& note, const QString& text,
                                                                  const QString& summarySource);
    [[nodiscard]] std::optional<Data_Note> insertNoteWithNoteDataForSync(Data_Note& note, const QString& text,
                                                                         const QString& summarySource);
    [[nodiscard]] bool updateNoteWithNoteData(Data_Note& note, bool fromsync);
    [[nodiscard]] bool updateNoteWithNoteDataAndText(Data_Note& note, const QString& text,
                                                     const QString& summarySource, bool fromsync);
    [[nodiscard]] bool deleteNoteByDataForSync(const Data_Note* note);

    // ---- Note sync rows
    std::optional<Data_SyncNote> getNoteFromSyncDBByLocalNoteIdx(int localNoteIdx, const Data_SyncUser& user) const;
    std::optional<Data_SyncNote> getNoteFromSyncDBByServerNoteIdx(const QString& servnoteid,
                                                                  const Data_SyncUser& user) const;
    QList<Data_SyncNote> getNoteListSyncDB(const Data_SyncUser& user) const;
    QList<Data_SyncNote> getNoteListWillSyncDB(const Data_SyncUser& user) const;
    QList<Data_SyncNote> getNoteListSyncDBByFolderIdx(int localFolderIdx, const Data_SyncUser& user) const;
    QList<Data_SyncNote> getNoteListSyncDBByServerFolderIdx(const QString& servfolderid, const Data_SyncUser& user) const;
    QList<Data_SyncNote> getNoteListDivideCreatedSyncDB(const Data_SyncUser& user) const;

    // ---- Attachment columns and their files
    QString getNoteAttachInfo(int idx) const;
    QString getNoteAttachImage(int idx) const;
    QString getNoteAttachDraw(int idx) const;
    QString getNoteAttachMap(int idx) const;
    [[nodiscard]] bool updateNoteAttachInfo(const QString& attachinfo, int idx, bool fromsync);
    [[nodiscard]] bool updateNoteAttachWithImageArray(const QStringList& names, int idx, bool fromsync);
    [[nodiscard]] bool updateNoteAttachWithDrawArray(const QStringList& names, int idx, bool fromsync);
    [[nodiscard]] bool updateNoteAttachWithMapInfo(const QString& mapInfo, int idx, bool fromsync);
    QStringList attachmentFilesOfNote(int idx, bool withMapDraw) const;
    void removeFilesAfterCommit(const QStringList& paths);

    // ---- Tags and their sync rows
    QStringList getTagsFromNote(int noteIdx) const;
    [[nodiscard]] int addTagByServer(const QString& name);
    [[nodiscard]] bool deleteTag(const QString& name, bool forceDelete, bool fromServer = false);
    void resetTagDic();
    [[nodiscard]] bool renameTagFromServer(const QString& servtagid, const QString& newName, const QString& oldName,
                                           int useridx);
    [[nodiscard]] bool linkTagsFromServer(const QStringList& servtagids, int noteIdx, int useridx);
    std::optional<Data_SyncTag> getTagFromSyncDB(int localTagIdx, int useridx) const;
    std::optional<Data_SyncTag> getTagFromSyncDBByServerTagGuid(const QString& servtagid, int useridx) const;
    std::optional<Data_SyncTag> getTagFromSyncDBByServerTagName(const QString& name, int useridx) const;
    QList<Data_SyncTag> getTagListFromWillSyncDB(int useridx) const;
};
