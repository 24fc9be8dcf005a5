/*
 * Runs an HTTPS server on the loopback address whose connections a test can break on purpose, and
 * makes the certificates it needs with the openssl command. An acceptor thread starts a thread per
 * connection, and that thread loops between idling, reading a request and answering it. The test's
 * calls don't touch the sockets of those connections: they set orders and counters under one
 * mutex, which the connection threads pick up between short polls or through a shared condition
 * variable. What was carried out, and what arrived after a close, is counted in the same state and
 * read back by the test.
 */
#include "TlsServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// How long a poll sleeps before the thread looks again at the stop flag and at close orders.
constexpr int kPollMs = 5;
// Upper limit for the waits on the condition variable and for lingering, so a test whose client
// misbehaves goes on instead of hanging.
constexpr auto kBound = std::chrono::seconds(5);

// Runs openssl to its end and turns a failed start, a timeout of 30 seconds, a crash or a nonzero
// exit code into false. The channels are merged so that the error text holds what openssl wrote to
// stderr too.
bool run(const QStringList& args, QString* error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2").arg(args.join(u' '), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

// One accepted connection, as the server's threads see it.
struct Connection {
    int id = 0;
    quint64 answered = 0;     // order of its last answer (0: none yet)
    bool closeOrdered = false;
    bool closed = false;
    bool lingering = false;
    // Counts TLS records of application data, not requests: one long body can add several. Zero is
    // the value that proves nothing was written.
    int appDataAfterClose = 0;
};

} // namespace

struct TlsServer::State {
    SSL_CTX* ctx = nullptr;
    int fd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptor;

    // Guards the connection records and the counters below. It is not recursive and onRecord takes
    // it, so SSL_read must not be called while holding it.
    mutable std::mutex mutex;
    // One variable serves waits for different conditions, hence notify_all throughout: notify_one
    // could wake a waiter whose condition is still false.
    std::condition_variable changed;
    std::vector<std::thread> threads;
    // Shared ownership lets closeIdle go on reading a record after the connection's thread has
    // erased it from the map.
    std::map<int, std::shared_ptr<Connection>> connections;   // open or lingering
    int nextId = 0;
    quint64 answers = 0;
    IdleClose how = IdleClose::CloseNotify;
    bool linger = false;
    int requestsAfterClose = 0;
    int gateArrived = 0;
    int gateReleased = 0;
    int resetsLeft = 0;
    qint64 resetAfter = 0;
    std::map<std::pair<QByteArray, QByteArray>, int> carried;
    std::map<QByteArray, QByteArray> bodies;

    void serve(int fd);
};

namespace {

// TLS 1.3 tells a record's true type only once it is decrypted.
extern "C" void onRecord(int writeP, int, int contentType, const void* buf, size_t len, SSL*, void* arg)
{
    // The callback also sees records being sent, and headers and handshake messages. What passes
    // here is the single byte giving the inner type of a record received.
    if (writeP || contentType != SSL3_RT_INNER_CONTENT_TYPE || len != 1)
        return;
    auto* c = static_cast<std::pair<std::mutex*, Connection*>*>(arg);
    if (*static_cast<const unsigned char*>(buf) == SSL3_RT_APPLICATION_DATA) {
        std::lock_guard lock(*c->first);
        if (c->second->closed)
            ++c->second->appDataAfterClose;
    }
}

bool readMore(SSL* ssl, std::string* buf)
{
    char chunk[16384];
    const int n = SSL_read(ssl, chunk, sizeof chunk);
    if (n <= 0)
        return false;
    buf->append(chunk, size_t(n));
    return true;
}

bool writeAll(SSL* ssl, const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        const int n = SSL_write(ssl, bytes.data() + at, int(bytes.size() - at));
        if (n <= 0)
            return false;
        at += size_t(n);
    }
    return true;
}

// Lingering switched on with a time of zero makes close drop unsent data and send a reset instead
// of the normal end of stream.
void resetAndClose(int fd)
{
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

} // namespace

void TlsServer::State::serve(int cfd)
{
    // The server's own writes on a connection the client broke must not end
    // the test program: only the client's are under test.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // The mask belongs to this thread alone, so the client's thread keeps the signal handling its
    // test chose. Here a write to a broken connection returns an error instead.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    // Five seconds on reads and writes keep a silent client from holding this thread forever,
    // which would also hold up the join in the destructor.
    timeval t{5, 0};
    ::setsockopt(cfd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    ::setsockopt(cfd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    auto conn = std::make_shared<Connection>();
    // OpenSSL keeps a bare pointer to this pair, so it must outlive ssl; end frees ssl before
    // serve returns.
    std::pair<std::mutex*, Connection*> tag{&mutex, conn.get()};
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, cfd);
    SSL_set_msg_callback(ssl, onRecord);
    SSL_set_msg_callback_arg(ssl, &tag);
    // Each way out of serve goes through here once. SSL_free does not close a descriptor given by
    // SSL_set_fd, so the socket is closed separately. Adding the count to the total and erasing
    // the record happen under one lock, so requestsAfterClose neither misses nor doubles it.
    const auto end = [&](bool reset) {
        if (reset) {
            resetAndClose(cfd);
        } else {
            ::close(cfd);
        }
        SSL_free(ssl);
        std::lock_guard lock(mutex);
        requestsAfterClose += conn->appDataAfterClose;
        connections.erase(conn->id);
        changed.notify_all();
    };
    // A failed handshake ends before the connection is registered. Its id is still 0, and since
    // ids start at 1 the erase in end finds nothing.
    if (SSL_accept(ssl) != 1) {
        end(false);
        return;
    }
    {
        std::lock_guard lock(mutex);
        conn->id = ++nextId;
        connections[conn->id] = conn;
    }
    std::string buf;
    for (;;) {
        // Idle: the next request, or an order to close.
        while (buf.empty() && SSL_pending(ssl) == 0) {
            if (stopping) {
                end(false);
                return;
            }
            bool close = false;
            {
                std::lock_guard lock(mutex);
                close = conn->closeOrdered;
            }
            if (close) {
                IdleClose mode;
                bool lingers;
                {
                    std::lock_guard lock(mutex);
                    mode = how;
                    lingers = linger && how != IdleClose::Reset;
                    // Marked before the close_notify or the end of stream goes out, so that no
                    // record read afterwards escapes the count. closeIdle wakes on this mark,
                    // perhaps slightly before the client can see the close.
                    conn->closed = true;
                    conn->lingering = lingers;
                    changed.notify_all();
                }
                if (mode == IdleClose::Reset) {
                    end(true);
                    return;
                }
                if (mode == IdleClose::CloseNotify)
                    (void)SSL_shutdown(ssl);
                if (!lingers) {
                    end(false);
                    return;
                }
                ::shutdown(cfd, SHUT_WR);
                // Read until the client's end: whatever it writes is counted by onRecord.
                const auto until = std::chrono::steady_clock::now() + kBound;
                while (!stopping && std::chrono::steady_clock::now() < until) {
                    pollfd p{cfd, POLLIN, 0};
                    if (::poll(&p, 1, kPollMs) <= 0)
                        continue;
                    // As large as the plaintext of the biggest TLS record, so one read empties a
                    // record and nothing is left where poll cannot see it.
                    char sink[16384];
                    const int n = SSL_read(ssl, sink, sizeof sink);
                    if (n > 0)
                        continue;
                    // Wanting more means an incomplete record, not the client's end; other errors,
                    // a close_notify among them, finish the lingering.
                    const int e = SSL_get_error(ssl, n);
                    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE)
                        break;
                }
                end(false);
                return;
            }
            pollfd p{cfd, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) > 0)
                break;
        }
        // A request: its head, then a body of Content-Length.
        size_t headEnd;
        while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos)
            if (!readMore(ssl, &buf)) {
                end(false);
                return;
            }
        const std::string head = buf.substr(0, headEnd);
        // The 4 is the blank line's length. Body bytes that came along with the head stay in buf
        // and count towards the body.
        buf.erase(0, headEnd + 4);
        const size_t sp1 = head.find(' ');
        const size_t sp2 = head.find(' ', sp1 + 1);
        const QByteArray method = QByteArray::fromStdString(head.substr(0, sp1));
        // For "PUT /count HTTP/1.1" the spaces are at 3 and 10, so 6 characters from position 4
        // give "/count".
        QByteArray path = QByteArray::fromStdString(head.substr(sp1 + 1, sp2 - sp1 - 1));
        if (const qsizetype q = path.indexOf('?'); q >= 0)
            path.truncate(q);
        qint64 length = 0;
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed removes.
        // Without the header the length stays 0 and no body is read.
        for (const QByteArray& line : QByteArray::fromStdString(head).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        bool reset = false;
        if (path == "/upload") {
            std::lock_guard lock(mutex);
            // One reset is used up per upload, whatever its method. After resetUploads(1, ...) a
            // second attempt is therefore carried out normally.
            if (resetsLeft > 0) {
                --resetsLeft;
                reset = true;
            }
        }
        // With a body of 2097162 bytes and a limit of 262144, reading stops at the first chunk
        // that reaches 262144. A body shorter than the limit is read whole and then reset; neither
        // is entered in carried.
        const qint64 readUpTo = reset ? std::min(length, resetAfter) : length;
        while (qint64(buf.size()) < readUpTo)
            if (!readMore(ssl, &buf)) {
                end(false);
                return;
            }
        if (reset) {
            // In the middle of the body, as a front that gives up on an upload.
            end(true);
            return;
        }
        const QByteArray body = QByteArray::fromStdString(buf.substr(0, size_t(length)));
        // Anything beyond this body is the start of the next request and makes the loop skip the
        // idle wait.
        buf.erase(0, size_t(length));

        std::string answer = "hello";
        if (path == "/gate") {
            std::unique_lock lock(mutex);
            // The index is a ticket in order of arrival. With tickets 0, 1 and 2 waiting, the
            // first releaseGate raises gateReleased to 1 and frees ticket 0 alone. After kBound
            // the request is answered anyway.
            const int index = gateArrived++;
            changed.notify_all();
            changed.wait_for(lock, kBound, [&] { return gateReleased > index || stopping; });
        } else if (path == "/count" || path == "/upload") {
            std::lock_guard lock(mutex);
            // Counted before the answer is written, so a client that has its answer can rely on
            // the count being there.
            ++carried[{method, path}];
            bodies[path] = body;
            answer = "counted";
        }
        const std::string out = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
            + std::to_string(answer.size()) + "\r\n\r\n" + answer;
        if (!writeAll(ssl, out)) {
            end(false);
            return;
        }
        std::lock_guard lock(mutex);
        // A rising number across all connections; closeIdle takes the highest as the one answered
        // last.
        conn->answered = ++answers;
    }
}

// Makes a self-signed authority and a server certificate signed by it, all inside dir. On failure
// error is set and the returned paths are empty, which is how a caller can tell.
TlsServer::Authority TlsServer::makeAuthority(const QString& dir, QString* error)
{
    const QDir d(dir);
    Authority a{d.filePath(QStringLiteral("ca.pem")), d.filePath(QStringLiteral("cert.pem")),
                d.filePath(QStringLiteral("key.pem"))};
    const QString caKey = d.filePath(QStringLiteral("ca.key"));
    const QString request = d.filePath(QStringLiteral("cert.csr"));
    const QString extensions = d.filePath(QStringLiteral("cert.ext"));
    QFile ext(extensions);
    // Clients check the host against the subject alternative name, and url addresses the server by
    // this IP.
    if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n") < 0) {
        *error = QStringLiteral("Cannot write %1").arg(extensions);
        return {};
    }
    // Closing flushes the buffered text; openssl reads the file by its name further down.
    ext.close();
    // The keys are written without a passphrase, so neither openssl nor the server stops to ask
    // for one.
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    if (!run(QStringList{"req", "-x509"} + ec + QStringList{"-keyout", caKey, "-out", a.caFile, "-days", "1", "-subj", "/CN=Throwaway test authority"}, error)
        || !run(QStringList{"req"} + ec + QStringList{"-keyout", a.keyFile, "-out", request, "-subj", "/CN=127.0.0.1"}, error)
        || !run({"x509", "-req", "-in", request, "-CA", a.caFile, "-CAkey", caKey, "-CAcreateserial", "-out",
                 a.certFile, "-days", "1", "-extfile", extensions},
                error))
        return {};
    return a;
}

// On failure it returns early with port still 0 and no acceptor started, so running must be
// checked before use.
TlsServer::TlsServer(const Authority& authority) : s_(std::make_shared<State>())
{
    s_->ctx = SSL_CTX_new(TLS_server_method());
    // onRecord relies on the inner content type, which exists from TLS 1.3 on; an older protocol
    // would leave the count at zero.
    SSL_CTX_set_min_proto_version(s_->ctx, TLS1_3_VERSION);
    if (SSL_CTX_use_certificate_chain_file(s_->ctx, authority.certFile.toLocal8Bit().constData()) != 1
        || SSL_CTX_use_PrivateKey_file(s_->ctx, authority.keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1)
        return;
    s_->fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0 so that the system picks a free one, and getsockname then reports
    // which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(s_->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s_->fd, 16) != 0
        || ::getsockname(s_->fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(s_->fd);
        s_->fd = -1;
        return;
    }
    s_->port = ntohs(a.sin_port);
    // The threads hold a plain pointer to the state, which is sound because the destructor joins
    // them before letting go of it.
    s_->acceptor = std::thread([s = s_.get()] {
        while (!s->stopping) {
            pollfd p{s->fd, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) <= 0)
                continue;
            const int c = ::accept(s->fd, nullptr, nullptr);
            if (c < 0)
                continue;
            std::lock_guard lock(s->mutex);
            s->threads.emplace_back([s, c] { s->serve(c); });
        }
    });
}

TlsServer::~TlsServer()
{
    s_->stopping = true;
    {
        // Taking the mutex makes sure that a gate waiter which has just checked its condition is
        // already asleep and gets the notification.
        std::lock_guard lock(s_->mutex);
        s_->changed.notify_all();
    }
    // The acceptor goes first because it adds to threads; after that the list can no longer grow.
    if (s_->acceptor.joinable())
        s_->acceptor.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(s_->mutex);
        // Moved out so that the joins run without the mutex, which the connection threads need in
        // end.
        threads.swap(s_->threads);
    }
    for (std::thread& t : threads)
        t.join();
    if (s_->fd >= 0)
        ::close(s_->fd);
    SSL_CTX_free(s_->ctx);
}

bool TlsServer::running() const { return s_->port > 0; }

QUrl TlsServer::url(const char* path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(s_->port).arg(QLatin1String(path)));
}

bool TlsServer::waitAtGate(int requests)
{
    std::unique_lock lock(s_->mutex);
    return s_->changed.wait_for(lock, kBound, [&] { return s_->gateArrived >= requests; });
}

// Releases add up and are not tied to an arrival: one given early lets the next ticket through
// without waiting.
void TlsServer::releaseGate()
{
    std::lock_guard lock(s_->mutex);
    ++s_->gateReleased;
    s_->changed.notify_all();
}

void TlsServer::resetUploads(int times, qint64 after)
{
    std::lock_guard lock(s_->mutex);
    s_->resetsLeft = times;
    s_->resetAfter = after;
}

// Orders the close and waits until the connections' own threads have marked it; a busy one answers
// its request first. With all false the target is the connection answered last. Returns false if
// there was nothing to close or a mark did not come in time.
bool TlsServer::closeIdle(IdleClose how, bool all, bool linger)
{
    std::unique_lock lock(s_->mutex);
    s_->how = how;
    s_->linger = linger;
    std::vector<std::shared_ptr<Connection>> targets;
    for (const auto& [id, c] : s_->connections)
        if (!c->closed)
            targets.push_back(c);
    if (!all && !targets.empty()) {
        const auto last = std::max_element(targets.begin(), targets.end(),
                                           [](const auto& a, const auto& b) { return a->answered < b->answered; });
        targets = {*last};
    }
    for (const auto& c : targets)
        c->closeOrdered = true;
    return s_->changed.wait_for(lock, kBound, [&] {
        return std::all_of(targets.begin(), targets.end(), [](const auto& c) { return c->closed; });
    }) && !targets.empty();
}

// A lingering connection counts as finished once end has erased it, after the client closed its
// side or the time ran out.
void TlsServer::waitLingerEnd()
{
    std::unique_lock lock(s_->mutex);
    s_->changed.wait_for(lock, kBound, [this] {
        return std::none_of(s_->connections.begin(), s_->connections.end(),
                            [](const auto& e) { return e.second->lingering; });
    });
}

int TlsServer::requestsAfterClose() const
{
    std::lock_guard lock(s_->mutex);
    // Finished connections are already in the total; those still in the map, lingering ones
    // included, are added here.
    int n = s_->requestsAfterClose;
    for (const auto& [id, c] : s_->connections)
        n += c->appDataAfterClose;
    return n;
}

int TlsServer::carriedOut(const QByteArray& method, const QByteArray& path) const
{
    std::lock_guard lock(s_->mutex);
    const auto it = s_->carried.find({method, path});
    return it == s_->carried.end() ? 0 : it->second;
}

QByteArray TlsServer::lastBody(const QByteArray& path) const
{
    std::lock_guard lock(s_->mutex);
    const auto it = s_->bodies.find(path);
    return it == s_->bodies.end() ? QByteArray() : it->second;
}
