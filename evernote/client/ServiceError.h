#pragma once
// What a note-service call answers instead of its value: the service's three
// exceptions with their fields, or anything else (the network, an HTTP status,
// an answer that cannot be read, a stop). The sync engine catches them in this
// order: user, system, not found, other.

#include <QString>

#include <optional>

struct ServiceError {
    enum class Kind { None, User, System, NotFound, Other };

    Kind kind = Kind::None;
    int errorCode = 0;                      // User and System: the service's error code
    QString parameter;                      // User: the offending field
    QString message;                        // System: the service's text; Other: what failed
    std::optional<int> rateLimitDuration;   // System: seconds to wait, when the service set it
    QString identifier;                     // NotFound: the missing object's field
    bool aborted = false;                   // Other: the caller's stop ended the call
    // Other: the connection itself failed (none made, a reset, a name or TLS
    // failure, no byte for a while), or the service's address is not usable.
    // Without it an answer came that was not the service's message: an HTTP
    // error status, an answer over the size limit or one that cannot be read.
    bool connectionLost = false;

    bool ok() const { return kind == Kind::None; }
    // The service's rate limit: a system exception with code 19 and a duration.
    bool isRateLimit() const;
    // Only a refused or expired sign-in asks for a new one; every other user
    // exception is a failure of that call alone.
    bool refusesSignIn() const;
    // The call got no answer of the service's that could be read (the
    // network, an HTTP status, a cut or unreadable answer), and no stop ended
    // it: whether the service carried it out is not known.
    bool noAnswer() const { return kind == Kind::Other && !aborted; }
    // noAnswer, and the connection itself failed: every later call would too.
    bool unreachable() const { return noAnswer() && connectionLost; }
    // One line for logs and error lists.
    QString describe() const;

    static ServiceError other(const QString& message, bool aborted = false);
    static ServiceError lostConnection(const QString& message);
};

// The service's error codes that the program tells apart.
namespace ServiceErrorCode {
constexpr int BadDataFormat = 2;
constexpr int PermissionDenied = 3;
constexpr int LimitReached = 6;
constexpr int QuotaReached = 7;
constexpr int InvalidAuth = 8;
constexpr int AuthExpired = 9;
constexpr int DataConflict = 10;
constexpr int RateLimitReached = 19;
}

template <typename T>
struct ServiceResult {
    T value{};
    ServiceError error;
    bool ok() const { return error.ok(); }
};
