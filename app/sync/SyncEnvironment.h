#pragma once
// What the sync control needs of the world around it, as replaceable calls:
// the engines, the two services' sessions and account queries, the sign-in,
// error and service-choice screens, the browser and the work kept off the
// main thread. The app's assembly fills it with the real ones; tests give
// fakes. Every answer runs on the main thread.

#include "sync/SyncErrorList.h"
#include "sync/settingsmodel/SyncFailureWords.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;
class SyncEngine;

// The note service's account as its user store, note store and accounting
// report it.
struct NoteServiceAccount {
    QString username;           // the service's user name
    bool chinaHost = false;     // the session is bound to the China service
    int64_t uploaded = 0;       // this month's uploaded bytes
    int64_t uploadLimit = 0;    // the month's upload limit in bytes
    bool premium = false;
    double uploadLimitEnd = 0;  // seconds since 1970
};

// Drive's about record of the signed-in account.
struct DriveAccount {
    QString email;
    int64_t quotaUsed = 0;
    int64_t quotaTotal = 0;
};

// How the about query failed: nothing (ok), or with its HTTP status (0: no answer).
struct AccountQueryError {
    bool failed = false;
    int httpStatus = 0;
    QString text;
};

struct SyncEnvironment {
    // The engine of site 1 (drive) or 2 (note service); null: not available.
    std::function<std::unique_ptr<SyncEngine>(int site)> makeEngine;
    // Sets up the site's shared session and answers whether it is signed in.
    std::function<bool(int site)> signedIn;
    std::function<void(int site)> signOut;
    // Whether the stored sign-ins have been read (the keychain may take its
    // time), and a call once they are, on the main thread while context lives.
    std::function<bool()> signInsKnown;
    std::function<void(QObject* context, std::function<void()>)> whenSignInsKnown;
    // Reads the signed-in note-service account (off the main thread); the
    // answer is empty when it could not be read, with what happened.
    std::function<void(QObject* context, std::function<void(std::optional<NoteServiceAccount>, SyncFailure)>)>
        readNoteServiceAccount;
    // Drive's about query for the signed-in account.
    std::function<void(QObject* context, std::function<void(DriveAccount, AccountQueryError)>)> readDriveAccount;
    // The screens: sign-in for a site (answer code, service choice), the
    // error screen (answer code), the service chooser (answer code).
    std::function<void(QWidget* over, int site, bool expired, std::function<void(int code, int extraInfo)>)> showSignIn;
    std::function<void(QWidget* over, const QList<std::shared_ptr<SyncErrorList>>& lists, std::function<void(int code)>)>
        showErrors;
    std::function<void(QWidget* over, bool portrait, std::function<void(int code)>)> showChooser;
    std::function<void(const QUrl&)> openUrl;
    // Runs work off the main thread, then done on the main thread while context lives.
    std::function<void(QObject* context, std::function<void()> work, std::function<void()> done)> offMain;
    // Calls retrying (while context lives) whenever an engine's request got no
    // answer and is tried again.
    std::function<void(QObject* context, std::function<void()> retrying)> watchRetries;
    // The reminders and badge after a sync changed notes.
    std::function<void()> resetAlarms;
};

// offMain on the global thread pool.
void runOffMain(QObject* context, std::function<void()> work, std::function<void()> done);
