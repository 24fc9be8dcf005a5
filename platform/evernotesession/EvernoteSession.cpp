#include "platform/evernotesession/EvernoteSession.h"

#include "platform/secrets/SecretStore.h"

#include <QJsonDocument>
#include <memory>

namespace {
QMutex g_sessionMutex;
std::unique_ptr<EvernoteSession> g_session;
}

void EvernoteSession::setSharedSessionHost(const QString& host, const QString& consumerKey,
                                           const QString& consumerSecret)
{
    EvernoteSession* s = sharedSession();
    QMutexLocker lock(&s->mutex_);
    s->host_ = host;
    s->consumerKey_ = consumerKey;
    s->consumerSecret_ = consumerSecret;
}

EvernoteSession* EvernoteSession::sharedSession()
{
    QMutexLocker lock(&g_sessionMutex);
    if (!g_session)
        g_session.reset(new EvernoteSession());
    return g_session.get();
}

void EvernoteSession::resetShared()
{
    QMutexLocker lock(&g_sessionMutex);
    g_session.reset();
}

QJsonObject EvernoteSession::storedSignIn() const
{
    QByteArray bytes;
    if (!SecretStore::shared()->read(kEvernoteKeychainItemName, &bytes))
        return {};
    const QJsonObject signIn = QJsonDocument::fromJson(bytes).object();
    if (signIn.value(QStringLiteral("token")).toString().isEmpty())
        return {};
    return signIn;
}

bool EvernoteSession::isAuthenticated() const
{
    return !storedSignIn().isEmpty();
}

void EvernoteSession::logout()
{
    SecretStore::shared()->remove(kEvernoteKeychainItemName);
}

QString EvernoteSession::host() const
{
    const QString stored = storedSignIn().value(QStringLiteral("host")).toString();
    if (!stored.isEmpty())
        return stored;
    QMutexLocker lock(&mutex_);
    return host_;
}

QString EvernoteSession::consumerKey() const { QMutexLocker l(&mutex_); return consumerKey_; }
QString EvernoteSession::consumerSecret() const { QMutexLocker l(&mutex_); return consumerSecret_; }

bool EvernoteSession::saveSignIn(const QString& host, const QString& token, const QString& username)
{
    QJsonObject signIn;
    signIn.insert(QStringLiteral("host"), host);
    signIn.insert(QStringLiteral("token"), token);
    signIn.insert(QStringLiteral("username"), username);
    return SecretStore::shared()->write(kEvernoteKeychainItemName,
                                        QJsonDocument(signIn).toJson(QJsonDocument::Compact));
}
