/*
 * Builds a DriveError from an HTTP status and the body of the answer, then sorts it into
 * authorization failures, retryable failures and the rest. Both tests look at the domain first,
 * then the status, and need the reason only for 403.
 */
#include "drive/model/DriveError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

DriveError DriveError::fromHttp(int status, const QByteArray& body)
{
    DriveError e{kDriveServiceErrorDomain, status, status, {}, {}};
    // Qt gives empty values for each missing step, so a body that is not JSON leaves reason and
    // message empty while the status is kept.
    const QJsonObject error = QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toObject();
    e.message = error.value(QStringLiteral("message")).toString();
    const QJsonArray items = error.value(QStringLiteral("errors")).toArray();
    if (!items.isEmpty()) {
        const QJsonObject first = items.first().toObject();
        e.reason = first.value(QStringLiteral("reason")).toString();
        // The outer message wins; the first item's is only a fallback.
        if (e.message.isEmpty())
            e.message = first.value(QStringLiteral("message")).toString();
    }
    return e;
}

bool DriveError::isAuthFailure() const
{
    if (domain != kDriveServiceErrorDomain)
        return false;
    if (httpStatus == 401)
        return true;
    // A 403 covers several cases: with "userRateLimitExceeded" it is retryable, with "authError"
    // it is not.
    return httpStatus == 403
        && (reason == QLatin1String("authError") || reason == QLatin1String("insufficientPermissions"));
}

bool DriveError::isRetryable() const
{
    if (domain != kDriveServiceErrorDomain)
        return false;
    if (httpStatus == 429 || (httpStatus >= 500 && httpStatus <= 599))
        return true;
    return httpStatus == 403
        && (reason == QLatin1String("rateLimitExceeded") || reason == QLatin1String("userRateLimitExceeded")
            || reason == QLatin1String("sharingRateLimitExceeded"));
}

QString DriveError::toString() const
{
    if (!isError())
        return QStringLiteral("no error");
    QString s = QStringLiteral("%1 %2").arg(domain).arg(code);
    if (!reason.isEmpty())
        s += QStringLiteral(" (%1)").arg(reason);
    if (!message.isEmpty())
        s += QStringLiteral(": ") + message;
    return s;
}
