/*
 * Turns the folder on screen into the folder a new note gets, and puts a default setting back to 0
 * when it names nothing usable. folderOf writes the settings itself; checkedOnStore only answers,
 * so a stale default stays until folderDeleted resets it.
 */
#include "store/NewNoteFolder.h"

#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"

namespace NewNoteFolder {

int folderOf(int shownFolderIdx, const FolderExists& exists)
{
    int* setting = nullptr;
    if (shownFolderIdx == -2)
        setting = &gSettings.OPT_TODAYNOTEFOLDER;
    else if (shownFolderIdx == 0 || shownFolderIdx == -1)
        setting = &gSettings.OPT_DEFAULTNOTEFOLDER;
    if (!setting)
        return shownFolderIdx;
    // A note filed under a folder that is not there would be counted in All
    // notes and shown nowhere else.
    if (*setting < 1 || (exists && !exists(*setting)))
        *setting = 0;
    return *setting;
}

int folderOf(int shownFolderIdx)
{
    // The empty function skips only the existence test: a default below 1 still becomes 0.
    if (!gDBAccess)
        return folderOf(shownFolderIdx, {});
    return folderOf(shownFolderIdx, storeHasFolder);
}

int checkedOnStore(int shownFolderIdx, int folderIdx)
{
    // Only an idx that came from a default is checked; a folder the user has open passes
    // unchanged.
    const bool fromDefault = shownFolderIdx == -2 || shownFolderIdx == 0 || shownFolderIdx == -1;
    if (!fromDefault || folderIdx < 1)
        return folderIdx;
    return storeHasFolder(folderIdx) ? folderIdx : 0;
}

bool folderDeleted(int idx)
{
    if (idx < 1)
        return false;
    bool changed = false;
    for (int* setting : {&gSettings.OPT_TODAYNOTEFOLDER, &gSettings.OPT_DEFAULTNOTEFOLDER})
        if (*setting == idx) {
            *setting = 0;
            changed = true;
        }
    return changed;
}

bool storeHasFolder(int idx)
{
    if (idx < 1 || !gDBAccess)
        return false;
    const DBAccess::FolderRef f = gDBAccess->getFolderWithIdx(idx);
    return f && f->idx() == idx && f->type() >= 0;
}

} // namespace NewNoteFolder
