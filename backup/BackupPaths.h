#pragma once
// The folders a backup uses, all under the data home, and the archive's name.

#include <QString>

namespace BackupPaths {

QString scratchFolder();    // Library/QuiloFolder/backup: archives being built or uploaded
QString tempFolder();       // Library/QuiloFolder/backup/temp: a restore's unpacked files
QString documents();        // Documents: the backups the user keeps
QString imageFolder();      // Library/QuiloFolder/image
QString drawFolder();       // Library/QuiloFolder/draw
QString mapFolder();        // Library/QuiloFolder/map

// "Quilo Backup <date>.qlb", the date as "yyyy-M-d HH-mm-ss".
QString archiveName(const QString& dateText);

// True for a name that can be used as a file name inside one folder: not
// empty, no "/", "\" or NUL, not "." or "..".
bool isPlainFileName(const QString& name);

} // namespace BackupPaths
