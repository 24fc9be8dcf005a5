#pragma once
// What the Drive client needs of a sign-in: the access token to send, whether
// it is about to expire, and a refresh. The stored sign-in of GoogleSession is
// the one the application uses (SessionAuthorizer).

#include "drive/model/DriveError.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

class HttpClient;

class DriveAuthorizer {
public:
    virtual ~DriveAuthorizer() = default;
    // The token to send; empty when signed out.
    virtual QString accessToken() const = 0;
    // True when the token has expired or will within a minute.
    virtual bool needsRefresh() const = 0;
    // Gets a new access token through http, blocking the calling thread; no
    // error when a new token is in place.
    virtual DriveError refresh(HttpClient& http) = 0;
};

// The sign-in stored by GoogleSession (its installed authorizer). A refresh
// posts the refresh-token grant to tokenUrl with the session's client id and
// secret and stores the new token with its expiry; a refresh the service
// refuses (the sign-in was revoked or expired for good) signs the session
// out. Thread-safe.
class SessionAuthorizer : public DriveAuthorizer {
public:
    SessionAuthorizer(const QUrl& tokenUrl, int timeoutMs = 30000) : tokenUrl_(tokenUrl), timeoutMs_(timeoutMs) {}
    QString accessToken() const override;
    bool needsRefresh() const override;
    DriveError refresh(HttpClient& http) override;

private:
    QUrl tokenUrl_;
    int timeoutMs_;
};
