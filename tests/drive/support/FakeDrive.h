#pragma once
// A fake Drive (API version 2) and its OAuth 2 endpoints on 127.0.0.1, for
// tests. It keeps real state: files with content, a change log with rising
// ids, quota, issued tokens and authorisation codes. Requests without a valid
// access token get 401. Faults can be injected on the Nth matching request.
//
// Endpoints (paths below baseUrl()):
//   GET  /o/oauth2/auth            authorisation: 302 to the redirect URI with a code
//                                  shaped as the service's ("4/...", percent-encoded) and state
//   POST /o/oauth2/token           authorization_code (PKCE S256 verified) and refresh_token grants;
//                                  a refresh token only with offline access, at the client's first
//                                  approval or when consent is asked again
//   GET  /drive/v2/about, /drive/v2/changes (each change with its modificationDate),
//        /drive/v2/files, /drive/v2/files/ID
//   POST /drive/v2/files, /upload/drive/v2/files?uploadType=multipart (convert)
//   PUT  /drive/v2/files/ID, /upload/drive/v2/files/ID?uploadType=multipart
//        (setModifiedDate, updateViewedDate, newRevision; convert has no function)
//   Only the parameters DriveV2Parameters.txt lists (the published ones) are taken.
//   POST /drive/v2/files/ID/touch, /drive/v2/files/ID/trash, /drive/v2/files/ID/untrash
//        (only the touch moves the file's modifiedDate)
//   DELETE /drive/v2/files/ID
//   GET  /download/ID, /export/ID?mimeType=...   (authorised)
//
// Thread-safe: the server answers on its own threads.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct FakeDriveFile {
    QString id;
    QString title;
    QString description;
    QString mimeType;
    bool trashed = false;
    QDateTime modifiedDate;
    QDateTime lastViewedByMeDate;
    QStringList parents;
    QByteArray content;
    QString contentType;   // the MIME type the content was uploaded as
    int revisions = 0;     // content versions kept (newRevision)
};

struct FakeDriveFault {
    QString method;        // empty: any
    QString pathPart;      // the request path contains it (empty: any)
    int nth = 1;           // the first matching request it hits (1-based)
    int times = 1;         // how many matching requests in a row it hits
    int status = 500;
    QString reason;        // Drive's error reason in the answer
    bool hang = false;     // no answer until the fake stops (or 60 s)
    bool carriedOut = false; // the request is carried out first; the fault only replaces its answer
    QString queryPart;     // some parameter's value contains it (empty: any)
    bool drop = false;     // the connection closes in the middle of the answer instead
    bool staysDown = false; // every later request is dropped too, not carried out, until reconnect()
    int slowMs = 0;        // carried out, and its answer comes in pieces every 100 ms over this long
    int stallMs = 0;       // not carried out: no byte for this long, then a 503 answer
    qint64 oversizeBytes = 0; // not carried out: a 200 answer of this many bytes
};

struct FakeDriveRequest {
    QString method;
    QString path;
    QMap<QString, QString> params;   // decoded query (and form) parameters
    QString authorization;
    QString contentType;
    QByteArray body;                 // kept only after setKeepBodies(true)
    int status = 0;                  // the answer's (0: not yet, or a fault answered before routing)
};

class FakeDrive {
public:
    FakeDrive();
    ~FakeDrive();
    FakeDrive(const FakeDrive&) = delete;
    FakeDrive& operator=(const FakeDrive&) = delete;

    bool running() const;
    // "http://127.0.0.1:PORT"
    QString baseUrl() const;

    // ---- OAuth -----------------------------------------------------------
    void setClient(const QString& clientId, const QString& clientSecret);
    void setUserEmail(const QString& email);
    // Tokens issued without the web sign-in (tests that start signed in).
    struct Tokens {
        QString access;
        QString refresh;
    };
    Tokens issueTokens();
    // Every access token issued so far stops working (as when they expire).
    void expireAccessTokens();
    // Every refresh token is refused from now on.
    void revokeRefreshTokens();
    // The next authorisation answers with this error instead of a code.
    void denyNextAuthorization(const QString& error = QStringLiteral("access_denied"));
    // How many code exchanges passed the PKCE check, and how many failed it.
    int verifiedCodeExchanges() const;
    int refusedCodeExchanges() const;
    int refreshGrants() const;

    // ---- State -----------------------------------------------------------
    // Adds a file as if made elsewhere (a change is logged); returns its id.
    // A file of the same id is replaced (a change made elsewhere).
    QString addFile(FakeDriveFile file);
    std::optional<FakeDriveFile> file(const QString& id) const;
    QList<FakeDriveFile> files() const;
    qint64 largestChangeId() const;
    void setQuotaBytesTotal(qint64 bytes);
    // The time the fake stamps changes with (default: the clock).
    void setNow(const QDateTime& now);
    // files.list pages hold at most this many items when maxResults asks for more.
    void setPageCap(int items);
    // files.list leaves the file out (as a listing that lags behind does);
    // files.get still finds it.
    void hideFromListings(const QString& id);

    // ---- Faults and what was asked ---------------------------------------
    void addFault(const FakeDriveFault& fault);
    // Every fault added so far goes.
    void clearFaults();
    // Requests are answered again after a fault that kept the connection lost.
    void reconnect();
    QList<FakeDriveRequest> requests() const;
    // The q parameters of files.list, in order.
    QStringList listQueries() const;
    void clearRequests();
    // Requests no published Drive method declares (a method, or one of its
    // parameters): each was answered as the service answers it (404, or 400
    // invalidParameter), and the test that made them fails when the fake goes.
    QStringList violations() const;
    // For a test that sends one on purpose.
    void forgetViolations();
    // Requests are recorded with their bodies from now on (a replay needs them).
    void setKeepBodies(bool keep);
    // Called on the fake's thread once a request was carried out, before its
    // answer goes out (the client still waiting): what a user does meanwhile.
    void setBeforeAnswer(std::function<void(const FakeDriveRequest&)> hook);

private:
    struct State;
    std::unique_ptr<State> d_;
};
