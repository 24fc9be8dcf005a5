/*
 * Works out whether a sync service can be used, from its configured credentials and its shared
 * session. Missing credentials are reported before the session is touched; otherwise the session
 * is configured first and then asked whether it is authenticated.
 */
#include "settings/hub/SignInCheck.h"

#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/secrets/ServiceConfig.h"

#include <QStringList>

namespace SignInCheck {

State drive()
{
    const QString id = ServiceConfig::googleClientId();
    const QString secret = ServiceConfig::googleClientSecret();
    if (id.isEmpty() || secret.isEmpty())
        return State::Missing;
    // Must come before sharedSession(), so that the session asked below is the one for this
    // client.
    GoogleSession::setSharedSessionID(id, secret, kGoogleKeychainItemName);
    return GoogleSession::sharedSession()->isAuthenticated() ? State::SignedIn : State::NeedsSignIn;
}

State noteService()
{
    const QString key = ServiceConfig::evernoteConsumerKey();
    const QString secret = ServiceConfig::evernoteConsumerSecret();
    if (key.isEmpty() || secret.isEmpty())
        return State::Missing;
    EvernoteSession::setSharedSessionHost(ServiceConfig::evernoteHost(), key, secret);
    return EvernoteSession::sharedSession()->isAuthenticated() ? State::SignedIn : State::NeedsSignIn;
}

// Looks only at the settings, so it can be called for each table row without setting up a session.
bool configured(int service) { return missingSettings(service).isEmpty(); }

QString missingSettings(int service)
{
    QStringList out;
    // Any number other than 1 is treated as the note service. With both Drive values empty the
    // result is "google/client_id, google/client_secret"; with both set it is empty, which
    // configured() reads as true.
    if (service == 1) {
        if (ServiceConfig::googleClientId().isEmpty())
            out << QStringLiteral("google/client_id");
        if (ServiceConfig::googleClientSecret().isEmpty())
            out << QStringLiteral("google/client_secret");
    } else {
        if (ServiceConfig::evernoteConsumerKey().isEmpty())
            out << QStringLiteral("evernote/consumer_key");
        if (ServiceConfig::evernoteConsumerSecret().isEmpty())
            out << QStringLiteral("evernote/consumer_secret");
    }
    return out.join(QStringLiteral(", "));
}

} // namespace SignInCheck
