/*
 * Collects the kept and present times of a synced item and leaves the verdict to the shared
 * conflict rule.
 */
#include "drive/rules/DriveTimeRule.h"

#include "store/Data_SyncFolder.h"
#include "store/Data_SyncNote.h"
#include "store/ports/DriveStore.h"

namespace DriveTimeRule {

DriveSide compare(double servKept, double serverNow, double localKept, double localNow)
{
    return compareSyncTimes(servKept, serverNow, localKept, localNow);
}

DriveSide compareNoteTime(DriveStore& store, const Data_SyncNote& row, const DriveFile& file)
{
    return compareNoteTimes(row, file.modifiedSeconds(), store.getNoteWithIdx(row.localnoteid()));
}

DriveSide compareFolderTime(DriveStore& store, const Data_SyncFolder& row, const DriveFile& folder)
{
    double local = 0;
    // A missing folder and one without a regdate both leave the local time at 0, so the rule still
    // gets four numbers.
    if (const DBAccess::FolderRef f = store.getFolderWithIdx(row.localfolderid()))
        local = f->regdate().value_or(0);
    return compare(row.servupdate(), folder.modifiedSeconds(), row.localupdate(), local);
}

} // namespace DriveTimeRule
