#pragma once
// Local-change bits of the sync bookkeeping rows (column belocalupdated).
// Bits are added with a bitwise OR, except "deleted", which is assigned alone.
// 0 means the row is in step with the server. The service codes (SyncSite)
// come with them.

#include "model/settingsblock/SyncSite.h"

namespace SyncBits {
enum : int {
    Created = 0x01,         // the server copy is to be created
    Changed = 0x02,         // the server copy is to be updated
    Deleted = 0x04,         // the server copy is to be deleted (assigned, never ORed)
    CompareFolder = 0x08,   // folders: compare the whole folder in the next run
    Moved = 0x10,           // notes: moved to another local folder (always with Changed)
    MergeFromServer = 0x20, // Drive folders: a whole-folder merge begun because another device switched
                            // the folder's sync on has not ended yet; kept here only, nothing to send
    RollCopy = 0x40,        // notes: roll-forward copy of a to-do already on the server
    LegacyChanged = 0x80,   // notes: treated like Changed by the note-service engine; never set
};
}

