/*
 * Keeps the note service's sign-in and the settings of the one shared session. The host and
 * consumer key set at start-up live in the session object, guarded by its own mutex, while the
 * sign-in lives only in the SecretStore as JSON and is read from there on each question, never
 * cached. Reading therefore goes through storedSignIn(), and both saveSignIn() forms end in a
 * single write. The static address helpers at the end use no session state.
 */
#include "platform/evernotesession/EvernoteSession.h"

#include "platform/secrets/SecretStore.h"

#include <QJsonDocument>
#include <QStringList>
#include <memory>

namespace {
// Guards only the pointer below; the fields of the session have their own mutex_.
QMutex g_sessionMutex;
std::unique_ptr<EvernoteSession> g_session;
}

void EvernoteSession::setSharedSessionHost(const QString& host, const QString& consumerKey,
                                           const QString& consumerSecret)
{
    // Fetched before mutex_ is taken: sharedSession() has released the global lock by then, so the
    // two locks are never held together.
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
    // Pointers handed out earlier by sharedSession() are dead after this. A stored sign-in
    // survives, since it is not part of the object.
    g_session.reset();
}

QJsonObject EvernoteSession::storedSignIn() const
{
    QByteArray bytes;
    if (!SecretStore::shared()->read(kEvernoteKeychainItemName, &bytes))
        return {};
    // Bytes that are not a JSON object give an empty object here, so damaged data reads as not
    // signed in, just like a missing token.
    const QJsonObject signIn = QJsonDocument::fromJson(bytes).object();
    if (signIn.value(QStringLiteral("token")).toString().isEmpty())
        return {};
    return signIn;
}

bool EvernoteSession::isAuthenticated() const
{
    // Only the presence of a token counts; the expiry time is not looked at.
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
    EvernoteSignIn s;
    s.host = host;
    s.token = token;
    s.username = username;
    return saveSignIn(s);
}

bool EvernoteSession::saveSignIn(const EvernoteSignIn& s)
{
    QJsonObject signIn;
    signIn.insert(QStringLiteral("host"), s.host);
    signIn.insert(QStringLiteral("token"), s.token);
    signIn.insert(QStringLiteral("username"), s.username);
    // Unknown values are left out rather than written as 0 or empty; signIn() reads a missing key
    // back as the same 0 or empty string.
    if (s.expires != 0)
        signIn.insert(QStringLiteral("expires"), double(s.expires));
    if (!s.noteStoreUrl.isEmpty())
        signIn.insert(QStringLiteral("noteStoreUrl"), s.noteStoreUrl);
    if (s.userId != 0)
        signIn.insert(QStringLiteral("userId"), s.userId);
    if (!s.webApiUrlPrefix.isEmpty())
        signIn.insert(QStringLiteral("webApiUrlPrefix"), s.webApiUrlPrefix);
    return SecretStore::shared()->write(kEvernoteKeychainItemName,
                                        QJsonDocument(signIn).toJson(QJsonDocument::Compact));
}

EvernoteSignIn EvernoteSession::signIn() const
{
    // One read for all fields, so they belong to the same sign-in even if another is saved
    // meanwhile.
    const QJsonObject o = storedSignIn();
    EvernoteSignIn s;
    s.host = o.value(QStringLiteral("host")).toString();
    s.token = o.value(QStringLiteral("token")).toString();
    s.username = o.value(QStringLiteral("username")).toString();
    s.expires = qint64(o.value(QStringLiteral("expires")).toDouble());
    s.noteStoreUrl = o.value(QStringLiteral("noteStoreUrl")).toString();
    s.userId = o.value(QStringLiteral("userId")).toInt();
    s.webApiUrlPrefix = o.value(QStringLiteral("webApiUrlPrefix")).toString();
    return s;
}

QString EvernoteSession::authenticationToken() const
{
    return storedSignIn().value(QStringLiteral("token")).toString();
}

namespace {
// 127.0.0.0/8 written as four decimal parts.
bool isLoopbackIPv4(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 255)
            return false;
    }
    return parts[0] == QLatin1String("127");
}
} // namespace

QString EvernoteSession::baseUrl(const QString& host)
{
    const QString h = host.trimmed();
    if (h.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || h.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return h.endsWith(QLatin1Char('/')) ? h.chopped(1) : h;
    // The port is cut off for the comparison only: localhost:8080 gives localhost. An IPv6 address
    // has colons of its own, so [::1]:8080 is read between its brackets, giving ::1. The result is
    // built from h, which still has port and brackets.
    QString name = h.section(QLatin1Char(':'), 0, 0);
    if (h.startsWith(QLatin1Char('[')))
        name = h.mid(1, h.indexOf(QLatin1Char(']')) - 1);
    const bool loopback = name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                       || name == QLatin1String("::1") || isLoopbackIPv4(name);
    return (loopback ? QStringLiteral("http://") : QStringLiteral("https://")) + h;
}

QString EvernoteSession::userStoreUrl(const QString& host)
{
    return baseUrl(host) + QStringLiteral("/edam/user");
}
