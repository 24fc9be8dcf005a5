/*
 * Runs one GET from the constructor to at most one callback, after which the object deletes
 * itself, so it has to be made with new. The transfer's answer, the timer that aborts the
 * transfer, and cancel() (also reached through the context's end) can each end it; finished_ lets
 * only the first of them take effect.
 */
#include "platform/geocoder/HttpFetch.h"

#include "platform/net/NetAddress.h"
#include "platform/secrets/ServiceConfig.h"

#include <QLocale>
#include <QTimer>

bool isAllowedServiceUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme == QLatin1String("http"))
        return url.host() == QLatin1String("localhost") || NetAddress::isLoopback(url.host());
    return false;
}

HttpFetch::HttpFetch(const QUrl& url, int timeoutMs, qint64 maxBytes, QObject* context,
                     std::function<void(const HttpResult&)> done)
    : QObject(nullptr), context_(context), done_(std::move(done)), maxBytes_(maxBytes)
{
    // Not a child of the context: the answer may destroy the context, and this
    // object must outlive its own slot. The context's end cancels instead.
    if (context)
        connect(context, &QObject::destroyed, this, &HttpFetch::cancel);
    if (!isAllowedServiceUrl(url)) {
        // Queued, so that done cannot run inside the constructor, before the caller holds the
        // pointer.
        QMetaObject::invokeMethod(this, [this] {
            HttpResult r;
            r.outcome = HttpResult::Outcome::Refused;
            finish(r);
        }, Qt::QueuedConnection);
        return;
    }
    net_ = Net::newAccess();
    NetRequest request;
    request.url = url;
    request.headers = {{"User-Agent", ServiceConfig::mapUserAgent().toUtf8()},
                       {"Accept-Language", QLocale().bcp47Name().toUtf8()}};
    request.maxBytes = maxBytes_;
    transfer_ = net_->start(request, [this](const NetResult& answer) {
        HttpResult r;
        r.status = answer.status;
        // The size limit is looked at before the time-out. timedOut_ tells the timer's own abort
        // from a network failure, which would otherwise both end as NetworkError.
        if (answer.tooLarge) {
            r.outcome = HttpResult::Outcome::TooLarge;
        } else if (timedOut_) {
            r.outcome = HttpResult::Outcome::TimedOut;
        } else if (answer.answered) {
            // An HTTP error status is an answer too: the caller reads the status.
            r.outcome = HttpResult::Outcome::Ok;
            r.body = answer.body;
        } else {
            r.outcome = HttpResult::Outcome::NetworkError;
        }
        finish(r);
    });
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Set before abort(), so that the transfer's callback finds it whenever it runs.
        timedOut_ = true;
        if (transfer_)
            transfer_->abort();
    });
    timer_->start(timeoutMs);
}

HttpFetch::~HttpFetch()
{
    // Makes finish() ignore an answer that comes while the transfer is being torn down.
    finished_ = true;
    transfer_.reset();
}

void HttpFetch::cancel()
{
    if (finished_)
        return;
    finished_ = true;
    if (timer_)
        timer_->stop();
    // Destroying the transfer abandons it: no answer follows.
    transfer_.reset();
    deleteLater();
}

void HttpFetch::finish(HttpResult result)
{
    if (finished_)
        return;
    finished_ = true;
    if (timer_)
        timer_->stop();
    // done may destroy the context, which calls cancel(); finished_ is already set, so that call
    // returns at once. With a null context alive is false and done is not called.
    auto done = std::move(done_);
    const bool alive = !context_.isNull();
    deleteLater();
    if (alive && done)
        done(result);
}
