#include "platform/geocoder/HttpFetch.h"

#include "platform/secrets/ServiceConfig.h"

#include <QHostAddress>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

bool isAllowedServiceUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme == QLatin1String("http"))
        return url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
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
        QMetaObject::invokeMethod(this, [this] {
            HttpResult r;
            r.outcome = HttpResult::Outcome::Refused;
            finish(r);
        }, Qt::QueuedConnection);
        return;
    }
    net_ = new QNetworkAccessManager(this);
    net_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, ServiceConfig::mapUserAgent());
    request.setRawHeader("Accept-Language", QLocale().bcp47Name().toUtf8());
    reply_ = net_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        body_ += reply_->read(maxBytes_ + 1 - body_.size());
        if (body_.size() > maxBytes_) {
            tooLarge_ = true;
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, [this] {
        HttpResult r;
        if (!tooLarge_ && body_.size() <= maxBytes_)
            body_ += reply_->read(maxBytes_ + 1 - body_.size());
        r.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (tooLarge_ || body_.size() > maxBytes_) {
            r.outcome = HttpResult::Outcome::TooLarge;
        } else if (timedOut_) {
            r.outcome = HttpResult::Outcome::TimedOut;
        } else if (reply_->error() == QNetworkReply::NoError
                   || (r.status != 0 && reply_->error() > QNetworkReply::UnknownProxyError)) {
            // An HTTP error status is an answer too: the caller reads the status.
            r.outcome = HttpResult::Outcome::Ok;
            r.body = body_;
        } else {
            r.outcome = HttpResult::Outcome::NetworkError;
        }
        finish(r);
    });
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        if (reply_)
            reply_->abort();
    });
    timer_->start(timeoutMs);
}

HttpFetch::~HttpFetch()
{
    finished_ = true;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void HttpFetch::cancel()
{
    if (finished_)
        return;
    finished_ = true;
    if (timer_)
        timer_->stop();
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
    deleteLater();
}

void HttpFetch::finish(HttpResult result)
{
    if (finished_)
        return;
    finished_ = true;
    if (timer_)
        timer_->stop();
    auto done = std::move(done_);
    const bool alive = !context_.isNull();
    deleteLater();
    if (alive && done)
        done(result);
}
