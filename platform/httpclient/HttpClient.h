#pragma once
// A blocking HTTP/1.1 client: send() runs one request on the calling thread
// and returns its whole answer. Connections are kept alive and reused, one
// per request in flight, so several threads may send at once. No request is
// written on a kept connection the server closed while it lay idle (a TLS
// close_notify, an end of stream or a reset waiting on it): that connection
// is dropped. A request whose kept connection fails before any answer goes
// once more, always on a new connection, and only when sending it twice is
// harmless (GET, HEAD, PUT, DELETE, OPTIONS) or none of it went out: a POST
// whose answer was lost fails with Connect, as the server may have carried
// it out. A broken connection never raises SIGPIPE in the caller. https
// verifies the server's certificate and name against the system's
// authorities. Redirects are not followed (the caller decides where to go).
//
// abortAll() may be called from any thread: every send in flight returns
// promptly with HttpFailure::Aborted (its connection is shut down).
//
// The HTTP library lives in a module loaded at the first send; without it
// every send fails with HttpFailure::Unavailable.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>

// A piece of a request body: bytes, or a file streamed from disk.
struct HttpBodyPart {
    QByteArray bytes;
    QString filePath;   // used when not empty
};

struct HttpRequest {
    QByteArray verb = "GET";
    QUrl url;                                        // http or https, with its query
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray contentType;                          // sent when there is a body or not empty
    QList<HttpBodyPart> body;                        // sent in order
    int timeoutMs = 60000;                           // no data for this long ends the request
    // A 2xx answer's body: into memory, or written to saveTo (then the
    // answer's body is empty). More than maxBytes (>= 0) ends the request
    // with TooLarge. Other answers' bodies are kept in memory (at most 64 KB).
    QString saveTo;
    qint64 maxBytes = -1;
};

enum class HttpFailure {
    None,
    Connect,        // refused, reset, closed early or a malformed answer
    TimedOut,       // no data for timeoutMs
    TooLarge,       // the 2xx body passed maxBytes
    LocalFile,      // a body file could not be read or saveTo written
    Aborted,        // abortAll()
    Unavailable,    // the HTTP module is missing or damaged
};

struct HttpResponse {
    HttpFailure failure = HttpFailure::None;
    QString message;                                 // why, when failed
    int status = 0;                                  // 0 when no answer arrived
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool ok() const { return failure == HttpFailure::None; }
    // The first header of that name (case-insensitive); null when absent.
    QByteArray header(const QByteArray& name) const;
};

class HttpClientBackend;
class HttpSession;

class HttpClient {
public:
    HttpClient();
    ~HttpClient();   // no send may be running
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Thread-safe; blocks until the answer, a failure or abortAll().
    HttpResponse send(const HttpRequest& request);
    // Ends every send in flight now; later sends run normally.
    void abortAll();
    // Kept-alive connections opened so far (each reuse saves one).
    int connectionsOpened() const;

private:
    HttpSession* session();

    std::once_flag opened_;
    std::unique_ptr<HttpSession> owned_;
    std::atomic<HttpSession*> session_{nullptr};
};

namespace HttpClientModule {
// The module's backend, loaded at the first call; null when it cannot be.
HttpClientBackend* backend();
// Tests: backend() gives b until restore() (null: as if the module were missing).
void replaceForTesting(HttpClientBackend* b);
void restore();
} // namespace HttpClientModule
