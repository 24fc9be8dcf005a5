// The HTTP server module: HttpServerBackend on cpp-httplib. Links Qt and the
// HTTP library only, so that nothing of the program's own state is
// duplicated in it.

#include "platform/httpserver/HttpServerBackend.h"
#include "platform/httpserver/MultipartReader.h"
// Private to the module, beside it.
#include "GatedServer.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Room for the multipart framing around the file (part headers, the submit
// button's part) when the whole body's length is checked against the cap.
constexpr qint64 kFramingSlack = 64 * 1024;
// How long start() waits for the serving loop to run.
constexpr auto kLoopStartBound = std::chrono::seconds(5);
constexpr size_t kFileChunk = 256 * 1024;
constexpr size_t kWriteBuffer = 1024 * 1024;
// Where a request's Content-Type is kept while the body is read (see below).
constexpr const char* kOwnContentType = "X-Vq-Request-Content-Type";

std::string plainPage(int status, const char* text)
{
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=UTF-8\"><title>"
        + std::to_string(status) + "</title></head><body><p>" + text + "</p></body></html>";
}

void answerPlain(httplib::Response& res, int status, const char* text)
{
    res.status = status;
    res.set_content(plainPage(status, text), "text/html; charset=UTF-8");
}

void answerPage(httplib::Response& res, const HttpPage& page)
{
    res.status = page.status;
    res.set_content(page.body.toStdString(), page.contentType.toStdString());
}

void answerForbidden(httplib::Response& res, HttpSite& site)
{
    HttpPage page = site.forbidden();
    page.status = 403;
    answerPage(res, page);
}

// A body left unread ends the connection after the answer.
void closeAfter(httplib::Response& res)
{
    res.set_header("Connection", "close");
}

QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(raw.data()),
                                         reinterpret_cast<quint32*>(raw.data() + bytes));
    return QString::fromLatin1(raw.toHex());
}

// An uploaded file being written: a new file of our own name, removed unless
// the upload completes.
class UploadFile {
public:
    explicit UploadFile(const HttpServerConfig& config) : config_(config) {}
    ~UploadFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.isEmpty() && !kept_)
            ::unlink(QFile::encodeName(path_).constData());
    }

    bool open()
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const QString path = QDir(config_.uploadFolder)
                                     .filePath(QStringLiteral("upload-%1%2").arg(randomHex(8), config_.uploadSuffix));
            fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd_ >= 0) {
                path_ = path;
                buffer_.reserve(kWriteBuffer);
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    bool isOpen() const { return fd_ >= 0; }
    qint64 size() const { return size_; }

    bool write(const char* data, size_t len)
    {
        size_ += qint64(len);
        buffer_.append(data, len);
        return buffer_.size() < kWriteBuffer || flush();
    }

    // Writes the rest and closes; the file stays.
    QString finish()
    {
        if (!flush() || ::close(fd_) != 0) {
            fd_ = -1;
            return {};
        }
        fd_ = -1;
        kept_ = true;
        return path_;
    }

private:
    bool flush()
    {
        const char* p = buffer_.data();
        size_t left = buffer_.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            left -= size_t(n);
        }
        buffer_.clear();
        return true;
    }

    const HttpServerConfig& config_;
    QString path_;
    int fd_ = -1;
    qint64 size_ = 0;
    std::string buffer_;
    bool kept_ = false;
};

struct OpenFile {
    int fd = -1;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QByteArray contentDisposition(const QString& fileName)
{
    QByteArray ascii;
    for (QChar c : fileName)
        ascii += (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') && c != QLatin1Char('\\'))
            ? char(c.unicode())
            : '_';
    return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(fileName);
}

// Ends the connections still open on port once its listening socket has
// closed: a client that stopped sending would otherwise hold its request's
// thread (and whoever waits for it, the quit) for the whole read timeout.
// The library keeps the sockets it accepted to itself, so they are found
// among the process's files by their local port; with the listener gone no
// new one can take that port meanwhile. shutdown(), not close(): each stays
// its owner's to close, and its read ends at once.
void endConnectionsOn(quint16 port)
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        struct stat st {};
        if (::fstat(int(fd), &st) != 0 || !S_ISSOCK(st.st_mode) || GatedServing::localPort(int(fd)) != port)
            continue;
        int listening = 0;
        socklen_t size = sizeof listening;
        if (::getsockopt(int(fd), SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening)
            continue;
        ::shutdown(int(fd), SHUT_RDWR);
    }
    ::closedir(dir);
}

struct Serving {
    GatedServer server;
    std::thread thread;
    std::atomic<bool> stopped{false};
    std::atomic<bool> loopEnded{false};
    HttpServerConfig config;
    QByteArray token;
    quint16 port = 0;

    bool tokenOk(const httplib::Request& req) const
    {
        const auto it = req.params.find("t");
        return it != req.params.end() && HttpServerDetail::constantTimeEquals(QByteArray::fromStdString(it->second), token);
    }
};

class Listener : public HttpListener {
public:
    explicit Listener(std::shared_ptr<Serving> serving) : serving_(std::move(serving)) {}
    ~Listener() override
    {
        stop();
        waitStopped();
    }

    void stop() override
    {
        if (!serving_ || serving_->stopped.exchange(true))
            return;
        serving_->server.stop();
        if (serving_->port != 0)
            endConnectionsOn(serving_->port);
    }
    // The loop's own pool finishes the requests under way before the loop
    // returns. A loop not yet running when stopped ignores that stop: it is
    // stopped again until it has ended.
    void waitStopped() override
    {
        if (!serving_)
            return;
        std::lock_guard lock(joinMutex_);
        while (!serving_->loopEnded.load()) {
            serving_->server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (serving_->thread.joinable())
            serving_->thread.join();
    }
    quint16 port() const override { return serving_ ? serving_->port : 0; }

private:
    std::shared_ptr<Serving> serving_;
    std::mutex joinMutex_;
};

std::shared_ptr<HttpListener> listenOn(const HttpServerConfig& config, const QByteArray& token,
                                       std::shared_ptr<HttpSite> site, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::shared_ptr<HttpListener>();
    };
    auto impl = std::make_shared<Serving>();
    impl->config = config;
    impl->token = token;
    std::weak_ptr<Serving> weak = impl;
    httplib::Server& svr = impl->server;
    const qint64 cap = config.maxUploadBytes;

    svr.set_payload_max_length(size_t(cap + kFramingSlack));
    // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, under which a
    // second server would share a taken port instead of failing.
    svr.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // One request per connection. An answer given before the body was read
    // (a 403 for a missing or wrong code, a 405, a 413) must end the
    // connection, or the library would read the unread body as the next
    // request, holding it in memory; browsers open a new one for each
    // request anyway.
    svr.set_keep_alive_max_count(1);
    svr.set_read_timeout(GatedServing::kReadTimeoutMs / 1000, 0);
    svr.set_write_timeout(GatedServing::kWriteTimeoutMs / 1000, 0);
    impl->server.setLimits({.firstBytesMs = config.firstBytesDeadlineMs,
                            .headMs = config.headDeadlineMs,
                            .perAddress = config.connectionsPerAddress,
                            .unfinishedHeads = config.unfinishedHeads,
                            .graceMs = config.roomGraceMs,
                            .bodyFloor = config.bodyFloorBytesPerSecond,
                            .bodyLagMs = config.bodyLagMs});

    svr.set_pre_routing_handler([weak, site](const httplib::Request& req, httplib::Response& res) {
        auto self = weak.lock();
        if (!self || self->stopped || !self->tokenOk(req)) {
            answerForbidden(res, *site);
            closeAfter(res);
            return httplib::Server::HandlerResponse::Handled;
        }
        // Multipart bodies are read by our MultipartReader, which takes any cut
        // of the body into pieces; the library's own parser loses a part header
        // that comes in small pieces. The library picks its parser by the
        // Content-Type, so the type is moved aside before the body is read
        // (the request object is the library's own, not a constant).
        auto& mutableReq = const_cast<httplib::Request&>(req);
        mutableReq.headers.erase(kOwnContentType);   // never the sender's
        const auto type = mutableReq.headers.find("Content-Type");
        if (type != mutableReq.headers.end()) {
            const std::string value = type->second;
            mutableReq.headers.erase(type);
            mutableReq.headers.emplace(kOwnContentType, value);
            mutableReq.headers.emplace("Content-Type", "application/octet-stream");
        }
        // An upload the site cannot take now is refused at its headers, as a
        // missing code is: nothing of its body is read, let alone stored.
        if (req.method == "POST" && site->acceptsUploads()) {
            if (const std::optional<HttpPage> refusal = site->uploadRefusal()) {
                answerPage(res, *refusal);
                closeAfter(res);
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Large bodies (curl sends "Expect: 100-continue") are refused before they are sent.
    svr.set_expect_100_continue_handler([weak, site, cap](const httplib::Request& req, httplib::Response& res) {
        auto self = weak.lock();
        if (!self || self->stopped || !self->tokenOk(req)) {
            answerForbidden(res, *site);
            return 403;
        }
        if (req.method == "POST" && !site->acceptsUploads()) {
            answerPlain(res, 405, "Uploads are not taken here.");
            return 405;
        }
        if (req.method == "POST") {
            if (const std::optional<HttpPage> refusal = site->uploadRefusal()) {
                answerPage(res, *refusal);
                return refusal->status;
            }
        }
        if (req.has_header("Content-Length")
            && QByteArray::fromStdString(req.get_header_value("Content-Length")).toLongLong() > cap + kFramingSlack) {
            answerPlain(res, 413, "The file is too large.");
            return 413;
        }
        return 100;
    });
    svr.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty() && !res.content_provider_) {
            switch (res.status) {
            case 413: answerPlain(res, 413, "The file is too large."); break;
            case 400: answerPlain(res, 400, "Bad request."); break;
            default: answerPlain(res, res.status, "Not found."); break;
            }
        }
        return httplib::Server::HandlerResponse::Handled;
    }));

    svr.Get(".*", [weak, site](const httplib::Request& req, httplib::Response& res) {
        auto self = weak.lock();
        if (!self)
            return;
        const QString path = QString::fromStdString(req.path);
        const QString file = HttpServerDetail::documentFile(self->config.documentRoot, path);
        if (file.isEmpty()) {
            answerPage(res, site->page(path));
            return;
        }
        auto open = std::make_shared<OpenFile>();
        open->fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (open->fd < 0 || ::fstat(open->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            answerPage(res, site->page(path));
            return;
        }
        res.set_header("Content-Disposition", contentDisposition(QFileInfo(file).fileName()).toStdString());
        res.set_content_provider(size_t(st.st_size), "application/octet-stream",
                                 [open](size_t offset, size_t length, httplib::DataSink& sink) {
                                     std::string buf(std::min(length, kFileChunk), '\0');
                                     const ssize_t n = ::pread(open->fd, buf.data(), buf.size(), off_t(offset));
                                     if (n <= 0)
                                         return false;
                                     return sink.write(buf.data(), size_t(n));
                                 });
    });

    svr.Post(".*", [weak, site, cap](const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& reader) {
        auto self = weak.lock();
        if (!self)
            return;
        const QString path = QString::fromStdString(req.path);
        if (!site->acceptsUploads()) {
            answerPlain(res, 405, "Uploads are not taken here.");
            res.set_header("Allow", "GET, HEAD");
            closeAfter(res);
            return;
        }
        const QByteArray boundary =
            MultipartReader::boundaryOf(QByteArray::fromStdString(req.get_header_value(kOwnContentType)));
        if (boundary.isEmpty()) {
            const bool read = reader([&self](const char*, size_t) { return !self->stopped.load(); });
            if (!read) {
                if (res.status == 413)
                    answerPlain(res, 413, "The file is too large.");
                else
                    answerPlain(res, 400, "Bad request.");
                closeAfter(res);
                return;
            }
            answerPage(res, site->page(path));
            return;
        }
        UploadFile upload(self->config);
        const QByteArray field = self->config.uploadField.toUtf8();
        bool inFile = false;
        bool oversize = false;
        bool writeFailed = false;
        QByteArray browserName;
        MultipartReader::Handlers handlers;
        handlers.begin = [&](const MultipartReader::Part& part) {
            inFile = false;
            if (part.name == field && !part.fileName.isEmpty() && !upload.isOpen()) {
                if (!upload.open()) {
                    writeFailed = true;
                    return false;
                }
                inFile = true;
                browserName = part.fileName;
            }
            return true;
        };
        handlers.data = [&](const char* data, size_t len) {
            if (!inFile)
                return true;
            if (upload.size() + qint64(len) > cap) {
                oversize = true;
                return false;
            }
            if (!upload.write(data, len)) {
                writeFailed = true;
                return false;
            }
            return true;
        };
        handlers.end = [&] {
            inFile = false;
            return true;
        };
        MultipartReader multipart(boundary, std::move(handlers));
        const bool read = reader([&](const char* data, size_t len) {
            return !self->stopped.load() && multipart.feed(data, len);
        });
        if (res.status == 413)   // the body's length was over the cap
            oversize = true;
        if (oversize) {
            answerPlain(res, 413, "The file is too large.");
            closeAfter(res);
            return;
        }
        if (writeFailed) {
            answerPlain(res, 500, "The file could not be stored.");
            closeAfter(res);
            return;
        }
        if (!read || self->stopped || !multipart.finished()) {
            answerPlain(res, 400, "The upload did not arrive whole.");
            closeAfter(res);
            return;
        }
        if (!upload.isOpen()) {   // the form came without a file
            answerPage(res, site->page(path));
            return;
        }
        const QString file = upload.finish();
        if (file.isEmpty()) {
            answerPlain(res, 500, "The file could not be stored.");
            return;
        }
        answerPage(res, site->uploaded(file, HttpServerDetail::baseOfBrowserName(QString::fromUtf8(browserName))));
    });

    const std::string host = config.bindAddress.toStdString();
    int port = config.port;
    if (port == 0) {
        port = svr.bind_to_any_port(host);
        if (port <= 0)
            return fail(QStringLiteral("No port could be opened on %1.").arg(config.bindAddress));
    } else if (!svr.bind_to_port(host, port)) {
        return fail(QStringLiteral("Port %1 is in use or cannot be opened.").arg(port));
    }
    impl->port = quint16(port);
    impl->server.widenBacklog();
    impl->thread = std::thread([impl = impl.get()] {
        impl->server.listen_after_bind();
        impl->loopEnded = true;
    });
    auto listener = std::make_shared<Listener>(impl);
    // The loop runs at once, or something is wrong: the caller is told rather
    // than left waiting.
    const auto deadline = std::chrono::steady_clock::now() + kLoopStartBound;
    while (!svr.is_running() && !impl->loopEnded.load()) {
        if (std::chrono::steady_clock::now() > deadline) {
            listener->stop();
            return fail(QStringLiteral("The web server did not start."));   // the listener goes: its loop with it
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (impl->loopEnded.load())
        return fail(QStringLiteral("The web server stopped as it started."));
    return listener;
}

class Backend : public HttpServerBackend {
public:
    std::shared_ptr<HttpListener> listen(const HttpServerConfig& config, const QByteArray& token,
                                         std::shared_ptr<HttpSite> site, QString* error) override
    {
        return listenOn(config, token, std::move(site), error);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT HttpServerBackend* vq_httpserver_backend()
{
    static Backend backend;
    return &backend;
}
