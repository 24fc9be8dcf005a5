/*
 * Sets up the process-wide state that Drive tests need and takes it down again. The fixture joins
 * an in-memory secret store, a fake Drive and the shared session under one client id and secret.
 * signInAppTo does the like for code that reads its settings from the environment, and
 * clearAppDriveSettings undoes that environment.
 */
#include "DriveTestSupport.h"

#include "drive/client/DriveEndpoints.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/secrets/SecretStore.h"

#include "TempHome.h"

#include <QDateTime>

DriveFixtureBase::DriveFixtureBase()
    : home(std::make_unique<TempHome>()), keychain(std::make_shared<MemorySecretStore>()),
      fake(std::make_unique<FakeDrive>())
{
    // The store is put in place before the session is reset and given its id, so what the new
    // session saves lands in this test's memory.
    SecretStore::setShared(keychain);
    GoogleSession::resetShared();
    fake->setClient(QStringLiteral("test-client.apps"), QStringLiteral("test-secret"));
    GoogleSession::setSharedSessionID(QStringLiteral("test-client.apps"), QStringLiteral("test-secret"),
                                      kGoogleKeychainItemName);
}

DriveFixtureBase::~DriveFixtureBase()
{
    fake.reset();
    // The session is dropped while its store is still set; the store goes last.
    GoogleSession::resetShared();
    SecretStore::setShared(nullptr);
}

void DriveFixtureBase::signIn(const QDateTime& expiry)
{
    const FakeDrive::Tokens t = fake->issueTokens();
    GoogleSession::sharedSession()->saveSignIn(t.refresh, t.access, QStringLiteral("user@example.test"), expiry);
}

void DriveFixtureBase::signIn()
{
    signIn(QDateTime());
}

DriveEndpoints DriveFixtureBase::endpoints() const
{
    const QString base = fake->baseUrl();
    return {QUrl(base), QUrl(base + QStringLiteral("/o/oauth2/auth")), QUrl(base + QStringLiteral("/o/oauth2/token"))};
}

bool signInAppTo(FakeDrive& drive, const QString& email)
{
    drive.setClient(QStringLiteral("cid"), QStringLiteral("csecret"));
    drive.setUserEmail(email);
    const FakeDrive::Tokens tokens = drive.issueTokens();
    // Environment variables outlive the test that set them, so a caller must pair this with
    // clearAppDriveSettings().
    qputenv("VQ_GOOGLE_CLIENT_ID", "cid");
    qputenv("VQ_GOOGLE_CLIENT_SECRET", "csecret");
    qputenv("VQ_GOOGLE_API_URL", drive.baseUrl().toUtf8());
    qputenv("VQ_GOOGLE_AUTH_URL", (drive.baseUrl() + QStringLiteral("/o/oauth2/auth")).toUtf8());
    qputenv("VQ_GOOGLE_TOKEN_URL", (drive.baseUrl() + QStringLiteral("/o/oauth2/token")).toUtf8());
    GoogleSession::setSharedSessionID(QStringLiteral("cid"), QStringLiteral("csecret"), kGoogleKeychainItemName);
    return GoogleSession::sharedSession()->saveSignIn(tokens.refresh, tokens.access, email);
}

void clearAppDriveSettings()
{
    // These names must match the ones set in signInAppTo.
    for (const char* name : {"VQ_GOOGLE_CLIENT_ID", "VQ_GOOGLE_CLIENT_SECRET", "VQ_GOOGLE_API_URL",
                             "VQ_GOOGLE_AUTH_URL", "VQ_GOOGLE_TOKEN_URL"})
        qunsetenv(name);
}
