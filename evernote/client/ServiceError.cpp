/*
 * Classifies a service error by kind and code and words it in one line. A code is read only
 * together with its kind, because errorCode has meaning for User and System alone. The two
 * factories build errors of kind Other, lostConnection on top of other.
 */
#include "evernote/client/ServiceError.h"

bool ServiceError::isRateLimit() const
{
    // The duration is part of the test, so describe may dereference rateLimitDuration once this
    // holds. Code 19 without a duration counts as an ordinary System failure.
    return kind == Kind::System && errorCode == ServiceErrorCode::RateLimitReached && rateLimitDuration.has_value();
}

bool ServiceError::refusesSignIn() const
{
    return kind == Kind::User
        && (errorCode == ServiceErrorCode::InvalidAuth || errorCode == ServiceErrorCode::AuthExpired);
}

QString ServiceError::describe() const
{
    switch (kind) {
    case Kind::None:
        return QStringLiteral("no error");
    case Kind::User:
        // Code 5 with parameter "Note.title" ends in "(code 5, Note.title)", and without a
        // parameter in "(code 5)".
        return QStringLiteral("The note service refused the request (code %1%2).")
            .arg(errorCode)
            .arg(parameter.isEmpty() ? QString() : QStringLiteral(", ") + parameter);
    case Kind::System:
        if (isRateLimit())
            return QStringLiteral("The note service asks to wait %1 seconds (code %2).").arg(*rateLimitDuration).arg(errorCode);
        return QStringLiteral("The note service failed (code %1%2).")
            .arg(errorCode)
            .arg(message.isEmpty() ? QString() : QStringLiteral(", ") + message);
    case Kind::NotFound:
        return QStringLiteral("The note service has no such item (%1).").arg(identifier);
    case Kind::Other:
        return message;
    }
    return message;
}

ServiceError ServiceError::other(const QString& message, bool aborted)
{
    ServiceError e;
    e.kind = Kind::Other;
    e.message = message;
    e.aborted = aborted;
    return e;
}

ServiceError ServiceError::lostConnection(const QString& message)
{
    ServiceError e = other(message);
    e.connectionLost = true;
    return e;
}
