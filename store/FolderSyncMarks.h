#pragma once
// The sync folder rows that folder inserts and rewrites leave for every sync
// account. Used by the folder files of the store, under the store lock.

#include <QString>

class DBAccess;

namespace FolderSyncMarks {

// A new folder: one row per account, marked created (0x1), with the title as
// the user gave it, localupdate = when, dosync = sync.
[[nodiscard]] bool folderCreated(DBAccess& store, int folderIdx, const QString& title, double when, bool sync);

// A rewritten folder: each account's live row (not marked deleted) gets 0x8
// when sync was switched back on (dosync 0 -> true), else 0x2, and dosync
// follows the folder. Accounts without a live row get none.
[[nodiscard]] bool folderChanged(DBAccess& store, int folderIdx, bool sync);

} // namespace FolderSyncMarks
