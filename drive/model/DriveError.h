#pragma once
// The error value every Drive call completes with. An empty domain means no
// error. Service errors carry the HTTP status as their code and Drive's first
// reason ("rateLimitExceeded", "storageQuotaExceeded", "authError", ...), so a
// caller can tell a lost sign-in from quota and rate limits.

#include <QString>

// Our own codes (sign-in outcome -10000, work units -20000 to -19994).
inline const QString kSdkErrorDomain = QStringLiteral("com.hollowfen.sdk");
// Answers of the Drive service: code = HTTP status.
inline const QString kDriveServiceErrorDomain = QStringLiteral("DriveService");
// Failures below HTTP (refused connection, time-out, bad address) and the
// download with no usable link (code 9999).
inline const QString kUrlLoadingErrorDomain = QStringLiteral("URLLoading");

inline constexpr int kSignInFailedCode = -10000;
inline constexpr int kNoDownloadUrlCode = 9999;
// Transport codes of kUrlLoadingErrorDomain.
inline constexpr int kTimedOutCode = -1001;
inline constexpr int kCannotConnectCode = -1004;
inline constexpr int kTooLargeCode = -1103;
inline constexpr int kBadAddressCode = -1000;
inline constexpr int kCancelledCode = -999;
inline constexpr int kLocalFileCode = -3000;

struct DriveError {
    QString domain;       // empty: no error
    int code = 0;
    int httpStatus = 0;   // 0 when no HTTP answer arrived
    QString reason;       // Drive's reason of the first error item, or ours
    QString message;

    bool isError() const { return !domain.isEmpty(); }
    explicit operator bool() const { return isError(); }

    static DriveError none() { return {}; }
    static DriveError sdk(int code) { return {kSdkErrorDomain, code, 0, {}, {}}; }
    static DriveError transport(int code, const QString& reason, const QString& message = {})
    {
        return {kUrlLoadingErrorDomain, code, 0, reason, message};
    }
    // An HTTP answer of status >= 400 with Drive's JSON error body (any body
    // is accepted: a garbage answer keeps the status and an empty reason).
    static DriveError fromHttp(int status, const QByteArray& body);

    // 401, or 403 with an authorisation reason: the sign-in no longer works.
    bool isAuthFailure() const;
    // 429, 5xx, or 403 with a rate-limit reason: worth repeating later.
    bool isRetryable() const;
    QString toString() const;
};
