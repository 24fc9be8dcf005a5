#pragma once
// Storing the account a sign-in brought: its row in the store (new or
// updated), and for a new account the seeding of its sync rows. Store work:
// called off the main thread. The settings that follow (user name, full-sync
// flag) are the caller's, on the main thread.

#include "app/sync/SyncEnvironment.h"

#include <QString>

namespace SyncAccounts {

// "name|ch" on the China service, else "name|us".
QString noteServiceUserName(const QString& name, bool chinaHost);
// Whole calendar days (local time) from now to end; negative once past.
int daysLeft(double now, double end);

struct Outcome {
    bool ok = false;       // every write succeeded
    bool isNew = false;    // the account was not stored before
    QString username;
};

// The note-service account under its "|us" or "|ch" name: updated when
// stored, else inserted and its sync rows matched to the local items.
Outcome storeNoteServiceAccount(const NoteServiceAccount& account, double now);
// The Drive account under its e-mail address: updated when stored, else
// inserted, the Drive rows of account 0 (made before any sign-in) handed to
// it, and its sync rows matched to the local items.
Outcome storeDriveAccount(const DriveAccount& account);

} // namespace SyncAccounts
