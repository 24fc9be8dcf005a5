#pragma once
// What the backup (archive writer, restore merge, transfer, Wi-Fi server and
// their screens) may do with the store, and nothing more. A handle over the
// store: copies reach the same store, so a part that may outlive its maker
// (a job on a worker thread, a screen) keeps a copy of its own. Reads are
// const (a const port still reads the store); writes, changes and the lock
// are not.
//
// Groups of writes go through change() (StoreChange's contract: its own
// transaction, or a savepoint inside the caller's); include
// "store/StoreChange.h" to use it.

#include "model/Data_Folder.h"
#include "model/Data_Note.h"
#include "store/WorkerHolds.h"
#include "store/ports/StorePort.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

class DBAccess;
class StoreChange;
class StoreSnapshot;

class BackupStore : public StorePort {
public:
    using FolderRef = std::shared_ptr<Data_Folder>;

    explicit BackupStore(DBAccess& db) : StorePort(db) {}

    // holdForWorker() comes from StorePort.

    // For a long write done in short store changes, between two of them (not
    // holding the lock): the threads queued for the store lock have it first
    // (StoreLock::letQueuedIn), and a write-ahead log grown long is folded
    // into the file without the lock (DBAccess::foldLog), so that no later
    // commit stops to do it under the lock.
    void betweenPieces();

    // The store as it stands now, for a long read on this thread
    // (store/StoreSnapshot.h: its own connection, never the store lock with
    // the write-ahead log). Never null; ok() says whether it can be read.
    std::unique_ptr<StoreSnapshot> snapshot() const;

    // Folders.
    QList<Data_Folder> getFolderListForSync() const;
    FolderRef getFolderWithIdx(int idx) const;
    QList<FolderRef> getFoldersWithTitle(const QString& title) const;
    [[nodiscard]] int insertFolderWithTitle(const QString& title, const QString& defaultcalendar,
                                            const QString& defaultreminderlist, int icon, int theme, bool lock,
                                            int fontIdx, int fontSize, int bgIdx, int listViewMode, int listOrder,
                                            int listOrder2, bool sync, int type, int themetype, int filter);

    // Notes.
    QList<Data_Note> getNoteListByFolderIdxFull(int folderIdx, int orderType, int orderType2, NoteDate beginDate,
                                                NoteDate endDate, bool showProtectedNoteForAllNote,
                                                bool showNotSyncNote) const;
    std::optional<Data_Note> getNoteWithIdx(int idx) const;
    QString getNoteTextByIdx(int idx) const;
    int findNoteWithTitle(const QString& title, const QString& text);
    [[nodiscard]] std::optional<Data_Note> insertNoteWithNoteData(Data_Note& note, const QString& text,
                                                                  const QString& summarySource);

    // Attachment columns and their files.
    QString getNoteAttachInfo(int idx) const;
    QString getNoteAttachImage(int idx) const;
    QString getNoteAttachDraw(int idx) const;
    QString getNoteAttachMap(int idx) const;
    [[nodiscard]] bool updateNoteAttachInfo(const QString& attachinfo, int idx, bool fromsync);
    [[nodiscard]] bool updateNoteAttachWithImageArray(const QStringList& names, int idx, bool fromsync);
    [[nodiscard]] bool updateNoteAttachWithDrawArray(const QStringList& names, int idx, bool fromsync);
    [[nodiscard]] bool updateNoteAttachWithMapInfo(const QString& mapInfo, int idx, bool fromsync);
    void removeFilesAfterCommit(const QStringList& paths);

    // Tags (names joined by "," and their stored form).
    QString getTagInfoStrFromTagsStr(const QString& names) const;
    QString getTagsStrFromTagInfoStr(const QString& tags) const;

};
