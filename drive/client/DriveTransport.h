#pragma once
// The Drive client's requests, run to their end on the calling thread: the
// token, its refresh, redirects, retries and the error values of DriveClient.
// Used only by DriveClient.

#include "drive/client/DriveClient.h"
#include "platform/httpclient/HttpClient.h"

#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

// The switches every calling thread reads.
struct DriveClientShared {
    DriveEndpoints endpoints;
    DriveClientOptions options;
    std::atomic<bool> autoPaging{true};
    std::atomic<bool> retry{true};
    mutable std::mutex mutex;
    std::shared_ptr<DriveAuthorizer> authorizer;

    std::shared_ptr<DriveAuthorizer> currentAuthorizer() const
    {
        std::lock_guard lock(mutex);
        return authorizer;
    }
};

// The largest answer kept in memory that is not a bounded download (JSON
// metadata, lists, changes): a page of a thousand files is a few megabytes.
inline constexpr qint64 kMaxDriveAnswerBytes = 32LL * 1024 * 1024;

struct DriveRequest {
    QByteArray verb;                 // GET, POST, PUT, DELETE
    QUrl url;
    QByteArray json;                 // a JSON body (POST and PUT without upload)
    std::optional<DriveUpload> upload;
    QString downloadPath;            // the answer goes to this file
    bool intoMemory = false;         // a bounded download kept in memory
    qint64 maxBytes = 0;             // downloads' bound
    // files.insert: an HTTP error after the request reached the service does
    // not tell whether the file was made, so the status retry never sends it
    // again; the caller looks for the copy first.
    bool creates = false;
};

struct DriveAnswer {
    int status = 0;
    QByteArray body;                 // empty for downloads to a file
    DriveError error;
};

class DriveTransport {
public:
    explicit DriveTransport(std::shared_ptr<DriveClientShared> shared) : shared_(std::move(shared)) {}

    // Blocks until the request's end (retries and refreshes included).
    DriveAnswer run(const DriveRequest& request);
    // Every run in flight ends now with kCancelledCode (also their waits
    // between retries); later runs go normally.
    void abortAll();
    // abortAll(), and every later run ends at once with kCancelledCode.
    void close();
    // Runs go out again after close().
    void reopen();
    int connectionsOpened() const { return http_.connectionsOpened(); }

private:
    quint64 epoch() const;
    bool abortedSince(quint64 epoch) const;
    // False when aborted during the wait.
    bool wait(int ms, quint64 epoch);
    HttpResponse sendFollowingRedirects(HttpRequest request, DriveError* error);

    std::shared_ptr<DriveClientShared> shared_;
    HttpClient http_;
    mutable std::mutex mutex_;
    std::condition_variable woken_;
    quint64 epoch_ = 0;
    bool closed_ = false;
    std::mutex refreshMutex_;        // one refresh at a time
};
