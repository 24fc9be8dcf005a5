// The HTTP client module: HttpSession on cpp-httplib, one kept-alive
// connection per request in flight, reused by host. Links Qt and the HTTP
// library only, so that nothing of the program's own state is duplicated.

#include "platform/httpclient/HttpClientBackend.h"

#include <httplib.h>

#include <QFile>

#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr qint64 kErrorBodyCap = 64 * 1024;
constexpr size_t kFileChunk = 256 * 1024;
constexpr size_t kIdlePerHost = 4;
constexpr qint64 kReserveCap = 16 * 1024 * 1024;
// A server ends a kept connection once it lay idle for the server's own
// while, and may do so just as a request goes on it: the request is lost
// and whether it was carried out is unknown. One not safe to repeat goes on
// a kept connection only while that has been idle far less than any
// server's while; else on a new connection.
constexpr auto kUnsafeReuseIdle = std::chrono::milliseconds(500);

using Connection = std::unique_ptr<httplib::ClientImpl>;

// A connection in the pool, with when its last answer ended.
struct Kept {
    Connection connection;
    Clock::time_point since;
};

// While alive, a write on a connection the peer reset cannot end the process
// on this thread: SIGPIPE is blocked here and the one such a write raised is
// taken back. TLS writes go through OpenSSL's plain socket writes, which ask
// for no MSG_NOSIGNAL; this holds whatever the program did with the signal.
class NoPipeSignal {
public:
    NoPipeSignal()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &before_);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~NoPipeSignal()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec now{0, 0};
            while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    NoPipeSignal(const NoPipeSignal&) = delete;
    NoPipeSignal& operator=(const NoPipeSignal&) = delete;

private:
    sigset_t before_;
    bool wasPending_ = false;
};

// False when the server closed an idle kept connection: something arrived on
// it since its last answer. An HTTP/1.1 server sends nothing unasked, so
// anything readable is its close (a TLS close_notify, an end of stream, a
// reset) or garbage: a request written there would be lost.
bool stillOpen(const httplib::ClientImpl& c)
{
    pollfd p{c.socket(), POLLIN, 0};
    int n = 0;
    do {
        n = ::poll(&p, 1, 0);
    } while (n < 0 && errno == EINTR);
    return n == 0;
}

// Where a request goes, worked out once per send.
struct Target {
    bool https = false;
    std::string host;
    int port = 0;
    std::string key;          // the pool's key: scheme, host and port
    std::string hostHeader;
    std::string path;         // with the query
};

// One request in flight: what abortAll() needs to reach it.
struct Flight {
    httplib::ClientImpl* connection = nullptr;
    bool aborted = false;
};

// The body's pieces, with the length of each file measured before sending.
class BodySource {
public:
    bool open(const QList<HttpBodyPart>& parts, QString* error)
    {
        for (const HttpBodyPart& p : parts) {
            Piece piece;
            if (p.filePath.isEmpty()) {
                piece.bytes = p.bytes;
                piece.size = p.bytes.size();
            } else {
                piece.file = std::make_unique<QFile>(p.filePath);
                if (!piece.file->open(QIODevice::ReadOnly)) {
                    *error = QStringLiteral("Cannot read %1").arg(p.filePath);
                    return false;
                }
                piece.size = piece.file->size();
            }
            total_ += piece.size;
            pieces_.push_back(std::move(piece));
        }
        return true;
    }
    size_t total() const { return size_t(total_); }
    bool hasFile() const
    {
        for (const Piece& p : pieces_)
            if (p.file)
                return true;
        return false;
    }
    std::string joined() const
    {
        std::string s;
        s.reserve(total());
        for (const Piece& p : pieces_)
            s.append(p.bytes.constData(), size_t(p.bytes.size()));
        return s;
    }
    // Writes the next stretch from offset into sink; false when a file fails.
    bool provide(size_t offset, httplib::DataSink& sink)
    {
        qint64 start = 0;
        for (Piece& p : pieces_) {
            if (qint64(offset) < start + p.size) {
                const qint64 at = qint64(offset) - start;
                if (!p.file)
                    return sink.write(p.bytes.constData() + at, size_t(p.size - at));
                const qint64 n = std::min<qint64>(qint64(kFileChunk), p.size - at);
                buffer_.resize(size_t(n));
                if (!p.file->seek(at) || p.file->read(buffer_.data(), n) != n) {
                    fileFailed = true;
                    return false;
                }
                return sink.write(buffer_.data(), size_t(n));
            }
            start += p.size;
        }
        return true;
    }
    bool fileFailed = false;

private:
    struct Piece {
        QByteArray bytes;
        std::unique_ptr<QFile> file;
        qint64 size = 0;
    };
    std::vector<Piece> pieces_;
    qint64 total_ = 0;
    std::vector<char> buffer_;
};

std::string hostHeader(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0)
        host += ':' + QByteArray::number(url.port());
    return host.toStdString();
}

// What a failed send met, said as a person would read it: the library's own
// names ("Read", "Write") say nothing to one.
QString failureWords(httplib::Error error)
{
    switch (error) {
    case httplib::Error::Connection:
    case httplib::Error::BindIPAddress:
        return QStringLiteral("No connection to the server could be made");
    case httplib::Error::Read:
        return QStringLiteral("The connection ended before a whole answer came, or the answer could not be read");
    case httplib::Error::Write:
        return QStringLiteral("The connection ended while the request was being sent");
    case httplib::Error::SSLConnection:
        return QStringLiteral("No secure connection to the server could be made");
    case httplib::Error::SSLLoadingCerts:
        return QStringLiteral("The system's certificates could not be loaded");
    case httplib::Error::SSLServerVerification:
        return QStringLiteral("The server's certificate could not be verified");
    case httplib::Error::Canceled:
        return QStringLiteral("The request was stopped");
    case httplib::Error::Compression:
        return QStringLiteral("The answer could not be unpacked");
    default:
        return QStringLiteral("The connection failed (%1)").arg(QString::fromStdString(httplib::to_string(error)));
    }
}

// HTTP's idempotent methods: sent twice, they leave what one sending leaves.
bool isIdempotent(const QByteArray& verb)
{
    return verb == "GET" || verb == "HEAD" || verb == "PUT" || verb == "DELETE" || verb == "OPTIONS";
}

// Null when url is not an http or https address with a host.
std::optional<Target> targetOf(const QUrl& url)
{
    const QString scheme = url.scheme();
    const bool https = scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (!https && scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    Target t;
    t.https = https;
    t.host = url.host().toStdString();
    if (t.host.empty())
        return std::nullopt;
    t.port = url.port(https ? 443 : 80);
    t.key = (https ? "https://" : "http://") + t.host + ':' + std::to_string(t.port);
    t.hostHeader = hostHeader(url);
    t.path = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment).toStdString();
    if (t.path.empty() || t.path[0] != '/')
        t.path.insert(0, "/");
    return t;
}

class Session : public HttpSession {
public:
    ~Session() override
    {
        // Closing a kept TLS connection writes its close.
        const NoPipeSignal noPipeSignal;
        idle_.clear();
    }

    HttpResponse send(const HttpRequest& request) override
    {
        HttpResponse out;
        const std::optional<Target> target = targetOf(request.url);
        if (!target) {
            out.failure = HttpFailure::Connect;
            out.message = QStringLiteral("Not an http or https address");
            return out;
        }
        BodySource body;
        if (!body.open(request.body, &out.message)) {
            out.failure = HttpFailure::LocalFile;
            return out;
        }
        // The library's writes and closes below may meet a reset connection.
        const NoPipeSignal noPipeSignal;
        // A kept connection the server closes just as the request goes fails
        // before any answer: the request goes once more, on a new connection.
        // That failure looks the same as an answer lost after the server
        // carried the request out, so a request that is not safe to repeat
        // goes again only when it did not go out whole.
        for (int round = 0;; ++round) {
            bool reused = false;
            Connection connection = take(*target, round == 0, isIdempotent(request.verb), &reused);
            out = HttpResponse{};
            bool written = true;
            const bool keep = sendOn(*connection, *target, request, body, &out, &written);
            const bool retry = !keep && reused && round == 0 && out.failure == HttpFailure::Connect && out.status == 0
                && (!written || isIdempotent(request.verb));
            if (keep)
                giveBack(*target, std::move(connection));
            if (!retry)
                return out;
        }
    }

    void abortAll() override
    {
        std::lock_guard lock(mutex_);
        for (Flight* f : flights_) {
            f->aborted = true;
            f->connection->stop();
        }
    }

    int connectionsOpened() const override
    {
        std::lock_guard lock(mutex_);
        return opened_;
    }

private:
    // A kept connection to t that may carry a request (when mayReuse), else a
    // new one. Kept connections the server closed while idle are dropped; a
    // request not safe to repeat passes over one idle too long (the freshest
    // is last, so all are).
    // Call with a NoPipeSignal held: dropping one writes its TLS close.
    Connection take(const Target& t, bool mayReuse, bool safeToRepeat, bool* reused)
    {
        std::vector<Connection> closed;
        Connection c;
        {
            std::lock_guard lock(mutex_);
            auto it = idle_.find(t.key);
            const Clock::time_point now = Clock::now();
            while (mayReuse && !c && it != idle_.end() && !it->second.empty()) {
                if (!safeToRepeat && now - it->second.back().since > kUnsafeReuseIdle)
                    break;
                Connection k = std::move(it->second.back().connection);
                it->second.pop_back();
                // One the library closed itself (the server said "close")
                // connects anew on its next request.
                if (!k->is_socket_open()) {
                    c = std::move(k);
                    break;
                }
                if (stillOpen(*k)) {
                    c = std::move(k);
                    *reused = true;
                } else {
                    closed.push_back(std::move(k));
                }
            }
            if (!c)
                ++opened_;
        }
        closed.clear();
        if (c)
            return c;
        if (t.https) {
            auto ssl = std::make_unique<httplib::SSLClient>(t.host, t.port);
            ssl->enable_server_certificate_verification(true);
            c = std::move(ssl);
        } else {
            c = std::make_unique<httplib::ClientImpl>(t.host, t.port);
        }
        c->set_keep_alive(true);
        c->set_tcp_nodelay(true);
        c->set_follow_location(false);
        c->set_url_encode(false);
        return c;
    }

    void giveBack(const Target& t, Connection c)
    {
        std::lock_guard lock(mutex_);
        auto& list = idle_[t.key];
        if (list.size() < kIdlePerHost)
            list.push_back({std::move(c), Clock::now()});
    }

    // Runs request on c; true when c may be kept for another request.
    // *written is false when the request failed before all of it went out.
    bool sendOn(httplib::ClientImpl& c, const Target& target, const HttpRequest& request, BodySource& source,
                HttpResponse* out, bool* written)
    {
        const auto timeout = std::chrono::milliseconds(std::max(1, request.timeoutMs));
        c.set_connection_timeout(timeout);
        c.set_read_timeout(timeout);
        c.set_write_timeout(timeout);

        httplib::Request req;
        req.method = request.verb.toStdString();
        req.path = target.path;
        req.headers.emplace("Host", target.hostHeader);
        for (const auto& [k, v] : request.headers)
            req.headers.emplace(k.toStdString(), v.toStdString());
        if (!request.contentType.isEmpty())
            req.headers.emplace("Content-Type", request.contentType.toStdString());
        if (source.hasFile()) {
            req.content_length_ = source.total();
            req.content_provider_ = [&source](size_t offset, size_t, httplib::DataSink& sink) {
                return source.provide(offset, sink);
            };
        } else {
            req.body = source.joined();
        }

        Flight flight{&c, false};
        Clock::time_point lastData = Clock::now();
        bool tooLarge = false;
        bool saveFailed = false;
        bool aborted = false;
        qint64 received = 0;
        std::unique_ptr<QFile> saved;
        const auto isAborted = [&] {
            std::lock_guard lock(mutex_);
            aborted = flight.aborted;
            return aborted;
        };
        req.response_handler = [&](const httplib::Response& res) {
            lastData = Clock::now();
            out->status = res.status;
            if (isAborted())
                return false;
            if (res.status >= 200 && res.status < 300 && !request.saveTo.isEmpty()) {
                saved = std::make_unique<QFile>(request.saveTo);
                if (!saved->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    saveFailed = true;
                    return false;
                }
            } else if (res.status >= 200 && res.status < 300) {
                // One allocation for a body of announced length, not a chain of growths.
                const qint64 announced = std::atoll(res.get_header_value("Content-Length").c_str());
                const qint64 cap = request.maxBytes >= 0 ? std::min(request.maxBytes, kReserveCap) : kReserveCap;
                if (announced > 0)
                    out->body.reserve(qsizetype(std::min(announced, cap)));
            }
            return true;
        };
        req.content_receiver = [&](const char* data, size_t n, uint64_t, uint64_t) {
            lastData = Clock::now();
            if (isAborted())
                return false;
            if (out->status < 200 || out->status >= 300) {
                if (out->body.size() < kErrorBodyCap)
                    out->body.append(data, qsizetype(std::min<qint64>(qint64(n), kErrorBodyCap - out->body.size())));
                return true;
            }
            received += qint64(n);
            if (request.maxBytes >= 0 && received > request.maxBytes) {
                tooLarge = true;
                return false;
            }
            if (saved) {
                if (saved->write(data, qint64(n)) != qint64(n)) {
                    saveFailed = true;
                    return false;
                }
                return true;
            }
            out->body.append(data, qsizetype(n));
            return true;
        };

        {
            std::lock_guard lock(mutex_);
            flights_.insert(&flight);
        }
        httplib::Response res;
        httplib::Error error = httplib::Error::Success;
        const bool sent = c.send(req, res, error);
        {
            std::lock_guard lock(mutex_);
            flights_.erase(&flight);
            aborted = aborted || flight.aborted;
        }
        // No connection, or no TLS over it: no byte of the request went out.
        // A write that failed: not all of it did, and a server carries out
        // only a whole request.
        *written = !(error == httplib::Error::Connection || error == httplib::Error::ConnectionTimeout
                     || error == httplib::Error::BindIPAddress || error == httplib::Error::SSLConnection
                     || error == httplib::Error::SSLServerVerification || error == httplib::Error::Write);
        if (saved && !saved->flush())
            saveFailed = true;
        if (saved)
            saved->close();

        if (sent && error == httplib::Error::Success && !aborted) {
            out->status = res.status;
            for (const auto& [k, v] : res.headers)
                out->headers.append({QByteArray::fromStdString(k), QByteArray::fromStdString(v)});
            return true;
        }
        if (saved)
            saved->remove();
        out->body.clear();
        if (aborted) {
            out->failure = HttpFailure::Aborted;
            out->message = QStringLiteral("The request was stopped");
        } else if (tooLarge) {
            out->failure = HttpFailure::TooLarge;
            out->message = QStringLiteral("The answer is larger than %1 bytes").arg(request.maxBytes);
        } else if (saveFailed || source.fileFailed) {
            out->failure = HttpFailure::LocalFile;
            out->message = saveFailed ? QStringLiteral("Cannot write %1").arg(request.saveTo)
                                      : QStringLiteral("A file to send could not be read");
        } else if (error == httplib::Error::ConnectionTimeout
                   || ((error == httplib::Error::Read || error == httplib::Error::Write)
                       && Clock::now() - lastData >= timeout - std::chrono::milliseconds(20))) {
            out->failure = HttpFailure::TimedOut;
            out->message = QStringLiteral("The request timed out");
        } else {
            out->failure = HttpFailure::Connect;
            out->message = failureWords(error);
        }
        return false;
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Kept>> idle_;
    std::set<Flight*> flights_;
    int opened_ = 0;
};

class Backend : public HttpClientBackend {
public:
    std::unique_ptr<HttpSession> openSession() override { return std::make_unique<Session>(); }
};

} // namespace

extern "C" Q_DECL_EXPORT HttpClientBackend* vq_httpclient_backend()
{
    static Backend backend;
    return &backend;
}
