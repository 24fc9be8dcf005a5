#pragma once
// What the application shell calls at start to bring up the store:
//
//   if (storeStartNeedsOverlay()) show "Updating DB..." and let it draw;
//   QString error;
//   if (!createSharedStore(&error) || !DBUpdate(&error)) { show error; stop }
//
// Both calls are idempotent: createSharedStore keeps an existing gDBAccess,
// DBUpdate does nothing at the latest version.

#include <QString>

// True when the data folder is missing (first start or an older layout to
// move) or the shared store exists and its version is below the latest.
bool storeStartNeedsOverlay();

// Creates gDBAccess when there is none (DBAccess::create). False, with a text
// for the user, when the database cannot be used; the file is left as it was.
bool createSharedStore(QString* errorText);

// The shell's upgrade driver: when gDBAccess's version is below the latest,
// runs the whole upgrade in one transaction. False, with a text for the user,
// when it was rolled back (the file is as it was) or there is no store.
bool DBUpdate(QString* errorText);

// Closes and forgets gDBAccess (the end of the run; tests).
void destroySharedStore();
