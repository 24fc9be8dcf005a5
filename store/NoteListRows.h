#pragma once
// Turns the rows of the list, month and full-item statements into Data_Note
// items, leaving out the notes of locked folders (while a passcode lock is in
// force) or of folders that do not sync, as the caller asks. Use under the
// store lock, or, after learnFolders(), on a connection of its own without it.

#include "store/DBAccess.h"

#include <QHash>
#include <QList>
#include <QStringList>

class DBStatement;

namespace NoteListRows {

class Reader {
public:
    Reader(DBAccess& db, bool dropLockedFolders, bool dropNotSyncedFolders = false)
        : db_(db), dropLocked_(dropLockedFolders), dropNotSynced_(dropNotSyncedFolders) {}

    // Decides every cached folder now (call under the store lock), so that
    // reading needs the store no more: a folder not in the cache then counts
    // as no folder, as the cache would answer for it.
    void learnFolders();
    // Reads through `connection` instead of the store's own (null: the store's).
    void setConnection(sqlite3* connection) { connection_ = connection; }

    // Rows of a list or month statement (NoteListQuery); withSummary: the
    // statement has the summary and extraint2 columns, and the summary follows
    // the view mode's rule. A statement that fails gives no rows.
    QList<Data_Note> readList(const QString& sql, const QStringList& binds, bool withSummary, int listviewmode);
    // Rows of a full-item statement (columns read by name).
    QList<Data_Note> readFull(const QString& sql);

private:
    // False when the row's folder keeps it out of the result.
    bool keep(int folderidx);
    bool decide(const DBAccess::FolderRef& folder) const;
    // A new item of that kind with every other field at its default.
    Data_Note blank(int kind);

    DBAccess& db_;
    bool dropLocked_;
    bool dropNotSynced_;
    bool learned_ = false;
    sqlite3* connection_ = nullptr;
    QHash<int, bool> keepByFolder_;
    QHash<int, Data_Note> blankByKind_;
};

} // namespace NoteListRows
