#pragma once
// The note service's shared session: the least the store and the shell need
// of it (set up with a host and the consumer key, ask whether a sign-in is
// stored, sign out, read the host the session is bound to). The note-service
// engine extends it with the web sign-in and the service calls.
//
// A sign-in is kept in the SecretStore under kEvernoteKeychainItemName as
// JSON: {"host", "token", "username"}. The host a stored sign-in was made
// through is the host the session is bound to.

#include <QJsonObject>
#include <QMutex>
#include <QString>

inline const QString kEvernoteKeychainItemName = QStringLiteral("dAREvaze:Evernote");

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
