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

#include <memory>

class DBAccess;

// True when the data folder is missing (first start or an older layout to
// move) or the shared store exists and its version is below the latest.
bool storeStartNeedsOverlay();

// Creates gDBAccess when there is none (DBAccess::create). False, with a text
// for the user, when the database cannot be used; the file is left as it was.
bool createSharedStore(QString* errorText);

// createSharedStore's work without making the store the shared one, on any
// thread (a start opening it beside its window): only when the data folder and
// the database file exist (a first start or a folder to move is left to
// createSharedStore); attempted false otherwise. A store at the latest version
// has its indexes made here; an older one stays as it is for DBUpdate.
struct OpenedStore {
    bool attempted = false;
    std::unique_ptr<DBAccess> store;   // null when attempted and it failed
    QString error;                     // the text for the user then
};
OpenedStore openExistingStore();

// Makes an opened store (openExistingStore's) the shared one, as if
// createSharedStore had made it. False, and the store closed, when there is a
// shared one already.
bool adoptSharedStore(std::unique_ptr<DBAccess> store);

// The shell's upgrade driver: when gDBAccess's version is below the latest,
// runs the whole upgrade in one transaction. False, with a text for the user,
// when it was rolled back (the file is as it was) or there is no store.
bool DBUpdate(QString* errorText);

// Closes and forgets gDBAccess (the end of the run; tests).
void destroySharedStore();
