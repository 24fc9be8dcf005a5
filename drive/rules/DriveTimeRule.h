#pragma once
// Which side of a synced item changed since the last sync, by its times.
//
// A side counts as changed when its time moved by 6 whole seconds or more
// (the move cut toward zero) since the times the last sync kept; when both
// changed, the larger move wins and a tie goes to the local copy.

#include "drive/model/DriveFile.h"

class Data_SyncFolder;
class Data_SyncNote;

enum class DriveSide { Neither = 0, Server = 1, Local = 2 };

namespace DriveTimeRule {

// servKept/localKept: the times the sync row kept; serverNow/localNow: the
// items' present times (a missing local item counts as 0). All in seconds
// since 1970.
DriveSide compare(double servKept, double serverNow, double localKept, double localNow);

// The note's row against its Drive file: S is the file's modifiedDate, L the
// local note's regdate (read through the process-wide store; 0 when the note
// or the store is missing).
DriveSide compareNoteTime(const Data_SyncNote& row, const DriveFile& file);
// The same for a folder's row and its Drive folder.
DriveSide compareFolderTime(const Data_SyncFolder& row, const DriveFile& folder);

} // namespace DriveTimeRule
