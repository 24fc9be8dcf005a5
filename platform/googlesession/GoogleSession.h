#pragma once
// The shared Drive sign-in session: the least the store needs of it (set up,
// ask whether a stored sign-in can authorize, sign out). The Drive engine
// extends it with the web sign-in and the Drive service.
//
// A sign-in is kept in the SecretStore under the session's keychain item name
// as a small JSON object: {"client_id", "refresh_token", "access_token", "email"}
// and, when the token's lifetime is known, "expiry" (ISO 8601, UTC).

#include <QDateTime>
#include <QJsonObject>
#include <QMutex>
#include <QString>

// The keychain item of the Drive sign-in.
inline const QString kGoogleKeychainItemName = QStringLiteral("dAREvaze:Google Drive");

class GoogleSession {
public:
    // Stores the three values in the one shared session (creating it on first
    // use). Does not look for a stored sign-in.
    static void setSharedSessionID(const QString& clientId, const QString& clientSecret,
                                   const QString& keychainItemName);
    // The one shared session, created on first use; creating it tries once to
    // load a stored sign-in with the values set so far.
    static GoogleSession* sharedSession();

    // True when the sign-in stored under the keychain item name, for this
    // session's client id, can authorize requests (it holds a refresh token); then it also becomes the
    // authorizer. False when nothing usable is stored. Never asks the user.
    bool isAuthenticated();

    // Removes the stored sign-in of "dAREvaze:Google Drive" and clears the
    // authorizer. No network traffic.
    void logout();

    // The service refused to renew the sign-in (revoked, or expired for
    // good): it stops authorising, and what is kept under the keychain item
    // says only that it expired (and for which account), until the next
    // sign-in or logout.
    void markExpired();
    // True when the kept sign-in expired: marked so, or stored without a
    // refresh token. As last read (isAuthenticated) or marked: no keychain
    // read, so the screens may ask.
    bool signInExpired() const;

    // True while a sign-in is installed as the authorizer.
    bool hasAuthorizer() const;
    QString clientId() const;
    QString clientSecret() const;
    QString keychainItemName() const;

    // Keeps a sign-in under the keychain item name (the web sign-in's last
    // step; tests). False when the keychain refused it.
    // The sign-in becomes the authorizer when it was kept. expiry: when the
    // access token stops working (invalid: unknown).
    bool saveSignIn(const QString& refreshToken, const QString& accessToken, const QString& email,
                    const QDateTime& expiry = QDateTime());
    // The installed sign-in (empty when none): the JSON described above.
    QJsonObject authorizer() const;

    // What each request needs of the installed sign-in, read once when it is
    // installed rather than on every request.
    struct Token {
        bool installed = false;
        QString accessToken;
        QDateTime expiry;   // invalid: unknown
    };
    Token token() const;

    // Forgets the shared session (tests).
    static void resetShared();

private:
    GoogleSession() = default;
    bool loadStoredSignIn();
    // Installs signIn (empty: none); mutex_ held.
    void install(const QJsonObject& signIn);

    mutable QMutex mutex_;
    QString clientId_;
    QString clientSecret_;
    QString keychainItemName_;
    QJsonObject authorizer_;
    Token token_;
    bool expired_ = false;
};
