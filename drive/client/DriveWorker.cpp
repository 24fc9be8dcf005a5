/*
 * Carries Drive calls over QNetworkAccessManager without blocking, continuing in callbacks on the
 * thread's event loop. run() refreshes an expiring token, send() starts one attempt and collects a
 * download as it arrives, and answered() turns the reply into a result, a refresh or a delayed
 * repeat through send(). finish() hands the outcome to the call's callback. The DriveCall passed
 * along holds what must outlive an attempt, the attempt count and the refreshed flag, beside the
 * bytes of the current attempt.
 */
#include "drive/client/DriveWorker.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>

// Made on first use, so that it belongs to the thread that runs the calls: a QNetworkAccessManager
// may be used only from its own thread.
QNetworkAccessManager* DriveWorker::manager()
{
    if (!manager_) {
        manager_ = new QNetworkAccessManager(this);
        // Redirects only to https or loopback, never from https down to http.
        manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return manager_;
}

void DriveWorker::run(std::shared_ptr<DriveCall> call)
{
    if (!isAllowedDriveUrl(call->url)) {
        finish(call, 0, {}, DriveError::transport(kBadAddressCode, QStringLiteral("insecureAddress"),
                                                  QStringLiteral("Drive is reached over https only")));
        return;
    }
    const std::shared_ptr<DriveAuthorizer> auth = shared_->currentAuthorizer();
    if (auth && auth->needsRefresh() && !call->refreshed) {
        // Set before the refresh starts, so a 401 to the request that follows ends the call
        // instead of refreshing again.
        call->refreshed = true;
        auth->refresh(manager(), [this, call](const DriveError& error) {
            if (error)
                finish(call, error.httpStatus, {}, error);
            else
                send(call);
        });
        return;
    }
    send(call);
}

// Starts one attempt and is entered again for each repeat. The per-attempt fields are cleared
// first, or a repeat would append to the bytes of the failed try and count them against maxBytes.
void DriveWorker::send(std::shared_ptr<DriveCall> call)
{
    call->tooLarge = false;
    call->received = 0;
    call->errorBody.clear();
    call->data.clear();

    QNetworkRequest request(call->url);
    if (const std::shared_ptr<DriveAuthorizer> auth = shared_->currentAuthorizer()) {
        const QString token = auth->accessToken();
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    }
    request.setTransferTimeout(shared_->options.timeoutMs);

    QNetworkReply* reply = nullptr;
    if (call->upload) {
        auto* multi = new QHttpMultiPart(QHttpMultiPart::RelatedType);
        QHttpPart meta;
        meta.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=UTF-8"));
        meta.setBody(call->json);
        multi->append(meta);
        QHttpPart content;
        content.setHeader(QNetworkRequest::ContentTypeHeader, call->upload->contentType.toUtf8());
        if (!call->upload->filePath.isEmpty()) {
            // The device must stay open until the body has been sent. The file is a child of
            // multi, and multi becomes a child of the reply, so deleting the reply frees all
            // three.
            auto* file = new QFile(call->upload->filePath, multi);
            if (!file->open(QIODevice::ReadOnly)) {
                delete multi;
                finish(call, 0, {}, DriveError::transport(kLocalFileCode, QStringLiteral("localFile"),
                                                          QStringLiteral("Cannot read ") + call->upload->filePath));
                return;
            }
            content.setBodyDevice(file);
        } else {
            content.setBody(call->upload->bytes);
        }
        multi->append(content);
        reply = manager()->sendCustomRequest(request, call->verb, multi);
        multi->setParent(reply);
    } else if (!call->json.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=UTF-8"));
        reply = manager()->sendCustomRequest(request, call->verb, call->json);
    } else if (call->verb == "POST") {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=UTF-8"));
        reply = manager()->post(request, QByteArray());
    } else {
        reply = manager()->sendCustomRequest(request, call->verb);
    }

    if (!call->downloadPath.isEmpty() || call->intoMemory) {
        QFile* part = nullptr;
        if (!call->intoMemory) {
            // As a child of the reply, the part file lives as long as the transfer, and answered()
            // finds it again through findChild().
            part = new QFile(call->downloadPath + QStringLiteral(".part"), reply);
            if (!part->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                // finished is not connected yet, so this abort does not reach answered() and the
                // call ends just once, through finish() below.
                reply->abort();
                reply->deleteLater();
                finish(call, 0, {}, DriveError::transport(kLocalFileCode, QStringLiteral("localFile"),
                                                          QStringLiteral("Cannot write ") + call->downloadPath));
                return;
            }
        }
        connect(reply, &QNetworkReply::readyRead, reply, [call, reply, part] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray chunk = reply->readAll();
            // An error answer's body is kept apart, so it never lands in the file. Adding stops
            // once 64 KiB are held, though the last chunk may go beyond that.
            if (status >= 400) {
                if (call->errorBody.size() < 64 * 1024)
                    call->errorBody += chunk;
                return;
            }
            call->received += chunk.size();
            // Checked before the chunk is stored, so no more than maxBytes are kept; exactly
            // maxBytes is still accepted. The flag is set before abort() because abort() emits
            // finished at once, and answered() reads the flag.
            if (call->received > call->maxBytes) {
                call->tooLarge = true;
                reply->abort();
                return;
            }
            if (!part)
                call->data += chunk;
            else if (part->write(chunk) != chunk.size())
                reply->abort();
        });
    }
    connect(reply, &QNetworkReply::finished, this, [this, call, reply] { answered(call, reply); });
}

void DriveWorker::answered(std::shared_ptr<DriveCall> call, QNetworkReply* reply)
{
    // Deletion waits for the event loop, so the reply and its child part file stay usable to the
    // end of this method.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool download = !call->downloadPath.isEmpty() || call->intoMemory;
    // For a download this is only what the readyRead handler has not taken yet; for other calls it
    // is the whole body.
    QByteArray body = reply->readAll();
    QFile* part = download && !call->intoMemory ? reply->findChild<QFile*>() : nullptr;
    if (download) {
        if (status >= 400) {
            call->errorBody += body;
            body = call->errorBody;
        } else if (!body.isEmpty() && !call->tooLarge) {
            call->received += body.size();
            if (call->received > call->maxBytes)
                call->tooLarge = true;
            else if (call->intoMemory)
                call->data += body;
            else if (part)
                part->write(body);
        }
        // Closing writes out buffered bytes, which must be on disk before the rename below.
        if (part)
            part->close();
    }

    DriveError error;
    // Tested first, because the abort for size also leaves an error on the reply and would
    // otherwise be reported as a network failure.
    if (call->tooLarge) {
        error = DriveError::transport(kTooLargeCode, QStringLiteral("tooLarge"),
                                      QStringLiteral("The answer is larger than %1 bytes").arg(call->maxBytes));
    } else if (status == 0) {
        // Status 0 means no HTTP answer arrived. An expired transfer time-out shows up as a
        // cancelled operation, so both codes are reported as a time-out.
        const QNetworkReply::NetworkError e = reply->error();
        if (e == QNetworkReply::OperationCanceledError || e == QNetworkReply::TimeoutError)
            error = DriveError::transport(kTimedOutCode, QStringLiteral("timeout"), QStringLiteral("The request timed out"));
        else
            error = DriveError::transport(kCannotConnectCode, QStringLiteral("network"), reply->errorString());
    } else if (status >= 400) {
        error = DriveError::fromHttp(status, body);
    } else if (download && reply->error() != QNetworkReply::NoError) {
        // The connection broke after a good status line: without this case a truncated download
        // would pass as complete.
        error = DriveError::transport(kCannotConnectCode, QStringLiteral("network"), reply->errorString());
    }

    // Removed before any repeat is arranged, so no partial file stays behind while the call waits.
    if (download && (error || status >= 400) && part)
        QFile::remove(part->fileName());

    if (error) {
        const std::shared_ptr<DriveAuthorizer> auth = shared_->currentAuthorizer();
        if (status == 401 && auth && !call->refreshed) {
            call->refreshed = true;
            // When the refresh fails, the call ends with the original 401 rather than the
            // refresh's error.
            auth->refresh(manager(), [this, call, error](const DriveError& refreshError) {
                if (refreshError)
                    finish(call, error.httpStatus, {}, error);
                else
                    send(call);
            });
            return;
        }
        if (shared_->retry.load() && error.isRetryable() && call->attempt < shared_->options.maxRetries) {
            // Doubles with each repeat: with a base of 1000, attempt 0 waits 1000 ms, attempt 1
            // waits 2000 and attempt 4 waits 16000.
            const int wait = shared_->options.backoffBaseMs << qMin(call->attempt, 16);
            ++call->attempt;
            // The lambda's copy keeps the call alive during the wait, and with this as context the
            // timer does not fire into a destroyed worker.
            QTimer::singleShot(wait, this, [this, call] { send(call); });
            return;
        }
        finish(call, status, body, error);
        return;
    }
    if (call->intoMemory) {
        // The content gathered over all chunks is in data; body holds only the last bytes read
        // above.
        finish(call, status, std::exchange(call->data, {}), DriveError::none());
        return;
    }
    if (download) {
        // QFile::rename refuses an existing target, so the old file is removed only now that the
        // whole answer is on disk.
        QFile::remove(call->downloadPath);
        if (!part || !QFile::rename(part->fileName(), call->downloadPath)) {
            finish(call, status, {}, DriveError::transport(kLocalFileCode, QStringLiteral("localFile"),
                                                           QStringLiteral("Cannot write ") + call->downloadPath));
            return;
        }
    }
    finish(call, status, body, DriveError::none());
}

// The callback is taken out of the call before it runs, so a second finish() for the same call
// does nothing, even from inside the callback.
void DriveWorker::finish(const std::shared_ptr<DriveCall>& call, int status, const QByteArray& body, const DriveError& error)
{
    if (auto done = std::exchange(call->done, nullptr))
        done(status, body, error);
}
