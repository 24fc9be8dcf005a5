#pragma once
// What the Drive tests share: a temporary home with an in-memory keychain, a
// fake Drive, the session's client id set to the fake's, and a way to wait
// for one completion.

#include "FakeDrive.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTemporaryDir;
class MemorySecretStore;
struct DriveEndpoints;

#include "drive/model/DriveError.h"
#include "platform/secrets/SecretStore.h"

#include <functional>

// One completion's values, filled on the test's thread.
template <class T>
struct Answer {
    T result{};
    DriveError error;
    int calls = 0;
    bool done() const { return calls > 0; }
    // A completion that fills this answer.
    std::function<void(const T&, const DriveError&)> take()
    {
        return [this](const T& r, const DriveError& e) {
            result = r;
            error = e;
            ++calls;
        };
    }
};

// The app's Drive settings pointed at drive (client "cid", secret
// "csecret") and the shared session signed in as email with tokens drive
// issued; false when the sign-in could not be stored.
bool signInAppTo(FakeDrive& drive, const QString& email);
// The settings signInAppTo set, removed.
void clearAppDriveSettings();

class DriveFixtureBase {
public:
    DriveFixtureBase();
    ~DriveFixtureBase();

    // Stores a sign-in with tokens the fake issued (expiry: invalid = unknown).
    void signIn(const class QDateTime& expiry);
    void signIn();
    DriveEndpoints endpoints() const;

    std::unique_ptr<class TempHome> home;
    std::shared_ptr<MemorySecretStore> keychain;
    std::unique_ptr<FakeDrive> fake;
    QObject context;   // completions are delivered to its thread
};
