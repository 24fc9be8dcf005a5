#include "app/syncapp/SyncAppDrive.h"

#include "drive/client/DriveClient.h"
#include "drive/engine/GoogleSync.h"
#include "drive/session/GoogleWebSignIn.h"
#include "app/sync/SyncEngine.h"
#include "platform/core/MainThread.h"
#include "platform/core/Strings.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/secrets/ServiceConfig.h"
#include "platform/ui/Alerts.h"
#include "store/DBAccess.h"
#include "store/ports/DriveStore.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <mutex>

namespace SyncAppDrive {

namespace {

// One client per set of endpoints, so a changed setting reaches the next
// call. Never destroyed: their threads serve the process to its end, and an
// engine may still hold an earlier one.
DriveClient* clientIn(QList<DriveClient*>& clients, const DriveClientOptions& options = {})
{
    const DriveEndpoints endpoints = DriveEndpoints::fromSettings();
    for (DriveClient* c : clients) {
        const DriveEndpoints& e = c->endpoints();
        if (e.apiBase == endpoints.apiBase && e.authUrl == endpoints.authUrl && e.tokenUrl == endpoints.tokenUrl)
            return c;
    }
    auto* client = new DriveClient(endpoints, std::make_shared<SessionAuthorizer>(endpoints.tokenUrl), options);
    clients.append(client);
    return client;
}

std::mutex gClientsMutex;

// Who hears of the engine's repeated requests; main thread only.
struct RetryListener {
    QPointer<QObject> context;
    std::function<void()> heard;
};
RetryListener& retryListener()
{
    static RetryListener listener;
    return listener;
}

// Each repeat of a request is told to the listener, on the main thread.
DriveClientOptions engineOptions()
{
    DriveClientOptions options = syncEngineClientOptions();
    options.onRetry = [] {
        MainThread::post([] {
            RetryListener& l = retryListener();
            if (l.context && l.heard)
                l.heard();
        });
    };
    return options;
}

// The engine's own: stopping a sync aborts every call of its client, which
// must not end an import or export the user runs meanwhile.
DriveClient* engineService()
{
    static QList<DriveClient*> clients;
    std::lock_guard<std::mutex> lock(gClientsMutex);
    return clientIn(clients, engineOptions());
}

} // namespace

void onEngineRetry(QObject* context, std::function<void()> heard)
{
    retryListener() = RetryListener{context, std::move(heard)};
}

// The Drive client of the signed-in session, for the account query and the
// import and export screens.
DriveClient* service()
{
    static QList<DriveClient*> clients;
    std::lock_guard<std::mutex> lock(gClientsMutex);
    return clientIn(clients);
}

std::unique_ptr<SyncEngine> makeEngine()
{
    // The engine reaches the shared store only through its port.
    if (!gDBAccess)
        return nullptr;
    DriveStore store(*gDBAccess);
    auto drive = std::make_unique<SyncEngineOf<GoogleSync>>(store);
    drive->engine().makeService = [] { return engineService(); };
    return drive;
}

bool setUp()
{
    const QString id = ServiceConfig::googleClientId();
    const QString secret = ServiceConfig::googleClientSecret();
    if (id.isEmpty() || secret.isEmpty())
        return false;
    GoogleSession::setSharedSessionID(id, secret, kGoogleKeychainItemName);
    return true;
}

void signIn(QObject* context, DesktopBrowser::PageWatcher page, std::function<void(SignInBackend::Outcome)> done)
{
    // The web sign-in in the desktop browser; its OAuth 2 library loads now,
    // with the sign-in module. It lives as long as the screen that waits.
    auto* flow = new GoogleWebSignIn(DriveEndpoints::fromSettings(), context);
    flow->setPageWatcher(std::move(page));
    flow->authenticateWithViewController(context, [flow, done](const DriveError& error) {
        flow->deleteLater();
        // Every cancel or failure is the same one error: the screen stays, ready for another try.
        done(error ? SignInBackend::Outcome::Cancelled : SignInBackend::Outcome::SignedIn);
    });
}

void readAccount(QObject* context, std::function<void(DriveAccount, AccountQueryError)> done)
{
    DriveClient* drive = service();
    if (!drive) {
        done({}, AccountQueryError{true, 0, QStringLiteral("no Drive service")});
        return;
    }
    drive->about(context, [done](const DriveAbout& about, const DriveError& error) {
        if (error) {
            done({}, AccountQueryError{true, error.httpStatus, error.toString()});
            return;
        }
        DriveAccount a;
        // The sign-in's own address names the account; the about record's is the fallback.
        a.email = GoogleSession::sharedSession()->authorizer().value(QStringLiteral("email")).toString();
        if (a.email.isEmpty())
            a.email = about.emailAddress;
        a.quotaUsed = about.quotaBytesUsed;
        a.quotaTotal = about.quotaBytesTotal;
        done(a, {});
    });
}

} // namespace SyncAppDrive
