#pragma once
// A small HTTP/1.1 server for a page on the local network (cpp-httplib).
//
// - Every request must carry the access token as the query parameter "t"
//   (compared in constant time); without it the answer is 403 and nothing
//   else happens. start() draws a new random 128-bit token each time.
// - GET of a path naming a regular file inside the document root (after
//   decoding; no "..", no symbolic link leading out) streams that file.
//   Any other GET gets the site's page.
// - POST with a multipart form: the part named by uploadField is streamed to
//   a new file of our own name in the upload folder (never replacing one);
//   the site gets it when complete. Above maxUploadBytes the answer is 413;
//   a failed, oversize or cut-off upload leaves no file. A site that takes
//   no uploads makes every POST a 405; one that refuses uploads for now
//   (HttpSite::uploadRefusal) has its page sent as soon as the headers are
//   in, and the body is never read.
// - A request's head (request line and headers) must arrive whole within
//   headDeadlineMs of the connection's start, and its first bytes within
//   firstBytesDeadlineMs, or the connection is ended. Until its head is
//   whole a connection holds no serving thread; at most unfinishedHeads such
//   connections are held at once, a new one ending the one idle longest of
//   those older than roomGraceMs (of all of them only when none is that old:
//   a client that has just connected may have its head on the way). One
//   address holds at most connectionsPerAddress connections at a time (the
//   rest get 503 at once). Clients that drip their heads or send nothing,
//   from one address or many, thus keep no request with a whole head waiting.
// - A body must arrive at bodyFloorBytesPerSecond or faster, counted from
//   the start of its request's serving and never more than bodyLagMs behind
//   that pace, or the connection is ended: a body that drips holds a serving
//   thread a few seconds, not the read timeout a byte.
//
// Requests are answered on the server's own threads, never the UI thread:
// HttpSite must be thread-safe. Nothing of a request's query (the token) is
// logged.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct HttpServerConfig {
    QString bindAddress = QStringLiteral("0.0.0.0");   // all IPv4 interfaces
    quint16 port = 8080;                                 // 0: any free port
    QString documentRoot;                                // files come from here only
    QString uploadFolder;                                // uploads are written here
    QString uploadField = QStringLiteral("file");        // the form field holding the file
    qint64 maxUploadBytes = qint64(8) << 30;             // per uploaded file
    QString uploadSuffix = QStringLiteral(".upload");    // our names: "upload-<random><suffix>"
    int headDeadlineMs = 5000;                           // for a request's whole head
    int firstBytesDeadlineMs = 1000;                     // for its first bytes
    int unfinishedHeads = 64;                            // connections held at once without a whole head
    int connectionsPerAddress = 8;                       // open at once from one client address
    int roomGraceMs = 1000;                              // this young, not ended for room while an older one can go
    int bodyFloorBytesPerSecond = 8 * 1024;              // a body's least average pace
    int bodyLagMs = 5000;                                // how far a body may fall behind that pace
};

struct HttpPage {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/html; charset=UTF-8";
};

// What a server serves besides files. Called on the server's threads.
class HttpSite {
public:
    virtual ~HttpSite() = default;
    // The page for a GET of path (decoded) that names no file, and for a POST
    // that brought no file.
    virtual HttpPage page(const QString& path) = 0;
    // False: every POST is answered 405 without reading it.
    virtual bool acceptsUploads() = 0;
    // A complete upload: file is its path (ours; the site owns it from now
    // on), browserName the name the browser gave (for showing only: after its
    // last "/" or "\"). Returns the answer to the POST.
    virtual HttpPage uploaded(const QString& file, const QString& browserName) = 0;
    // The answer to any upload sent just now (a site busy with an earlier
    // one), or none. Asked once a POST's headers are in, before its body is
    // read: a refused POST is answered and its connection ended unread.
    // uploaded() still gets the last word on an upload that got past it.
    virtual std::optional<HttpPage> uploadRefusal() { return std::nullopt; }
    // The body of the 403 for a request without the access token: a site
    // tells the user where the token is to be had.
    virtual HttpPage forbidden()
    {
        HttpPage p;
        p.body = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=UTF-8\"><title>403</title>"
                 "</head><body><p>Forbidden</p></body></html>";
        return p;
    }
};

class HttpServer {
public:
    explicit HttpServer(std::shared_ptr<HttpSite> site);
    ~HttpServer();   // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts serving. False with a reason when the address cannot
    // be bound (port taken, no such address) or a folder is missing.
    bool start(const HttpServerConfig& config, QString* error = nullptr);
    // Stops accepting at once and returns without waiting: requests under way
    // end on their own threads and their uploads are discarded; their
    // connections are ended, so a client that stopped sending holds none. A pool thread
    // of Background waits for them, so the run's end (Background::stopAndWait)
    // waits for them too, before what they use goes.
    void stop();
    bool isRunning() const;

    quint16 port() const;             // the bound port (after start)
    QString accessToken() const;      // 32 lower-case hex digits; empty when stopped
    // "http://HOST:PORT/?t=TOKEN"
    QString addressFor(const QString& host) const;

    struct Impl;

private:
    std::shared_ptr<HttpSite> site_;
    std::shared_ptr<Impl> impl_;
};

namespace HttpServerDetail {
// Equal bytes, in time that depends on the lengths only.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);
// The absolute path of the regular file that the decoded request path names
// inside root, or empty: outside the root (by "..", an absolute path or a
// symbolic link), a folder, or nothing there.
QString documentFile(const QString& root, const QString& requestPath);
// The part of a browser's file name after its last "/" or "\".
QString baseOfBrowserName(const QString& name);
// "/a b.qlb" -> "/a%20b.qlb": a path for a link (every byte but unreserved
// ones and "/" percent-encoded).
QByteArray encodePath(const QString& path);
} // namespace HttpServerDetail
