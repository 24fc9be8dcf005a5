/*
 * Carries one Drive request to its final answer on the calling thread. run() checks the address,
 * refreshes an expiring token, then loops: it builds the request anew, sends it through
 * sendFollowingRedirects(), and then ends, refreshes after a 401, or waits and repeats. abortAll()
 * raises a counter that a run compares with the value read at its start, so runs in flight stop
 * while later ones go on; close() adds a flag that stops later ones too. mutex_ guards counter and
 * flag, while refreshMutex_ keeps refreshes from overlapping.
 */
#include "drive/client/DriveTransport.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Counts requests in a chain, not hops: the first request and nine followed redirects make ten,
// and a tenth redirect answer ends in an error.
constexpr int kMaxRedirects = 10;

DriveError cancelled()
{
    return DriveError::transport(kCancelledCode, QStringLiteral("cancelled"), QStringLiteral("The request was stopped"));
}

DriveError errorOf(const HttpResponse& r)
{
    switch (r.failure) {
    case HttpFailure::None:
        return r.status >= 400 ? DriveError::fromHttp(r.status, r.body) : DriveError::none();
    case HttpFailure::TimedOut:
        return DriveError::transport(kTimedOutCode, QStringLiteral("timeout"), QStringLiteral("The request timed out"));
    case HttpFailure::TooLarge:
        return DriveError::transport(kTooLargeCode, QStringLiteral("tooLarge"), r.message);
    case HttpFailure::LocalFile:
        return DriveError::transport(kLocalFileCode, QStringLiteral("localFile"), r.message);
    case HttpFailure::Aborted:
        return cancelled();
    case HttpFailure::Unavailable:
        return DriveError::transport(kCannotConnectCode, QStringLiteral("noNetworkModule"), r.message);
    case HttpFailure::Connect:
        break;
    }
    return DriveError::transport(kCannotConnectCode, QStringLiteral("network"), r.message);
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}

// A multipart/related body: the JSON metadata, then the content.
void multipartBody(const QByteArray& json, const DriveUpload& upload, HttpRequest* request)
{
    // 18 random bytes become 24 base64 characters with no '=' padding, and the URL alphabet adds
    // only '-' and '_', which a boundary may contain.
    QByteArray raw(18, Qt::Uninitialized);
    QRandomGenerator::global()->generate(reinterpret_cast<quint16*>(raw.data()),
                                         reinterpret_cast<quint16*>(raw.data() + raw.size()));
    const QByteArray boundary = "boundary_vq_" + raw.toBase64(QByteArray::Base64UrlEncoding);
    request->contentType = "multipart/related; boundary=\"" + boundary + '"';
    // Appended into one reserved buffer: a chain of + would allocate at each step.
    const QByteArray contentType = upload.contentType.toUtf8();
    HttpBodyPart head;
    // The fixed text around the boundaries, JSON and type is 77 bytes, so 96 spare bytes cover it
    // without a second allocation.
    head.bytes.reserve(2 * boundary.size() + json.size() + contentType.size() + 96);
    head.bytes.append("--").append(boundary).append("\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n");
    head.bytes.append(json).append("\r\n--").append(boundary).append("\r\nContent-Type: ").append(contentType);
    head.bytes.append("\r\n\r\n");
    HttpBodyPart content;
    if (upload.filePath.isEmpty())
        content.bytes = upload.bytes;
    else
        content.filePath = upload.filePath;
    HttpBodyPart tail;
    tail.bytes = "\r\n--" + boundary + "--\r\n";
    request->body = {head, content, tail};
}

} // namespace

quint64 DriveTransport::epoch() const
{
    std::lock_guard lock(mutex_);
    return epoch_;
}

bool DriveTransport::abortedSince(quint64 e) const
{
    std::lock_guard lock(mutex_);
    return closed_ || epoch_ != e;
}

bool DriveTransport::wait(int ms, quint64 e)
{
    std::unique_lock lock(mutex_);
    // wait_for returns the predicate's value, true meaning aborted, hence the negation. The
    // predicate is tested before sleeping too, so an abort that came just before the wait is not
    // missed.
    return !woken_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return closed_ || epoch_ != e; });
}

// The counter must rise before the connections are cut: a run whose send fails because of the cut
// then finds the new value and reports a cancellation instead of retrying.
void DriveTransport::abortAll()
{
    {
        std::lock_guard lock(mutex_);
        ++epoch_;
    }
    woken_.notify_all();
    http_.abortAll();
}

// epoch_ keeps the value close() raised it to, so runs from before the close still end as
// cancelled even when this follows at once.
void DriveTransport::reopen()
{
    std::lock_guard lock(mutex_);
    closed_ = false;
}

void DriveTransport::close()
{
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    abortAll();
}

HttpResponse DriveTransport::sendFollowingRedirects(HttpRequest request, DriveError* error)
{
    for (int hop = 0;; ++hop) {
        HttpResponse r = http_.send(request);
        const bool redirect = r.ok() && (r.status == 301 || r.status == 302 || r.status == 303 || r.status == 307
                                         || r.status == 308);
        const QByteArray location = redirect ? r.header("Location") : QByteArray();
        if (location.isEmpty()) {
            *error = errorOf(r);
            return r;
        }
        const QUrl next = request.url.resolved(QUrl::fromEncoded(location));
        // Only to https or loopback, and never from https down to http.
        const bool downgrade = request.url.scheme().toLower() == QLatin1String("https")
            && next.scheme().toLower() != QLatin1String("https");
        if (!isAllowedDriveUrl(next) || downgrade) {
            *error = DriveError::transport(kBadAddressCode, QStringLiteral("insecureRedirect"),
                                           QStringLiteral("The service redirected to an address that is not allowed"));
            return r;
        }
        if (hop + 1 >= kMaxRedirects) {
            *error = DriveError::transport(kCannotConnectCode, QStringLiteral("network"), QStringLiteral("Too many redirects"));
            return r;
        }
        // The token goes only where it was meant for.
        if (!sameOrigin(request.url, next))
            request.headers.removeIf([](const auto& h) { return h.first.compare("Authorization", Qt::CaseInsensitive) == 0; });
        // A 303 turns any verb into a GET without a body, and 301 or 302 do so for POST only. With
        // 307 and 308 the verb and body are sent again unchanged.
        if (r.status == 303 || ((r.status == 301 || r.status == 302) && request.verb == "POST")) {
            request.verb = "GET";
            request.body.clear();
            request.contentType.clear();
        }
        request.url = next;
    }
}

DriveAnswer DriveTransport::run(const DriveRequest& call)
{
    if (!isAllowedDriveUrl(call.url))
        return {0, {}, DriveError::transport(kBadAddressCode, QStringLiteral("insecureAddress"),
                                             QStringLiteral("Drive is reached over https only"))};
    const quint64 started = epoch();
    if (abortedSince(started))
        return {0, {}, cancelled()};
    const bool download = !call.downloadPath.isEmpty() || call.intoMemory;
    // A file download is collected beside its target and renamed at the end, so a failed transfer
    // leaves the old file as it was.
    const QString part = call.intoMemory || call.downloadPath.isEmpty() ? QString() : call.downloadPath + QStringLiteral(".part");

    // One refresh per run, whether made here or after a 401, so a token the service keeps refusing
    // cannot loop.
    bool refreshed = false;
    if (const std::shared_ptr<DriveAuthorizer> auth = shared_->currentAuthorizer(); auth && auth->needsRefresh()) {
        refreshed = true;
        std::lock_guard lock(refreshMutex_);
        // Asked again under the lock: another run may have refreshed while this one waited for it.
        if (auth->needsRefresh())
            if (const DriveError e = auth->refresh(http_))
                return {e.httpStatus, {}, abortedSince(started) ? cancelled() : e};
    }

    // attempt counts only the repeats after a wait; the repeat after a 401 does not use one up.
    for (int attempt = 0;;) {
        if (abortedSince(started))
            return {0, {}, cancelled()};
        // Read afresh for each attempt, so a refreshed token or a newly set authorizer takes
        // effect on the repeat.
        const std::shared_ptr<DriveAuthorizer> auth = shared_->currentAuthorizer();
        const QString token = auth ? auth->accessToken() : QString();

        HttpRequest request;
        request.verb = call.verb;
        request.url = call.url;
        request.timeoutMs = shared_->options.timeoutMs;
        if (!token.isEmpty())
            request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token.toUtf8()));
        if (call.upload) {
            multipartBody(call.json, *call.upload, &request);
        } else if (!call.json.isEmpty()) {
            request.contentType = "application/json; charset=UTF-8";
            request.body = {HttpBodyPart{call.json, {}}};
        } else if (call.verb == "POST") {
            request.contentType = "application/json; charset=UTF-8";
        }
        if (download) {
            request.saveTo = part;
            request.maxBytes = call.maxBytes;
        } else {
            request.maxBytes = kMaxDriveAnswerBytes;
        }
        // The option can only tighten a bound: 32 MiB with an option of 1000 gives 1000. A
        // negative maxBytes gives way to the option.
        if (shared_->options.maxAnswerBytes > 0)
            request.maxBytes = request.maxBytes >= 0 ? std::min(request.maxBytes, shared_->options.maxAnswerBytes)
                                                     : shared_->options.maxAnswerBytes;

        DriveError error;
        HttpResponse r = sendFollowingRedirects(std::move(request), &error);
        if (!error) {
            if (!part.isEmpty()) {
                // QFile::rename does not overwrite, so the old file has to go first.
                QFile::remove(call.downloadPath);
                if (!QFile::rename(part, call.downloadPath)) {
                    QFile::remove(part);
                    return {r.status, {}, DriveError::transport(kLocalFileCode, QStringLiteral("localFile"),
                                                                QStringLiteral("Cannot write ") + call.downloadPath)};
                }
            }
            return {r.status, std::move(r.body), DriveError::none()};
        }
        if (!part.isEmpty())
            QFile::remove(part);
        // Tested before the 401 and retry branches, because an aborted send looks like a failure
        // that might otherwise be repeated.
        if (abortedSince(started))
            return {r.status, {}, cancelled()};
        // If the refresh fails, the caller gets the original 401, not the refresh's own error.
        if (r.status == 401 && auth && !refreshed) {
            refreshed = true;
            std::lock_guard lock(refreshMutex_);
            // Another call may have refreshed meanwhile: then only repeat.
            if (auth->accessToken() == token)
                if (const DriveError e = auth->refresh(http_))
                    return {error.httpStatus, {}, abortedSince(started) ? cancelled() : error};
            continue;
        }
        if (shared_->retry.load() && !call.creates && error.isRetryable() && attempt < shared_->options.maxRetries) {
            // With the default base of 1000 the five waits are 1, 2, 4, 8 and 16 seconds. Capping
            // the shift at 16 keeps 1000 << 16 = 65536000 within an int however many repeats are
            // set.
            const int waitMs = shared_->options.backoffBaseMs << qMin(attempt, 16);
            ++attempt;
            if (shared_->options.onRetry)
                shared_->options.onRetry();
            if (!wait(waitMs, started))
                return {r.status, {}, cancelled()};
            continue;
        }
        return {r.status, std::move(r.body), error};
    }
}
