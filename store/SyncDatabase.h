#pragma once
// The bulk marking of one account's sync bookkeeping, as the sign-in screens
// and the Drive engine call it: class operations over the process-wide store
// (DBAccess::syncEvernoteAllData and its two companions). Each returns false
// without a store, for an account that is not stored, or when the pass could
// not be committed.

#include "store/DBAccess.h"

class SyncDatabase {
public:
    // Seeds or refreshes the account's folder, note and (note service) tag
    // rows. Serves accounts of both services despite its name.
    [[nodiscard]] static bool syncEvernoteAllData(const Data_SyncUser& user)
    {
        return gDBAccess && gDBAccess->syncEvernoteAllData(user);
    }
    // Seeds or refreshes the note rows of one folder's notes (0: every note).
    [[nodiscard]] static bool syncEvernoteNote(int folderIdx, const Data_SyncUser& user)
    {
        return gDBAccess && gDBAccess->syncEvernoteNote(folderIdx, user);
    }
    // Turns the account's folder and note rows back into new rows.
    [[nodiscard]] static bool syncAllResetData(const Data_SyncUser& user)
    {
        return gDBAccess && gDBAccess->syncAllResetData(user);
    }
};
