#pragma once
// The words a start shows when the database cannot be read. A read that
// fails for a reason of the machine (a full disk, a folder that may not be
// written, a file that may not be read) must not call the user's file
// foreign: it is left as it is, and a start with the reason gone opens it.

#include <QString>

namespace StoreOpenWords {

// What is known of the failed read.
struct Failure {
    int sqliteCode = 0;      // extended SQLite result code of the read
    int systemErrno = 0;     // the errno behind it, 0 when none
    QString sqliteMessage;
    bool diskFull = false;   // the folder's file system has no room left
    bool fileReadable = true;
};

enum class Reason { Foreign, Damaged, DiskFull, FolderNotWritable, FileNotReadable, Other };

Reason reasonOf(const Failure& failure);

// The text for the user, naming the file at path.
QString text(const QString& path, const Failure& failure);

// The facts of the machine for a failure of the database at path: the
// folder's room and whether the file may be read.
Failure withMachineFacts(const QString& path, int sqliteCode, int systemErrno, const QString& sqliteMessage);

} // namespace StoreOpenWords
