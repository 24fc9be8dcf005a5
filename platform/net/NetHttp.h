#pragma once
// Asynchronous HTTP for callers on a thread with an event loop (the main
// thread): one NetAccess per user, like a browser's session, holding its
// connections and optional disk cache; each request is a NetTransfer whose
// answer arrives once, through `done`, on that thread. The HTTP stack lives in
// a module loaded at the first newAccess(); without it every request fails
// (queued) with a clear message.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

struct NetRequest {
    QUrl url;
    QByteArray verb = "GET";                          // GET or POST
    QByteArray body;                                  // POST only
    QList<QPair<QByteArray, QByteArray>> headers;     // User-Agent, Content-Type, Authorization ...
    int timeoutMs = 0;                                // no data for this long ends it; 0: the access's
    qint64 maxBytes = -1;                             // a longer body ends it (tooLarge); < 0: no limit
    bool preferCache = false;                         // answer from the disk cache when it holds the URL
};

struct NetResult {
    bool ok = false;          // a whole answer with a 2xx status (or a file: URL read)
    bool answered = false;    // the server answered, perhaps with an error status
    bool tooLarge = false;    // ended at maxBytes
    int status = 0;           // the HTTP status; 0 when no answer came
    QByteArray body;          // the answer's body (at most maxBytes)
    QString error;            // why, when not ok
};

// One request in flight. Destroying it abandons the request: no `done` follows.
// It (and its NetAccess) may be destroyed from inside its own `done`.
class NetTransfer {
public:
    virtual ~NetTransfer() = default;
    // Ends the request now; `done` runs before this returns (not ok).
    virtual void abort() = 0;
};

class NetAccess {
public:
    virtual ~NetAccess() = default;   // transfers still alive are abandoned
    // Keeps answers in `directory`, at most maxBytes of them.
    virtual void setDiskCache(const QString& directory, qint64 maxBytes) = 0;
    // Default for requests without their own timeoutMs; 0: none.
    virtual void setTransferTimeout(int ms) = 0;
    // Starts the request; `done` runs at most once, later, on this thread.
    // Redirects are followed only to an equally safe scheme.
    virtual std::unique_ptr<NetTransfer> start(const NetRequest& request,
                                               std::function<void(const NetResult&)> done) = 0;
};

namespace Net {
std::unique_ptr<NetAccess> newAccess();
} // namespace Net
