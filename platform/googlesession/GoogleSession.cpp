/*
 * Holds the one shared session and carries its sign-in between the SecretStore and memory.
 * g_sessionMutex guards the pointer and mutex_ the fields; where both are needed, g_sessionMutex
 * is taken first. The store is read and written with mutex_ released, so methods copy what they
 * need, use the store, then lock again to install the result. A sign-in counts as usable only with
 * a refresh token and a matching client id.
 */
#include "platform/googlesession/GoogleSession.h"

#include "platform/secrets/SecretStore.h"

#include <QJsonDocument>
#include <memory>

namespace {
QMutex g_sessionMutex;
std::unique_ptr<GoogleSession> g_session;
}


// Leaves an installed authorizer as it is. When this call creates the session, sharedSession()
// later returns it without loading, so isAuthenticated() must run before a stored sign-in takes
// effect.
void GoogleSession::setSharedSessionID(const QString& clientId, const QString& clientSecret,
                                       const QString& keychainItemName)
{
    QMutexLocker lock(&g_sessionMutex);
    if (!g_session)
        g_session.reset(new GoogleSession());
    QMutexLocker inner(&g_session->mutex_);
    g_session->clientId_ = clientId;
    g_session->clientSecret_ = clientSecret;
    g_session->keychainItemName_ = keychainItemName;
}

GoogleSession* GoogleSession::sharedSession()
{
    GoogleSession* made = nullptr;
    {
        QMutexLocker lock(&g_sessionMutex);
        if (g_session)
            return g_session.get();
        g_session.reset(new GoogleSession());
        // clientId_ is still empty at this point, so the load below accepts only a stored sign-in
        // whose client_id is empty or absent.
        g_session->keychainItemName_ = kGoogleKeychainItemName;
        made = g_session.get();
    }
    // The stored sign-in comes from memory (SecretStore): no lock is held
    // while it is read.
    made->loadStoredSignIn();
    return made;
}

void GoogleSession::resetShared()
{
    QMutexLocker lock(&g_sessionMutex);
    // Pointers handed out by sharedSession() must not be used after this.
    g_session.reset();
}

bool GoogleSession::loadStoredSignIn()
{
    QString item, clientId;
    {
        QMutexLocker lock(&mutex_);
        item = keychainItemName_;
        clientId = clientId_;
    }
    // A missing item, a failed read or bytes that are not a JSON object all leave signIn empty,
    // and so not usable.
    QByteArray bytes;
    QJsonObject signIn;
    if (!item.isEmpty() && SecretStore::shared()->read(item, &bytes))
        signIn = QJsonDocument::fromJson(bytes).object();

    // Only a sign-in that can be refreshed authorises: an access token alone
    // stops working within the hour.
    const bool usable = !signIn.value(QStringLiteral("refresh_token")).toString().isEmpty()
        && signIn.value(QStringLiteral("client_id")).toString() == clientId;
    // An unusable result also clears the authorizer installed before. A stored access token
    // without a refresh token sets expired_; a full sign-in for another client id, not marked
    // expired, does not.
    QMutexLocker lock(&mutex_);
    install(usable ? signIn : QJsonObject());
    // Marked so, or kept from before with an access token it cannot renew.
    expired_ = !usable
        && (signIn.value(QStringLiteral("expired")).toBool()
            || (signIn.value(QStringLiteral("refresh_token")).toString().isEmpty()
                && !signIn.value(QStringLiteral("access_token")).toString().isEmpty()));
    return usable;
}

bool GoogleSession::isAuthenticated()
{
    return loadStoredSignIn();
}

void GoogleSession::logout()
{
    SecretStore::shared()->remove(kGoogleKeychainItemName);
    QMutexLocker lock(&mutex_);
    install(QJsonObject());
    expired_ = false;
}

void GoogleSession::markExpired()
{
    QString item;
    QJsonObject left;
    {
        QMutexLocker lock(&mutex_);
        item = keychainItemName_.isEmpty() ? kGoogleKeychainItemName : keychainItemName_;
        left.insert(QStringLiteral("client_id"), clientId_);
        // The email has to be taken before install() empties authorizer_.
        left.insert(QStringLiteral("email"), authorizer_.value(QStringLiteral("email")));
        install(QJsonObject());
        expired_ = true;
    }
    // The record holds no refresh token, so the next load finds it unusable but expired. If it
    // cannot be written, the item is removed, lest the refused refresh token be loaded again.
    left.insert(QStringLiteral("expired"), true);
    if (!SecretStore::shared()->write(item, QJsonDocument(left).toJson(QJsonDocument::Compact)))
        SecretStore::shared()->remove(item);
}

bool GoogleSession::signInExpired() const
{
    QMutexLocker lock(&mutex_);
    return expired_;
}

bool GoogleSession::hasAuthorizer() const
{
    QMutexLocker lock(&mutex_);
    return !authorizer_.isEmpty();
}

QString GoogleSession::clientId() const { QMutexLocker l(&mutex_); return clientId_; }
QString GoogleSession::clientSecret() const { QMutexLocker l(&mutex_); return clientSecret_; }
QString GoogleSession::keychainItemName() const { QMutexLocker l(&mutex_); return keychainItemName_; }

QJsonObject GoogleSession::authorizer() const
{
    QMutexLocker lock(&mutex_);
    return authorizer_;
}

GoogleSession::Token GoogleSession::token() const
{
    QMutexLocker lock(&mutex_);
    return token_;
}

// Replaces authorizer_ and token_ together, so that both describe the same sign-in. A missing
// expiry parses to an invalid QDateTime, which stands for unknown.
void GoogleSession::install(const QJsonObject& signIn)
{
    authorizer_ = signIn;
    token_.installed = !signIn.isEmpty();
    token_.accessToken = signIn.value(QStringLiteral("access_token")).toString();
    token_.expiry = QDateTime::fromString(signIn.value(QStringLiteral("expiry")).toString(), Qt::ISODate);
}

bool GoogleSession::saveSignIn(const QString& refreshToken, const QString& accessToken, const QString& email,
                               const QDateTime& expiry)
{
    QJsonObject signIn;
    QString item;
    {
        QMutexLocker lock(&mutex_);
        signIn.insert(QStringLiteral("client_id"), clientId_);
        item = keychainItemName_;
    }
    signIn.insert(QStringLiteral("refresh_token"), refreshToken);
    signIn.insert(QStringLiteral("access_token"), accessToken);
    signIn.insert(QStringLiteral("email"), email);
    // Kept in UTC so that a later change of time zone does not shift it: 14:30 at UTC+2 is stored
    // as 12:30:00Z.
    if (expiry.isValid())
        signIn.insert(QStringLiteral("expiry"), expiry.toUTC().toString(Qt::ISODate));
    if (item.isEmpty())
        return false;
    // A refused write returns before install(), so the earlier authorizer and expired_ stay as
    // they were.
    if (!SecretStore::shared()->write(item, QJsonDocument(signIn).toJson(QJsonDocument::Compact)))
        return false;
    QMutexLocker lock(&mutex_);
    install(signIn);
    expired_ = false;
    return true;
}
