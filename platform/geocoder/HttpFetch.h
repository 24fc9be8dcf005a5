#pragma once
// One bounded HTTP GET for the look-up services: its own total time-out, a
// size limit on the answer, the configured User-Agent, no redirects to other
// schemes. The answer arrives once, on the caller's thread, through the
// callback, and never after the context object is destroyed or after
// cancel(). Addresses are never logged.

#include "platform/net/NetHttp.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QTimer;

struct HttpResult {
    enum class Outcome { Ok, Refused, NetworkError, TimedOut, TooLarge, Cancelled };
    Outcome outcome = Outcome::NetworkError;
    int status = 0;      // HTTP status when an answer came
    QByteArray body;     // at most the size limit
    bool ok() const { return outcome == Outcome::Ok; }
};

// True for https addresses, and for http only to the loopback host.
bool isAllowedServiceUrl(const QUrl& url);

class HttpFetch : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 10000;
    static constexpr qint64 kDefaultMaxBytes = 1024 * 1024;

    // Starts at once. An address that is not allowed answers Refused (queued).
    HttpFetch(const QUrl& url, int timeoutMs, qint64 maxBytes, QObject* context,
              std::function<void(const HttpResult&)> done);
    ~HttpFetch() override;

    void cancel();  // no answer follows

private:
    void finish(HttpResult result);

    QPointer<QObject> context_;
    std::function<void(const HttpResult&)> done_;
    std::unique_ptr<NetAccess> net_;
    std::unique_ptr<NetTransfer> transfer_;
    QTimer* timer_ = nullptr;
    qint64 maxBytes_;
    bool finished_ = false;
    bool timedOut_ = false;
};
