#pragma once
// The Drive client's side on the Drive thread: sends one request at a time
// per call, with the token, time-out, refresh on 401 and retry rules of
// DriveClient. Used only by DriveClient.

#include "drive/client/DriveClient.h"

#include <QMutex>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <optional>

// The switches both threads read.
struct DriveClientShared {
    DriveEndpoints endpoints;
    DriveClientOptions options;
    std::atomic<bool> autoPaging{true};
    std::atomic<bool> retry{true};
    mutable QMutex mutex;
    std::shared_ptr<DriveAuthorizer> authorizer;

    std::shared_ptr<DriveAuthorizer> currentAuthorizer() const
    {
        QMutexLocker lock(&mutex);
        return authorizer;
    }
};

struct DriveCall {
    QByteArray verb;                 // GET, POST, PUT, DELETE
    QUrl url;
    QByteArray json;                 // a JSON body (POST and PUT without upload)
    std::optional<DriveUpload> upload;
    QString downloadPath;            // stream the answer here
    bool intoMemory = false;         // a bounded download kept in memory
    qint64 maxBytes = 0;             // downloads' bound
    // done(status, body, error); body is empty for downloads to a file and
    // the whole answer for those into memory.
    std::function<void(int, const QByteArray&, const DriveError&)> done;

    // Per try.
    int attempt = 0;
    bool refreshed = false;
    bool tooLarge = false;
    qint64 received = 0;
    QByteArray errorBody;
    QByteArray data;                 // a download into memory
};

class DriveWorker : public QObject {
public:
    explicit DriveWorker(std::shared_ptr<DriveClientShared> shared) : shared_(std::move(shared)) {}

    // Runs the call to its end; call->done runs once, on this thread.
    void run(std::shared_ptr<DriveCall> call);

private:
    QNetworkAccessManager* manager();
    void send(std::shared_ptr<DriveCall> call);
    void answered(std::shared_ptr<DriveCall> call, class QNetworkReply* reply);
    void finish(const std::shared_ptr<DriveCall>& call, int status, const QByteArray& body, const DriveError& error);

    std::shared_ptr<DriveClientShared> shared_;
    QNetworkAccessManager* manager_ = nullptr;
};
