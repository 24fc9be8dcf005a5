#pragma once
// Which side of a synced Drive item changed since the last sync, by the one
// conflict rule of both engines (sync/ConflictRule.h) with the Drive file's
// modifiedDate as the server time.

#include "drive/model/DriveFile.h"
#include "sync/ConflictRule.h"

class Data_SyncFolder;
class Data_SyncNote;
class DriveStore;

using DriveSide = SyncNewer;

namespace DriveTimeRule {

// servKept/localKept: the times the sync row kept; serverNow/localNow: the
// items' present times (a missing local item counts as 0). All in seconds
// since 1970; Drive's fractions of a second are kept.
DriveSide compare(double servKept, double serverNow, double localKept, double localNow);

// The note's row against its Drive file: S is the file's modifiedDate, L the
// local note's regdate (read through store; 0 when the note is missing).
DriveSide compareNoteTime(DriveStore& store, const Data_SyncNote& row, const DriveFile& file);
// The same for a folder's row and its Drive folder.
DriveSide compareFolderTime(DriveStore& store, const Data_SyncFolder& row, const DriveFile& folder);

} // namespace DriveTimeRule
