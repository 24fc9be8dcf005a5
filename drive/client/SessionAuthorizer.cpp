/*
 * Supplies the Drive client with the shared Google session's access token and renews it with an
 * OAuth refresh_token grant. A renewal reads the stored sign-in, posts the form, waits for the
 * answer on the calling thread and writes the result back to the session. It reports success only
 * once that write has succeeded.
 */
#include "drive/client/DriveAuthorizer.h"

#include "drive/client/DriveEndpoints.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/httpclient/HttpClient.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Encodes &, = and + too, so a value cannot split or alter the form body.
QByteArray formValue(const QString& v)
{
    return QUrl::toPercentEncoding(v);
}

} // namespace

QString SessionAuthorizer::accessToken() const
{
    return GoogleSession::sharedSession()->token().accessToken;
}

bool SessionAuthorizer::needsRefresh() const
{
    const GoogleSession::Token t = GoogleSession::sharedSession()->token();
    if (!t.installed)
        return false;
    if (t.accessToken.isEmpty())
        return true;
    // Due from 60 seconds before expiry: a token lasting 3600 seconds is renewed from second 3540
    // on. Without a valid expiry the clock never asks for a renewal.
    return t.expiry.isValid() && QDateTime::currentMSecsSinceEpoch() + 60 * 1000 >= t.expiry.toMSecsSinceEpoch();
}

DriveError SessionAuthorizer::refresh(HttpClient& http)
{
    GoogleSession* session = GoogleSession::sharedSession();
    const QJsonObject signIn = session->authorizer();
    const QString refreshToken = signIn.value(QStringLiteral("refresh_token")).toString();
    if (refreshToken.isEmpty())
        return DriveError::fromHttp(401, {});
    // Tested before sending, because the body carries the refresh token and the client secret.
    if (!isAllowedDriveUrl(tokenUrl_))
        return DriveError::transport(kBadAddressCode, QStringLiteral("insecureAddress"));
    HttpRequest request;
    request.verb = "POST";
    request.url = tokenUrl_;
    request.timeoutMs = timeoutMs_;
    request.contentType = "application/x-www-form-urlencoded";
    request.body = {HttpBodyPart{"grant_type=refresh_token&refresh_token=" + formValue(refreshToken) + "&client_id="
                                     + formValue(session->clientId()) + "&client_secret=" + formValue(session->clientSecret()),
                                 {}}};
    const HttpResponse reply = http.send(request);
    if (!reply.ok()) {
        const int code = reply.failure == HttpFailure::TimedOut ? kTimedOutCode
            : reply.failure == HttpFailure::Aborted             ? kCancelledCode
                                                                : kCannotConnectCode;
        return DriveError::transport(code, QStringLiteral("network"), reply.message);
    }
    const int status = reply.status;
    const QJsonObject o = QJsonDocument::fromJson(reply.body).object();
    const QString access = o.value(QStringLiteral("access_token")).toString();
    if (status != 200 || access.isEmpty()) {
        // A 200 without an access token is reported as 502, so it does not pass for success.
        DriveError e = DriveError::fromHttp(status == 200 ? 502 : status, reply.body);
        e.reason = o.value(QStringLiteral("error")).toString(e.reason);
        // The grant is refused for good: the sign-in is gone.
        if (status == 400 || status == 401)
            GoogleSession::sharedSession()->markExpired();
        return e;
    }
    // A missing or non-numeric expires_in gives 0, hence an invalid expiry.
    const int expiresIn = o.value(QStringLiteral("expires_in")).toInt();
    const QDateTime expiry = expiresIn > 0 ? QDateTime::currentDateTimeUtc().addSecs(expiresIn) : QDateTime();
    // An answer without a new refresh token keeps the one just used; storing an empty one would
    // make the next renewal fail with 401.
    const QString refresh = o.value(QStringLiteral("refresh_token")).toString(refreshToken);
    if (!GoogleSession::sharedSession()->saveSignIn(refresh, access, signIn.value(QStringLiteral("email")).toString(), expiry))
        return DriveError::transport(kLocalFileCode, QStringLiteral("keychain"), QStringLiteral("The new sign-in could not be kept"));
    return DriveError::none();
}
