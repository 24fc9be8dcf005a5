#pragma once
// The note service's shared session: the least the store and the shell need
// of it (set up with a host and the consumer key, ask whether a sign-in is
// stored, sign out, read the host the session is bound to). The note-service
// engine extends it with the web sign-in and the service calls.
//
// A sign-in is kept in the SecretStore under kEvernoteKeychainItemName as
// JSON: {"host", "token", "username", "expires", "noteStoreUrl", "userId",
// "webApiUrlPrefix"} (the last four from the web sign-in's token answer;
// older sign-ins have only the first three). The host a stored sign-in was
// made through is the host the session is bound to.

#include <QJsonObject>
#include <QMutex>
#include <QString>

inline const QString kEvernoteKeychainItemName = QStringLiteral("dAREvaze:Evernote");

// One stored sign-in; an empty token means none.
struct EvernoteSignIn {
    QString host;
    QString token;
    QString username;
    qint64 expires = 0;          // milliseconds since 1970; 0 when not known
    QString noteStoreUrl;
    qint32 userId = 0;
    QString webApiUrlPrefix;
};

class EvernoteSession {
public:
    // Sets up the one shared session (creating it on first use).
    static void setSharedSessionHost(const QString& host, const QString& consumerKey,
                                     const QString& consumerSecret);
    static EvernoteSession* sharedSession();

    // True when a sign-in is stored.
    bool isAuthenticated() const;
    // Forgets the stored sign-in.
    void logout();
    // The host the session is bound to: the stored sign-in's host, else the set-up host.
    QString host() const;

    QString consumerKey() const;
    QString consumerSecret() const;

    // Keeps a sign-in (the web sign-in's last step; tests).
    bool saveSignIn(const QString& host, const QString& token, const QString& username);
    bool saveSignIn(const EvernoteSignIn& signIn);
    // The stored sign-in (token empty when there is none).
    EvernoteSignIn signIn() const;
    // The token every service call passes first; empty when not signed in.
    QString authenticationToken() const;

    // The base address of a host: a host written with "http://" or "https://"
    // keeps it; otherwise https, except plain http for a loopback host (the
    // tests' fake service).
    static QString baseUrl(const QString& host);
    // The account interface's address on a host ("<base>/edam/user").
    static QString userStoreUrl(const QString& host);

    // Forgets the shared session (tests).
    static void resetShared();

private:
    EvernoteSession() = default;
    QJsonObject storedSignIn() const;

    mutable QMutex mutex_;
    QString host_;
    QString consumerKey_;
    QString consumerSecret_;
};
