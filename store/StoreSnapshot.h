#pragma once
// The store as it stood at one moment, for a long read (a backup): a
// read-only connection of its own with one read transaction open from the
// construction to the destruction, so every read sees the same moment while
// the store's writers go on.
//
// With the write-ahead log the store lock is never taken: the screens' reads
// and writes do not wait for the snapshot. Without it (the rollback journal
// stays on file systems that cannot share the log's index), an open reader
// would keep every commit out, and the store's writes would fail as busy:
// the snapshot then holds the store lock for its whole life, and writers
// wait for it instead of failing.
//
// Use on one thread, off the UI thread; the store must outlive the snapshot
// (a worker hold). Reads answer their empty values on failure and count the
// failure for the thread (StoreErrorCheck), as the store's own reads do.
//
//     StoreSnapshot snapshot(store);
//     if (!snapshot.ok()) return fail();
//     const StoreErrorCheck check;
//     for (int idx : snapshot.noteIdxs(1, 0)) { ... snapshot.note(idx) ... }
//     if (check.failed()) return fail();

#include "model/Data_Folder.h"
#include "model/Data_Note.h"
#include "store/DBAccess.h"

#include <QHash>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

struct sqlite3;

class StoreSnapshot {
public:
    explicit StoreSnapshot(DBAccess& store);
    ~StoreSnapshot();
    StoreSnapshot(const StoreSnapshot&) = delete;
    StoreSnapshot& operator=(const StoreSnapshot&) = delete;

    // False when the moment could not be fixed (no connection, or the file
    // could not be read): then every read answers empty.
    bool ok() const { return db_ != nullptr; }
    // Whether the snapshot holds the store lock (no write-ahead log).
    bool holdsStoreLock() const { return storeLock_.owns_lock(); }

    // As DBAccess::getFolderListForSync.
    QList<Data_Folder> folderListForSync();
    // The index of every note, in the order of that list order (NoteSort's
    // listorder and listorder2); ties by index.
    QList<int> noteIdxs(int listorder, int listorder2);
    // As DBAccess::getNoteWithIdx and getNoteBodyColumns.
    std::optional<Data_Note> note(int idx);
    DBAccess::NoteBodyColumns bodyColumns(int idx);
    // As DBAccess::getTagsStrFromTagInfoStr, with the tag names of this moment.
    QString tagNames(const QString& tagInfo);

private:
    bool fix();   // BEGIN and the first read; false when it failed

    std::unique_lock<StoreLock> storeLock_;   // declared first: released last
    sqlite3* db_ = nullptr;
    std::optional<QHash<int, QString>> tagNames_;   // read at the first use
};
