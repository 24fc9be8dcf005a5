/*
 * Connects the app to a Google account: the client credentials go into the shared session, a web
 * sign-in is checked against that session, and the account's address and quota are read through
 * the Drive service. Results arrive through done, which can run before the call returns.
 */
#include "shell/syncapp/SyncAppDrive.h"

#include "drive/client/DriveClient.h"
#include "drive/session/GoogleDriveService.h"
#include "drive/session/GoogleWebSignIn.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/secrets/ServiceConfig.h"

namespace SyncAppDrive {

bool setUp()
{
    const QString id = ServiceConfig::googleClientId();
    const QString secret = ServiceConfig::googleClientSecret();
    if (id.isEmpty() || secret.isEmpty())
        return false;
    GoogleSession::setSharedSessionID(id, secret, kGoogleKeychainItemName);
    return true;
}

void signIn(QObject* context, std::function<void(SignInBackend::Outcome)> done)
{
    using Outcome = SignInBackend::Outcome;
    // Without both credentials done runs at once, inside this call, and a failed sign-in also ends
    // as Cancelled, so the caller cannot tell these cases apart.
    if (!setUp()) {
        done(Outcome::Cancelled);
        return;
    }
    auto* web = new GoogleWebSignIn(DriveEndpoints::fromSettings(), context);
    web->authenticateWithViewController(context, [web, done](const DriveError& error) {
        // A reply without an error is not enough; the shared session must also report itself
        // authenticated.
        const bool ok = !error && GoogleSession::sharedSession()->isAuthenticated();
        // Deferred because this callback is invoked on behalf of web, which may still be on the
        // call stack.
        web->deleteLater();
        done(ok ? Outcome::SignedIn : Outcome::Cancelled);
    });
}

void readAccount(QObject* context, std::function<void(DriveAccount, AccountQueryError)> done)
{
    DriveClient* service = GoogleDriveService::driveService();
    if (!service) {
        // Status 0, as no request was made.
        done({}, AccountQueryError{true, 0, QStringLiteral("no Drive service")});
        return;
    }
    service->about(context, [done](const DriveAbout& about, const DriveError& error) {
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
