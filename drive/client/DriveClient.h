#pragma once
// The Drive (API version 2) client. Calls made on the application's main
// thread run one after another on the background executor's network lane; a
// call made on any other thread (a sync engine's) runs there and then,
// blocking it until the answer. At the run's end (Background::stopAndWait)
// every call in flight ends with kCancelledCode, and so do later ones until a
// restart. Either
// way its answer comes back as a queued call on the thread of a context
// object (never after that object is destroyed), and each completion runs
// exactly once, with a result or an error. Requests go over kept-alive
// connections (HttpClient).
//
// Requests carry the authorizer's access token. An expiring token is
// refreshed first; a 401 refreshes once and repeats the request. With retry
// on, 429, 5xx and the rate-limit reasons of 403 are repeated with a growing
// wait (base, 2 x base, 4 x base ...), except files.insert: after such an
// answer the file may have been made, so it completes with the error and its
// caller looks for the copy before sending it again. Every request has a
// time-out: no data for timeoutMs ends it with kTimedOutCode. Uploads stream from their file,
// downloads stream to theirs (or into memory), bounded in size. Redirects
// are followed only to https or loopback, never from https down to http,
// and the token goes only to the address it was meant for.
//
// Public operations are thread-safe.

#include "drive/client/DriveAuthorizer.h"
#include "drive/client/DriveEndpoints.h"
#include "drive/model/DriveError.h"
#include "drive/model/DriveFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

struct DriveClientOptions {
    int timeoutMs = 60000;          // no data for this long ends a request
    qint64 maxAnswerBytes = 0;      // when above 0: no answer kept past this, downloads too
    bool retry = true;              // automatic retry with backoff
    int maxRetries = 5;             // repeats after the first try
    int backoffBaseMs = 1000;       // the first wait; doubles each time
    bool autoPaging = true;         // files.list and changes.list follow nextPageToken
    int maxPages = 10000;           // a listing never follows more pages than this
    // Told, on the calling thread, before each repeat of a failed request.
    std::function<void()> onRetry;
};

// A sync engine's client: a sync must not sit for minutes on a service that
// does not answer, so a few quick repeats of a request, and the run's own
// retries after that.
DriveClientOptions syncEngineClientOptions();

// Content of an insert or update: a file streamed from disk, or bytes.
struct DriveUpload {
    QString filePath;               // used when not empty
    QByteArray bytes;
    QString contentType;
};

struct DriveWriteOptions {
    bool convert = false;           // files.insert only
    bool setModifiedDate = false;
    bool updateViewedDate = false;
    int newRevision = -1;           // -1 not sent, 0 false, 1 true
};

struct DriveListParams {
    QString q;                      // null: no q parameter
    int maxResults = 0;             // 0: the service's default
    QString pageToken;
};

template <class T>
using DriveDone = std::function<void(const T& result, const DriveError& error)>;

class DriveClient {
public:
    DriveClient(const DriveEndpoints& endpoints, std::shared_ptr<DriveAuthorizer> authorizer,
                const DriveClientOptions& options = {});
    // Stops the calls in flight and waits for them; unfinished calls
    // complete nowhere.
    ~DriveClient();
    DriveClient(const DriveClient&) = delete;
    DriveClient& operator=(const DriveClient&) = delete;

    // The shared service's switches; they hold for later calls until set again.
    void setAutoPaging(bool on);
    bool autoPaging() const;
    void setRetry(bool on);
    // Null: requests go out without a token (and get 401).
    void setAuthorizer(std::shared_ptr<DriveAuthorizer> authorizer);
    std::shared_ptr<DriveAuthorizer> authorizer() const;
    const DriveEndpoints& endpoints() const { return endpoints_; }
    // From any thread: every call in flight ends now with kCancelledCode (a
    // blocked calling thread is released at once). Later calls run normally.
    void abortCalls();
    // Connections opened so far; kept-alive ones are reused.
    int connectionsOpened() const;

    void about(QObject* context, DriveDone<DriveAbout> done);
    // changes.list from startChangeId (0: from the start), deleted changes included.
    void changesList(qint64 startChangeId, const QString& pageToken, int maxResults, QObject* context,
                     DriveDone<DriveChangeList> done);
    // The first page of that feed alone, whatever the paging switch: every
    // page carries the feed's largestChangeId, so one small page tells it
    // (following pages of one item would cost a request per change). The
    // result keeps the page's nextPageToken.
    void changesFirstPage(qint64 startChangeId, int maxResults, QObject* context, DriveDone<DriveChangeList> done);
    // files.list; with automatic paging every page's items, and no nextPageToken.
    void filesList(const DriveListParams& params, QObject* context, DriveDone<DriveFileList> done);
    // files.get.
    void filesGet(const QString& fileId, QObject* context, DriveDone<DriveFile> done);
    // files.insert of the metadata (title, description, mimeType, parents),
    // with content when upload is given. Of the options only convert is sent:
    // the others are files.update's. The service stamps the modified date.
    void filesInsert(const DriveFile& metadata, const DriveUpload* upload, const DriveWriteOptions& options,
                     QObject* context, DriveDone<DriveFile> done);
    // files.update; convert is not sent (it has no function there): new
    // content for a Google Docs file replaces its content when the metadata
    // keeps its type. Calls naming no file (an empty id) answer 404 at once,
    // here and below, without a request.
    void filesUpdate(const QString& fileId, const DriveFile& metadata, const DriveUpload* upload,
                     const DriveWriteOptions& options, QObject* context, DriveDone<DriveFile> done);
    void filesTouch(const QString& fileId, QObject* context, DriveDone<DriveFile> done);
    void filesTrash(const QString& fileId, QObject* context, DriveDone<DriveFile> done);
    void filesUntrash(const QString& fileId, QObject* context, DriveDone<DriveFile> done);
    // A permanent deletion; the result is true on success.
    void filesDelete(const QString& fileId, QObject* context, DriveDone<bool> done);
    // An authorised GET of url (a file's downloadUrl or an export link) into
    // destPath (replaced only when the whole answer arrived); more than
    // maxBytes ends it with kTooLargeCode. The result is destPath.
    void download(const QUrl& url, const QString& destPath, qint64 maxBytes, QObject* context,
                  DriveDone<QString> done);
    // The same GET with the answer kept in memory (at most maxBytes): the
    // result is the whole body.
    void downloadData(const QUrl& url, qint64 maxBytes, QObject* context, DriveDone<QByteArray> done);

private:
    void changes(qint64 startChangeId, const QString& pageToken, int maxResults, bool follow, QObject* context,
                 DriveDone<DriveChangeList> done);

    class Core;
    DriveEndpoints endpoints_;
    std::unique_ptr<Core> core_;
};
