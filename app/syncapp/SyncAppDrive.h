#pragma once
// The Drive side of the app's sync control: its session set-up, web sign-in
// and about query (apart, as the Drive client's names differ from the note
// service client's).

#include "app/sync/SyncEnvironment.h"
#include "sync/screens/EvernoteRegDlg.h"

#include <functional>
#include <memory>

class DriveClient;
class QObject;

namespace SyncAppDrive {

// Sets up the shared Drive session; false without a client id and secret.
bool setUp();
// The Drive client of the signed-in session (made on first use).
DriveClient* service();
// The Drive engine, on a client of its own: a stop aborts the calls of its
// client, never those of the import and export screens on service().
std::unique_ptr<SyncEngine> makeEngine();
void signIn(QObject* context, DesktopBrowser::PageWatcher page, std::function<void(SignInBackend::Outcome)> done);
// heard runs on the main thread, while context lives, whenever the engine's
// client repeats a request the service did not answer (the last context given wins).
void onEngineRetry(QObject* context, std::function<void()> heard);
void readAccount(QObject* context, std::function<void(DriveAccount, AccountQueryError)> done);

} // namespace SyncAppDrive
