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
    double local = 0;
    if (const std::optional<Data_Note> note = store.getNoteWithIdx(row.localnoteid()))
        local = note->regdate().value_or(0);
    return compare(row.servupdate(), file.modifiedSeconds(), row.localupdate(), local);
}

DriveSide compareFolderTime(DriveStore& store, const Data_SyncFolder& row, const DriveFile& folder)
{
    double local = 0;
    if (const DBAccess::FolderRef f = store.getFolderWithIdx(row.localfolderid()))
        local = f->regdate().value_or(0);
    return compare(row.servupdate(), folder.modifiedSeconds(), row.localupdate(), local);
}

} // namespace DriveTimeRule
