#include "drive/client/DriveAuthorizer.h"

#include "drive/client/DriveEndpoints.h"
#include "platform/googlesession/GoogleSession.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace {

QString field(const char* name)
{
    return GoogleSession::sharedSession()->authorizer().value(QString::fromLatin1(name)).toString();
}

QByteArray formValue(const QString& v)
{
    return QUrl::toPercentEncoding(v);
}

} // namespace

QString SessionAuthorizer::accessToken() const
{
    return field("access_token");
}

bool SessionAuthorizer::needsRefresh() const
{
    const QJsonObject a = GoogleSession::sharedSession()->authorizer();
    if (a.isEmpty())
        return false;
    if (a.value(QStringLiteral("access_token")).toString().isEmpty())
        return true;
    const QDateTime expiry = QDateTime::fromString(a.value(QStringLiteral("expiry")).toString(), Qt::ISODate);
    return expiry.isValid() && QDateTime::currentDateTimeUtc().addSecs(60) >= expiry;
}

void SessionAuthorizer::refresh(QNetworkAccessManager* manager, std::function<void(const DriveError&)> done)
{
    GoogleSession* session = GoogleSession::sharedSession();
    const QJsonObject signIn = session->authorizer();
    const QString refreshToken = signIn.value(QStringLiteral("refresh_token")).toString();
    if (refreshToken.isEmpty() || !isAllowedDriveUrl(tokenUrl_)) {
        done(refreshToken.isEmpty() ? DriveError::fromHttp(401, {}) : DriveError::transport(kBadAddressCode, QStringLiteral("insecureAddress")));
        return;
    }
    QNetworkRequest request(tokenUrl_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(timeoutMs_);
    const QByteArray body = "grant_type=refresh_token&refresh_token=" + formValue(refreshToken)
        + "&client_id=" + formValue(session->clientId()) + "&client_secret=" + formValue(session->clientSecret());
    QNetworkReply* reply = manager->post(request, body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, signIn, done = std::move(done)] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        if (status == 0) {
            done(DriveError::transport(kCannotConnectCode, QStringLiteral("network"), reply->errorString()));
            return;
        }
        const QJsonObject o = QJsonDocument::fromJson(answer).object();
        const QString access = o.value(QStringLiteral("access_token")).toString();
        if (status != 200 || access.isEmpty()) {
            DriveError e = DriveError::fromHttp(status == 200 ? 502 : status, answer);
            e.reason = o.value(QStringLiteral("error")).toString(e.reason);
            // The grant is refused for good: the sign-in is gone.
            if (status == 400 || status == 401)
                GoogleSession::sharedSession()->logout();
            done(e);
            return;
        }
        const int expiresIn = o.value(QStringLiteral("expires_in")).toInt();
        const QDateTime expiry = expiresIn > 0 ? QDateTime::currentDateTimeUtc().addSecs(expiresIn) : QDateTime();
        const QString refresh = o.value(QStringLiteral("refresh_token")).toString(signIn.value(QStringLiteral("refresh_token")).toString());
        if (!GoogleSession::sharedSession()->saveSignIn(refresh, access, signIn.value(QStringLiteral("email")).toString(), expiry)) {
            done(DriveError::transport(kLocalFileCode, QStringLiteral("keychain"), QStringLiteral("The new sign-in could not be kept")));
            return;
        }
        done(DriveError::none());
    });
}
