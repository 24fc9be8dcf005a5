/*
 * Runs an HTTP server on a loopback port that plays the Drive v2 API and its OAuth endpoints from
 * memory, so that a client can be tested over real sockets. A request first meets the pre-routing
 * handler, which records it, checks it against the published parameters and may answer it with an
 * injected fault; then its route; then the post-routing handler, which may slow or replace the
 * answer and notes its status. The handlers pass word to each other in X-Fake-* response headers.
 * Files, tokens, faults, the change log and the request record lie in one State under one mutex,
 * which the routes and the test-facing methods share. The constructor registers the routes before
 * it listens, and the destructor wakes hung answers before it stops the server and joins its
 * thread.
 */
#include "FakeDrive.h"

#include "DriveParameterList.h"
#include "FakeConverter.h"
#include "FakeQuery.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string ss(const QString& s)
{
    return s.toStdString();
}

// The prefix followed by 32 random hex digits (Id128 leaves out braces and hyphens), so two calls
// do not give the same token.
QString newToken(const char* prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

// The conversion to UTC has to come before the "Z" is added, as the "Z" claims it: 12:00 at +02:00
// goes out as 10:00:00.000Z.
QString driveDate(const QDateTime& d)
{
    return d.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// The status is repeated as "code" inside the body, and the message stands both in the single item
// and at the top.
QByteArray errorBody(int status, const QString& reason, const QString& message)
{
    QJsonObject item{{QStringLiteral("domain"), QStringLiteral("global")},
                     {QStringLiteral("reason"), reason},
                     {QStringLiteral("message"), message}};
    QJsonObject error{{QStringLiteral("errors"), QJsonArray{item}},
                      {QStringLiteral("code"), status},
                      {QStringLiteral("message"), message}};
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact);
}

// The service's answer to a parameter its method does not take.
void sendInvalidParameter(httplib::Response& res, const QString& name)
{
    const QString message = QStringLiteral("Invalid parameter: ") + name;
    // Built here and not by errorBody(), because this item also says where the error lies: the
    // kind "parameter" and its name.
    QJsonObject item{{QStringLiteral("domain"), QStringLiteral("global")},
                     {QStringLiteral("reason"), QStringLiteral("invalidParameter")},
                     {QStringLiteral("message"), message},
                     {QStringLiteral("locationType"), QStringLiteral("parameter")},
                     {QStringLiteral("location"), name}};
    QJsonObject error{{QStringLiteral("errors"), QJsonArray{item}},
                      {QStringLiteral("code"), 400},
                      {QStringLiteral("message"), message}};
    res.status = 400;
    res.set_content(QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json; charset=UTF-8");
}

void sendJson(httplib::Response& res, int status, const QJsonObject& o)
{
    res.status = status;
    res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=UTF-8");
}

// Sets the HTTP status as well as the body, since errorBody() only writes the number into the
// JSON.
void sendError(httplib::Response& res, int status, const QString& reason, const QString& message)
{
    res.status = status;
    res.set_content(errorBody(status, reason, message).toStdString(), "application/json; charset=UTF-8");
}

// The answer's head promises a body that never comes: the client meets a
// connection closed in the middle of the answer.
void dropAnswer(httplib::Response& res)
{
    res.status = 200;
    // The provider gives up at its first call without writing a byte, so httplib ends the
    // connection although 4096 bytes were announced.
    res.set_content_provider(size_t(4096), "application/json; charset=UTF-8",
                             [](size_t, size_t, httplib::DataSink&) { return false; });
}

// Tests the prefix only, so folders count as native too. Such files get no downloadUrl and are
// refused by the download route.
bool isNative(const QString& mimeType)
{
    return mimeType.startsWith(QLatin1String("application/vnd.google-apps."));
}

// An uploaded Google Docs file has the mimeType kDocument but keeps its DOCX bytes with the
// contentType kDocx; the export route makes its answers from those bytes.
const QString kDocx = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
const QString kDocument = QStringLiteral("application/vnd.google-apps.document");
const QString kOdt = QStringLiteral("application/vnd.oasis.opendocument.text");

// A ZIP whose parts make a Word document.
bool isDocx(const QByteArray& bytes)
{
    // Entry names stand uncompressed in a ZIP, so the part's name is found without unpacking.
    // Another kind of ZIP package passes the first test but not the second.
    return bytes.startsWith("PK\x03\x04") && bytes.contains("word/document.xml");
}

// The contentType is the header's value with any parameters left on it, and the body excludes the
// line break that belongs to the next delimiter.
struct Part {
    QString contentType;
    QByteArray body;
};

// The parts of a multipart/related body; empty when it is not one.
QList<Part> multipartParts(const QString& contentType, const QByteArray& body)
{
    // Walks from delimiter to delimiter, with pos standing on one at the top of each round. A
    // malformed part empties the whole result, so the caller never works on half a body.
    QList<Part> parts;
    const qsizetype at = contentType.indexOf(QLatin1String("boundary="));
    if (!contentType.startsWith(QLatin1String("multipart/related")) || at < 0)
        return parts;
    // Skips the nine characters of "boundary=" and stops at the next ";". From boundary="abc";
    // type=x this leaves "abc" in quotes, which are then taken off, and the delimiter becomes
    // --abc.
    QString boundary = contentType.mid(at + 9).section(QLatin1Char(';'), 0, 0).trimmed();
    if (boundary.startsWith(QLatin1Char('"')) && boundary.endsWith(QLatin1Char('"')) && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delim = "--" + boundary.toLatin1();
    qsizetype pos = body.indexOf(delim);
    while (pos >= 0) {
        pos += delim.size();
        // Two hyphens right after the delimiter mark the closing one, so no part follows.
        if (body.mid(pos, 2) == "--")
            break;
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0)
            return {};
        const QByteArray headers = body.mid(pos, headersEnd - pos);
        // The search includes the CRLF before the delimiter, which keeps that line break out of
        // the content. It starts right behind the blank line, so a part with an empty body is
        // found as well.
        const qsizetype next = body.indexOf("\r\n" + delim, headersEnd + 4);
        if (next < 0)
            return {};
        Part p;
        // Splitting at "\n" leaves a "\r" on each line, which trimmed() takes off. The name is
        // compared in lower case, but the value is cut from the original line after its 13
        // characters of "content-type:", so its case is kept.
        for (const QByteArray& line : headers.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-type:"))
                p.contentType = QString::fromLatin1(l.mid(13).trimmed());
        }
        // With the blank line at 40 and the next delimiter's CRLF at 60, the body starts at 44 and
        // is 16 bytes long.
        p.body = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts << p;
        // Steps over the CRLF only, so that pos stands on the delimiter again as the loop expects.
        pos = next + 2;
    }
    return parts;
}

} // namespace

// Shared by the server's handler threads and the test's thread. The port is the exception to the
// mutex: it is written in the constructor before the server thread starts and only read
// afterwards.
struct FakeDrive::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // Mutable so that the State can be locked while it is read as const.
    mutable std::mutex mutex;
    // Hung answers wait on this; the destructor signals it once stopping is set.
    std::condition_variable released;
    bool stopping = false;
    bool keepBodies = false;
    std::function<void(const FakeDriveRequest&)> beforeAnswer;
    // Ids left out of the file listing only: a fetch by id, the change list and the writes still
    // know these files.
    QStringList unlisted;

    QString clientId = QStringLiteral("fake-client-id");
    QString clientSecret = QStringLiteral("fake-client-secret");
    QString email = QStringLiteral("user@example.test");
    // A token is good for as long as it is in this list. The lifetime of 3599 seconds told to the
    // client is not counted down; expireAccessTokens() ends it.
    QStringList accessTokens;
    QStringList refreshTokens;
    // What the authorization request asked for, kept under its code until the token request proves
    // that it comes from the same client run.
    struct Grant {
        QString challenge, method, redirectUri, clientId;
        bool withRefresh = false;
    };
    QSet<QString> consented;   // clients the user approved before
    QMap<QString, Grant> codes;
    // Answers one authorization request with this error and is cleared by it.
    QString denyWith;
    // The refused count covers authorization codes only; a wrong client secret or an unknown
    // refresh token does not raise it.
    int verified = 0, refused = 0, refreshes = 0;

    // In order of insertion, which is also the order of the listing and so what page offsets count
    // in.
    QList<FakeDriveFile> files;
    // Holds a copy of the file as it stood at the change, so a later edit does not rewrite older
    // entries of the log.
    struct Change {
        qint64 id;
        QString fileId;
        bool deleted;
        FakeDriveFile file;
        QDateTime at;   // the change's modificationDate
    };
    QList<Change> changes;
    // The id the next change will get. The largest one given out is this minus 1, which is 0 while
    // nothing has happened.
    qint64 nextChangeId = 1;
    int nextFileId = 1;
    // 15 GiB, or 16106127360 bytes. The LL suffix matters, as the product does not fit into a
    // 32-bit int.
    qint64 quotaTotal = 15LL * 1024 * 1024 * 1024;
    // While this is invalid the real clock is used; see now().
    QDateTime fixedNow;
    // The upper bound of a page's length, whatever maxResults asks for.
    int pageCap = 1000;

    // The count belongs to the fault and not to the server: it rises with each request that
    // matches the fault and decides when it fires.
    struct FaultState {
        FakeDriveFault fault;
        int seen = 0;
    };
    QList<FaultState> faults;
    bool down = false;   // a fault that stays down fired, and no reconnect() came since
    QList<FakeDriveRequest> seen;
    QStringList violations;   // requests the published description does not declare

    // ---- helpers (mutex held) ----
    QDateTime now() const { return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTimeUtc(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    // The pointer leads into the list itself, so writing through it changes the stored file. It is
    // good only while the mutex is held and until a file is added or removed.
    FakeDriveFile* find(const QString& id)
    {
        for (FakeDriveFile& f : files)
            if (f.id == id)
                return &f;
        return nullptr;
    }
    // Call it after the file has its new state, because the state is copied into the log here. The
    // entry takes the next id and the present time of the fake's clock.
    void logChange(const FakeDriveFile& f, bool deleted)
    {
        changes.append({nextChangeId++, f.id, deleted, f, now()});
    }
    // The quota counts the bytes of the stored content, including that of trashed files, but no
    // metadata.
    qint64 used() const
    {
        qint64 n = 0;
        for (const FakeDriveFile& f : files)
            n += f.content.size();
        return n;
    }
    QJsonObject fileJson(const FakeDriveFile& f) const
    {
        QJsonObject o{{QStringLiteral("kind"), QStringLiteral("drive#file")},
                      {QStringLiteral("id"), f.id},
                      {QStringLiteral("title"), f.title},
                      {QStringLiteral("mimeType"), f.mimeType},
                      {QStringLiteral("labels"), QJsonObject{{QStringLiteral("trashed"), f.trashed}}},
                      {QStringLiteral("modifiedDate"), driveDate(f.modifiedDate)}};
        // Tests for null and not for empty, so a description that is empty but set still appears
        // in the answer.
        if (!f.description.isNull())
            o.insert(QStringLiteral("description"), f.description);
        if (f.lastViewedByMeDate.isValid())
            o.insert(QStringLiteral("lastViewedByMeDate"), driveDate(f.lastViewedByMeDate));
        // The root folder is known by the id "root", the same one that the about route gives as
        // rootFolderId.
        QJsonArray parents;
        for (const QString& p : f.parents)
            parents.append(QJsonObject{{QStringLiteral("id"), p}, {QStringLiteral("isRoot"), p == QLatin1String("root")}});
        o.insert(QStringLiteral("parents"), parents);
        // A Google Docs file offers exports, a file with bytes of its own a download. Other native
        // types, such as folders, get neither link and no size.
        if (f.mimeType == kDocument) {
            o.insert(QStringLiteral("exportLinks"),
                     QJsonObject{{kOdt, base() + QStringLiteral("/export/%1?mimeType=%2").arg(f.id, kOdt)},
                                 {kDocx, base() + QStringLiteral("/export/%1?mimeType=%2").arg(f.id, kDocx)}});
        } else if (!isNative(f.mimeType)) {
            o.insert(QStringLiteral("downloadUrl"), base() + QStringLiteral("/download/") + f.id);
            // Sizes go out as decimal strings, as do change ids and quota numbers elsewhere.
            o.insert(QStringLiteral("fileSize"), QString::number(f.content.size()));
        }
        return o;
    }
    FakeQueryFile queryView(const FakeDriveFile& f) const
    {
        // The full text is the title, the description and, where it can be read, the content, one
        // after another: "a", "b" and "c" give "a\nb\nc".
        FakeQueryFile q{f.title, f.mimeType, f.trashed, f.parents, f.title + QLatin1Char('\n') + f.description};
        // Goes by contentType and not by mimeType, so a Google Docs file that holds DOCX bytes can
        // be found by its text.
        if (f.contentType.startsWith(QLatin1String("text/")))
            q.fullText += QLatin1Char('\n') + QString::fromUtf8(f.content);
        else if (f.contentType == kDocx)
            q.fullText += QLatin1Char('\n') + FakeConverter::docxText(f.content);
        return q;
    }
    bool authorised(const httplib::Request& req) const
    {
        const QString h = qs(req.get_header_value("Authorization"));
        // The scheme and its blank are seven characters; what follows must equal an issued token
        // exactly.
        return h.startsWith(QLatin1String("Bearer ")) && accessTokens.contains(h.mid(7));
    }
    // Applies metadata from a JSON body onto f.
    static void applyMetadata(FakeDriveFile& f, const QJsonObject& o)
    {
        // A key that is absent leaves its field alone, which lets an update send only what it
        // changes.
        if (o.contains(QStringLiteral("title")))
            f.title = o.value(QStringLiteral("title")).toString();
        if (o.contains(QStringLiteral("description")))
            f.description = o.value(QStringLiteral("description")).toString();
        // mimeType is the writes' own business (conversion rules).
        if (o.contains(QStringLiteral("parents"))) {
            // The list is replaced as a whole: parents that the metadata does not name are gone
            // afterwards.
            f.parents.clear();
            for (const QJsonValue& p : o.value(QStringLiteral("parents")).toArray())
                f.parents << p.toObject().value(QStringLiteral("id")).toString();
        }
        // The present value is the default, so labels without a "trashed" entry do not restore a
        // trashed file.
        if (o.contains(QStringLiteral("labels")))
            f.trashed = o.value(QStringLiteral("labels")).toObject().value(QStringLiteral("trashed")).toBool(f.trashed);
    }
};

FakeDrive::FakeDrive() : d_(std::make_unique<State>())
{
    // The handlers keep this raw pointer. It stays good because the State is on the heap and the
    // destructor joins the server thread before the State is destroyed.
    State* s = d_.get();
    httplib::Server& svr = s->server;

    // Every request is recorded; faults are answered before any route.
    svr.set_pre_routing_handler([s](const httplib::Request& req, httplib::Response& res) {
        // A unique_lock, because a stalled answer gives the mutex up early and a hung one waits on
        // it.
        std::unique_lock lock(s->mutex);
        // The body has not been read at this point and the status is not known; the post-routing
        // handler fills them in.
        FakeDriveRequest seen{qs(req.method), qs(req.path), {}, qs(req.get_header_value("Authorization")),
                              qs(req.get_header_value("Content-Type")), {}};
        for (const auto& [k, v] : req.params)
            seen.params.insert(qs(k), qs(v));
        // The answer's status is noted on this entry, found again by this mark.
        res.set_header("X-Fake-Request", std::to_string(s->seen.size()));
        // The mark was made from the size before this append, so it is the index of the new entry:
        // 0 for the first.
        s->seen.append(seen);
        // Only what the published description declares: another method or
        // parameter is refused as the service refuses it, and fails the test.
        if (seen.path.startsWith(QLatin1String("/drive/v2/")) || seen.path.startsWith(QLatin1String("/upload/drive/v2/"))) {
            // An empty method in the verdict means that the method and path are not in the
            // description; otherwise the verdict names a parameter that the method does not
            // declare, if there is one.
            const DriveParameterList::Verdict v = DriveParameterList::published().check(seen.method, seen.path, seen.params.keys());
            if (v.method.isEmpty()) {
                s->violations << seen.method + QLatin1Char(' ') + seen.path + QStringLiteral(": no such method");
                sendError(res, 404, QStringLiteral("notFound"), QStringLiteral("Not Found"));
                return httplib::Server::HandlerResponse::Handled;
            }
            if (!v.undeclared.isEmpty()) {
                s->violations << v.method + QStringLiteral(" does not declare ") + v.undeclared;
                sendInvalidParameter(res, v.undeclared);
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        // Tested after the recording, so requests made while the fake is down can still be counted
        // by a test.
        if (s->down) {
            dropAnswer(res);
            return httplib::Server::HandlerResponse::Handled;
        }
        // The first fault in the list that fires answers the request, and the ones behind it do
        // not count that request. A fault that matches but is outside its window lets the next
        // ones have their turn.
        for (State::FaultState& fs : s->faults) {
            const FakeDriveFault& f = fs.fault;
            // An empty method stands for any method, and the path needs only to contain the given
            // part.
            if ((!f.method.isEmpty() && f.method != seen.method) || !seen.path.contains(f.pathPart))
                continue;
            // Looks through the decoded values of the parameters, not their names.
            if (!f.queryPart.isEmpty()) {
                bool inQuery = false;
                for (const QString& value : std::as_const(seen.params))
                    inQuery = inQuery || value.contains(f.queryPart);
                if (!inQuery)
                    continue;
            }
            // With nth 2 and times 3 the fault fires on its second, third and fourth matching
            // request and lets the fifth pass.
            const int n = ++fs.seen;
            if (n < f.nth || n >= f.nth + f.times)
                continue;
            // This request still gets the fault's own answer; the ones after it are dropped until
            // reconnect(). From here the order of the tests decides: a fault with several kinds
            // set acts as the first of them.
            s->down = s->down || f.staysDown;
            if (f.slowMs > 0) {
                // The route answers; the answer is slowed afterwards.
                res.set_header("X-Fake-Slow", std::to_string(f.slowMs));
                return httplib::Server::HandlerResponse::Unhandled;
            }
            if (f.oversizeBytes > 0) {
                res.status = 200;
                // The body is built in full and really sent, so the client meets the size itself
                // and not just a large Content-Length.
                res.set_content(std::string(size_t(f.oversizeBytes), 'x'), "application/octet-stream");
                res.set_header("Connection", "close");
                return httplib::Server::HandlerResponse::Handled;
            }
            if (f.stallMs > 0) {
                // Copied before the unlock: with the mutex free, clearFaults() may remove the
                // entry that f refers to. The unlock lets other requests go on during the sleep.
                const int ms = f.stallMs;
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                sendError(res, 503, QStringLiteral("backendError"), QStringLiteral("Stalled answer"));
                res.set_header("Connection", "close");
                return httplib::Server::HandlerResponse::Handled;
            }
            if (f.carriedOut) {
                // The route answers first; the answer is replaced afterwards.
                res.set_header("X-Fake-Fault", f.drop ? "drop" : f.hang ? "hang" : std::to_string(f.status));
                res.set_header("X-Fake-Reason", ss(f.reason));
                return httplib::Server::HandlerResponse::Unhandled;
            }
            if (f.drop) {
                dropAnswer(res);
            } else if (f.hang) {
                // The wait gives the mutex up, so other requests are served meanwhile. It ends
                // when the destructor sets stopping, or after 60 seconds.
                s->released.wait_for(lock, std::chrono::seconds(60), [s] { return s->stopping; });
                sendError(res, 503, QStringLiteral("backendError"), QStringLiteral("Hung answer released"));
            } else {
                sendError(res, f.status, f.reason, QStringLiteral("Injected fault"));
            }
            // The request's body is left unread: the connection ends after
            // the answer, or its bytes would be read as the next request.
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // ---- OAuth ----
    svr.Get("/o/oauth2/auth", [s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s->mutex);
        const QString redirect = qs(req.get_param_value("redirect_uri"));
        const QString state = qs(req.get_param_value("state"));
        const QUrl target(redirect);
        // A wrong request is answered here directly and not by a redirect.
        if (qs(req.get_param_value("client_id")) != s->clientId || !target.isValid()
            || qs(req.get_param_value("response_type")) != QLatin1String("code")) {
            res.status = 400;
            res.set_content("invalid_request", "text/plain");
            return;
        }
        // The answer's values are percent-encoded as the service does it:
        // its codes begin "4/", which arrives as "4%2F".
        QStringList answer;
        // Builds the query by hand, so that the encoding of each value is settled here: "4/0A"
        // goes out as 4%2F0A.
        auto add = [&answer](const char* key, const QString& value) {
            answer << QString::fromLatin1(key) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
        };
        if (!s->denyWith.isEmpty()) {
            // A denial issues no code and leaves the client's consent as it was, but the state is
            // sent back as on success.
            add("error", s->denyWith);
            s->denyWith.clear();
        } else {
            // The replace works on the token before "4/" is put in front: "0A12345" becomes
            // "0A12-45", and the code begins 4/0A12-45.
            const QString code = QStringLiteral("4/") + newToken("0A").replace(4, 1, QLatin1Char('-'));
            // A refresh token comes with offline access only, and then at the
            // client's first approval or when consent is asked again.
            const bool offline = qs(req.get_param_value("access_type")) == QLatin1String("offline");
            // True at the client's first approval, or when "consent" is among the blank-separated
            // words of prompt. Read this before the insert below, which makes the client a known
            // one.
            const bool consent = !s->consented.contains(s->clientId)
                || qs(req.get_param_value("prompt")).split(QLatin1Char(' ')).contains(QLatin1String("consent"));
            s->consented.insert(s->clientId);
            // The challenge and the redirect address are only stored here; the token route
            // compares them.
            s->codes.insert(code, {qs(req.get_param_value("code_challenge")), qs(req.get_param_value("code_challenge_method")),
                                   redirect, s->clientId, offline && consent});
            add("code", code);
        }
        add("state", state);
        QUrl to = target;
        // The parts are already percent-encoded, so the query is taken as it stands and not
        // encoded again.
        to.setQuery(answer.join(QLatin1Char('&')), QUrl::StrictMode);
        res.status = 302;
        res.set_header("Location", ss(to.toString(QUrl::FullyEncoded)));
    });

    svr.Post("/o/oauth2/token", [s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s->mutex);
        // In a form a plus sign means a blank and has to be replaced before the percent-decoding:
        // "a+b" gives "a b", while "a%2Bb" still gives "a+b".
        const QUrlQuery form(QString::fromUtf8(QByteArray::fromStdString(req.body)).replace(QLatin1Char('+'), QLatin1Char(' ')));
        auto value = [&form](const char* key) { return form.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded); };
        auto refuse = [&res](const char* error) {
            sendJson(res, 400, QJsonObject{{QStringLiteral("error"), QString::fromLatin1(error)}});
        };
        // Checked before the grant is looked at, so a request with the wrong client does not use
        // up a code.
        if (value("client_id") != s->clientId || value("client_secret") != s->clientSecret) {
            sendJson(res, 401, QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_client")}});
            return;
        }
        const QString grant = value("grant_type");
        if (grant == QLatin1String("authorization_code")) {
            const QString code = value("code");
            if (!s->codes.contains(code)) {
                ++s->refused;
                return refuse("invalid_grant");
            }
            // Taken out before the checks below, so an exchange that fails them has used up the
            // code as well.
            const State::Grant g = s->codes.take(code);   // a code is good once
            const QByteArray verifier = value("code_verifier").toLatin1();
            // PKCE's S256 method: the SHA-256 of the verifier in base64url without padding has to
            // equal the challenge sent with the authorization request.
            const QByteArray derived = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                           .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
            // 43 characters is the shortest verifier that PKCE allows. The redirect address must
            // be the same string as before, not just an equivalent one.
            if (g.method != QLatin1String("S256") || verifier.size() < 43 || QString::fromLatin1(derived) != g.challenge
                || value("redirect_uri") != g.redirectUri) {
                ++s->refused;
                return refuse("invalid_grant");
            }
            ++s->verified;
            const QString access = newToken("at-");
            s->accessTokens << access;
            QJsonObject tokens{{QStringLiteral("access_token"), access},
                               {QStringLiteral("expires_in"), 3599},
                               {QStringLiteral("token_type"), QStringLiteral("Bearer")}};
            // Without offline access and consent the answer simply has no refresh_token, and the
            // client has to cope with that.
            if (g.withRefresh) {
                const QString refresh = newToken("1//rt-");
                s->refreshTokens << refresh;
                tokens.insert(QStringLiteral("refresh_token"), refresh);
            }
            sendJson(res, 200, tokens);
        } else if (grant == QLatin1String("refresh_token")) {
            // A refresh token is not used up and no new one is sent, so the client must keep the
            // one it has.
            if (!s->refreshTokens.contains(value("refresh_token")))
                return refuse("invalid_grant");
            ++s->refreshes;
            const QString access = newToken("at-");
            // Older access tokens stay in the list and remain good beside the new one.
            s->accessTokens << access;
            sendJson(res, 200, QJsonObject{{QStringLiteral("access_token"), access},
                                           {QStringLiteral("expires_in"), 3599},
                                           {QStringLiteral("token_type"), QStringLiteral("Bearer")}});
        } else {
            refuse("unsupported_grant_type");
        }
    });

    // ---- Drive ----
    // Every Drive route checks the token first.
    auto authed = [s](auto handler) {
        return [s, handler](const httplib::Request& req, httplib::Response& res) {
            // Held while the handler runs, so a handler must not lock the mutex again: std::mutex
            // is not recursive and the thread would wait for itself. It is free again before the
            // post-routing handler starts.
            std::lock_guard lock(s->mutex);
            if (!s->authorised(req)) {
                res.set_header("WWW-Authenticate", "Bearer realm=\"fake\"");
                return sendError(res, 401, QStringLiteral("authError"), QStringLiteral("Invalid Credentials"));
            }
            handler(req, res);
        };
    };

    svr.Get("/drive/v2/about", authed([s](const httplib::Request&, httplib::Response& res) {
        sendJson(res, 200, QJsonObject{{QStringLiteral("kind"), QStringLiteral("drive#about")},
                                       {QStringLiteral("user"), QJsonObject{{QStringLiteral("emailAddress"), s->email}}},
                                       {QStringLiteral("rootFolderId"), QStringLiteral("root")},
                                       {QStringLiteral("largestChangeId"), QString::number(s->nextChangeId - 1)},
                                       {QStringLiteral("quotaBytesTotal"), QString::number(s->quotaTotal)},
                                       {QStringLiteral("quotaBytesUsed"), QString::number(s->used())}});
    }));

    // Page tokens are "p" and an offset.
    auto page = [s](const httplib::Request& req, httplib::Response& res, qsizetype total, int defaultMax,
                    qsizetype* from, qsizetype* to) {
        // A maxResults that is no number reads as 0 and falls back to the default, as a negative
        // one does. The cap is applied last, so it bounds the default too.
        int max = req.has_param("maxResults") ? qs(req.get_param_value("maxResults")).toInt() : defaultMax;
        if (max <= 0)
            max = defaultMax;
        max = qMin(max, s->pageCap);
        *from = 0;
        // With 250 items and pages of 100 the tokens are p100 and p200, and the third page has 50
        // items and no token. The caller picks its items afresh for each page, so an offset counts
        // in the list as it is now.
        if (req.has_param("pageToken")) {
            const QString token = qs(req.get_param_value("pageToken"));
            bool ok = false;
            *from = token.startsWith(QLatin1Char('p')) ? token.mid(1).toLongLong(&ok) : -1;
            // The token "p" and the total is accepted and gives an empty page. After an error
            // answer the caller gets false and must send nothing more.
            if (!ok || *from < 0 || *from > total) {
                sendError(res, 400, QStringLiteral("invalid"), QStringLiteral("Invalid page token"));
                return false;
            }
        }
        *to = qMin(total, *from + max);
        return true;
    };

    svr.Get("/drive/v2/changes", authed([s, page](const httplib::Request& req, httplib::Response& res) {
        // The start is included in the result. Without one the list begins at 1, the first id
        // given out.
        const qint64 start = req.has_param("startChangeId") ? qs(req.get_param_value("startChangeId")).toLongLong() : 1;
        // Deletions are listed unless the parameter is exactly "false".
        const bool withDeleted = qs(req.get_param_value("includeDeleted")) != QLatin1String("false");
        // Pointers, not copies: a long change log would be copied whole per page.
        QList<const State::Change*> picked;
        // The pointers lead into the log and stay good because the mutex is held until the answer
        // is built.
        for (const State::Change& c : s->changes)
            if (c.id >= start && (withDeleted || !c.deleted))
                picked << &c;
        qsizetype from = 0, to = 0;
        if (!page(req, res, picked.size(), 100, &from, &to))
            return;
        QJsonArray items;
        for (qsizetype i = from; i < to; ++i) {
            const State::Change& c = *picked[i];
            QJsonObject o{{QStringLiteral("kind"), QStringLiteral("drive#change")},
                          {QStringLiteral("id"), QString::number(c.id)},
                          {QStringLiteral("fileId"), c.fileId},
                          {QStringLiteral("deleted"), c.deleted},
                          {QStringLiteral("modificationDate"), driveDate(c.at)}};
            // A deletion is told by the file's id alone, though the log still holds its last
            // state.
            if (!c.deleted)
                o.insert(QStringLiteral("file"), s->fileJson(c.file));
            items.append(o);
        }
        // The largest id of the whole log, not of this page, so a client can go on from the number
        // after it next time.
        QJsonObject out{{QStringLiteral("items"), items}, {QStringLiteral("largestChangeId"), QString::number(s->nextChangeId - 1)}};
        if (to < picked.size())
            out.insert(QStringLiteral("nextPageToken"), QStringLiteral("p%1").arg(to));
        sendJson(res, 200, out);
    }));

    svr.Get("/drive/v2/files", authed([s, page](const httplib::Request& req, httplib::Response& res) {
        FakeQuery query;
        QString error;
        // A query that cannot be parsed is refused with the parser's own message and not treated
        // as one that matches nothing.
        if (!query.parse(qs(req.get_param_value("q")), &error))
            return sendError(res, 400, QStringLiteral("invalid"), QStringLiteral("Invalid Value: ") + error);
        QList<const FakeDriveFile*> picked;
        // Trashed files are not left out by this loop; they are listed whenever the query matches
        // them.
        for (const FakeDriveFile& f : s->files)
            if (query.matches(s->queryView(f)) && !s->unlisted.contains(f.id))
                picked << &f;
        qsizetype from = 0, to = 0;
        if (!page(req, res, picked.size(), 100, &from, &to))
            return;
        QJsonArray items;
        for (qsizetype i = from; i < to; ++i)
            items.append(s->fileJson(*picked[i]));
        QJsonObject out{{QStringLiteral("kind"), QStringLiteral("drive#fileList")}, {QStringLiteral("items"), items}};
        if (to < picked.size())
            out.insert(QStringLiteral("nextPageToken"), QStringLiteral("p%1").arg(to));
        sendJson(res, 200, out);
    }));

    svr.Get(R"(/drive/v2/files/([^/]+))", authed([s](const httplib::Request& req, httplib::Response& res) {
        // A file hidden from the listings is still found here by its id.
        const FakeDriveFile* f = s->find(qs(req.matches[1]));
        if (!f)
            return sendError(res, 404, QStringLiteral("notFound"), QStringLiteral("File not found"));
        sendJson(res, 200, s->fileJson(*f));
    }));

    // Insert and update share the body handling: JSON metadata, or multipart
    // metadata and content.
    auto write = [s](const httplib::Request& req, httplib::Response& res, FakeDriveFile* existing) {
        // The path decides whether content is expected; the same code serves both addresses, for
        // inserts and for updates.
        const bool upload = qs(req.path).startsWith(QLatin1String("/upload/"));
        QJsonObject meta;
        QByteArray content;
        QString contentType;
        if (upload) {
            if (qs(req.get_param_value("uploadType")) != QLatin1String("multipart"))
                return sendError(res, 400, QStringLiteral("invalid"), QStringLiteral("Only multipart uploads"));
            const QList<Part> parts = multipartParts(qs(req.get_header_value("Content-Type")), QByteArray::fromStdString(req.body));
            // The order matters: the first part is the metadata, the second the content.
            if (parts.size() != 2)
                return sendError(res, 400, QStringLiteral("badContent"), QStringLiteral("Bad multipart body"));
            QJsonParseError pe;
            meta = QJsonDocument::fromJson(parts[0].body, &pe).object();
            if (pe.error != QJsonParseError::NoError)
                return sendError(res, 400, QStringLiteral("parseError"), QStringLiteral("Bad metadata"));
            content = parts[1].body;
            contentType = parts[1].contentType;
        } else if (!req.body.empty()) {
            QJsonParseError pe;
            meta = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &pe).object();
            if (pe.error != QJsonParseError::NoError)
                return sendError(res, 400, QStringLiteral("parseError"), QStringLiteral("Bad metadata"));
        }
        // Only the difference counts. With 1000 bytes used, replacing 300 by 100 gives a growth of
        // -200 and a total of 800. Filling the quota exactly is allowed.
        const qint64 growth = content.size() - (existing ? existing->content.size() : 0);
        if (upload && s->used() + growth > s->quotaTotal)
            return sendError(res, 403, QStringLiteral("storageQuotaExceeded"), QStringLiteral("The user has exceeded their Drive storage quota"));

        // All changes are made to a copy, so a refusal further down leaves the stored file as it
        // was.
        FakeDriveFile f = existing ? *existing : FakeDriveFile{};
        if (!existing) {
            f.id = QStringLiteral("file%1").arg(s->nextFileId++);
            f.parents = QStringList{QStringLiteral("root")};
        }
        // Applied after the defaults of a new file, so parents in the metadata replace "root".
        State::applyMetadata(f, meta);
        if (f.title.isEmpty() && !existing)
            f.title = QStringLiteral("Untitled");
        // Kept apart from f.mimeType because an empty value means that the caller did not ask for
        // a type, and the cases below treat that differently.
        const QString askedType = meta.value(QStringLiteral("mimeType")).toString();
        if (upload) {
            // DOCX bytes are taken only under their own type: under another
            // (the old binary Word type, say) the service would not read them.
            if (isDocx(content) && (contentType != kDocx || (!askedType.isEmpty() && askedType != kDocx && askedType != kDocument)))
                return sendError(res, 400, QStringLiteral("badContent"),
                                 QStringLiteral("The content is a DOCX document sent as ") + contentType);
            const bool convert = qs(req.get_param_value("convert")) == QLatin1String("true");
            if (!existing) {
                // Insert: convert turns a document into a Google Docs one.
                f.mimeType = askedType.isEmpty() ? contentType : askedType;
                // Either type will do: DOCX bytes sent with convert=true become a Google Docs file
                // while contentType stays kDocx. Other content is stored under its own type in
                // spite of convert.
                if (convert && (contentType == kDocx || f.mimeType == kDocx))
                    f.mimeType = kDocument;
            } else if (existing->mimeType == kDocument && (askedType.isEmpty() || askedType == kDocument)) {
                // New content for a Google Docs file replaces its content;
                // it stays one.
                if (contentType != kDocx)
                    return sendError(res, 400, QStringLiteral("badContent"), QStringLiteral("Cannot import this content into a Google Docs file"));
            } else {
                // Update: convert has no function; the type changes only as
                // the metadata says (what a Google Docs file sent under
                // another type becomes).
                if (!askedType.isEmpty())
                    f.mimeType = askedType;
            }
            // Catches the other ways to a Google Docs file, such as an insert whose metadata asks
            // for that type with plain text as content.
            if (f.mimeType == kDocument && contentType != kDocx)
                return sendError(res, 400, QStringLiteral("badContent"), QStringLiteral("Cannot import this content into a Google Docs file"));
            f.content = content;
            f.contentType = contentType;   // a Google Docs file's exports are made from it
            // An insert counts as a revision in any case. An update with newRevision=false
            // replaces the content without counting one.
            if (!existing || qs(req.get_param_value("newRevision")) != QLatin1String("false"))
                ++f.revisions;
        } else if (!existing) {
            f.mimeType = askedType;   // a folder, or a file without content
        }   // an update without content keeps the type
        // The modified date is taken from the metadata only on update with
        // setModifiedDate; otherwise it is the service's present time.
        const bool setModified = existing && qs(req.get_param_value("setModifiedDate")) == QLatin1String("true");
        // A missing or unreadable date is invalid and falls back to the present time below, even
        // when setModifiedDate is given.
        const QDateTime given = QDateTime::fromString(meta.value(QStringLiteral("modifiedDate")).toString(), Qt::ISODateWithMs);
        f.modifiedDate = setModified && given.isValid() ? given.toUTC() : s->now();
        if (qs(req.get_param_value("updateViewedDate")) == QLatin1String("true"))
            f.lastViewedByMeDate = s->now();
        // The pointer from find() is still good: the mutex has been held since then and no file
        // was added or removed.
        if (existing)
            *existing = f;
        else
            s->files.append(f);
        // Logged after storing, and for updates of the metadata alone too, so such updates show up
        // in the change list.
        s->logChange(f, false);
        sendJson(res, 200, s->fileJson(f));
    };

    svr.Post("/drive/v2/files", authed([write](const httplib::Request& req, httplib::Response& res) { write(req, res, nullptr); }));
    svr.Post("/upload/drive/v2/files", authed([write](const httplib::Request& req, httplib::Response& res) { write(req, res, nullptr); }));
    auto update = [s, write](const httplib::Request& req, httplib::Response& res) {
        // The lookup and the write run under one lock, so the file cannot vanish between them.
        FakeDriveFile* f = s->find(qs(req.matches[1]));
        if (!f)
            return sendError(res, 404, QStringLiteral("notFound"), QStringLiteral("File not found"));
        write(req, res, f);
    };
    svr.Put(R"(/drive/v2/files/([^/]+))", authed(update));
    svr.Put(R"(/upload/drive/v2/files/([^/]+))", authed(update));

    svr.Post(R"(/drive/v2/files/([^/]+)/(touch|trash|untrash))", authed([s](const httplib::Request& req, httplib::Response& res) {
        FakeDriveFile* f = s->find(qs(req.matches[1]));
        if (!f)
            return sendError(res, 404, QStringLiteral("notFound"), QStringLiteral("File not found"));
        // Only a touch moves modifiedDate: the trash and its undoing are
        // changes of their own (the change list has their time) but leave
        // the file's modification time as it was.
        const QString verb = qs(req.matches[2]);
        if (verb == QLatin1String("trash"))
            f->trashed = true;
        else if (verb == QLatin1String("untrash"))
            f->trashed = false;
        else
            f->modifiedDate = s->now();
        // Logged for each of the three verbs, even where the flag already had that value.
        s->logChange(*f, false);
        sendJson(res, 200, s->fileJson(*f));
    }));

    svr.Delete(R"(/drive/v2/files/([^/]+))", authed([s](const httplib::Request& req, httplib::Response& res) {
        const QString id = qs(req.matches[1]);
        for (qsizetype i = 0; i < s->files.size(); ++i) {
            if (s->files[i].id == id) {
                // Taken out as a copy, because the log needs the file's id after the file has left
                // the list. Returning at once keeps the loop from going on with shifted indexes.
                const FakeDriveFile gone = s->files.takeAt(i);
                s->logChange(gone, true);
                res.status = 204;
                return;
            }
        }
        sendError(res, 404, QStringLiteral("notFound"), QStringLiteral("File not found"));
    }));

    svr.Get(R"(/download/([^/]+))", authed([s](const httplib::Request& req, httplib::Response& res) {
        const FakeDriveFile* f = s->find(qs(req.matches[1]));
        // A Google Docs file gets the same answer as an unknown id, since its content is to be had
        // by export only.
        if (!f || isNative(f->mimeType))
            return sendError(res, 404, QStringLiteral("notFound"), QStringLiteral("File not found"));
        res.status = 200;
        // Prefers the type the bytes were sent with, as the file's own type can differ from it.
        res.set_content(f->content.toStdString(), ss(f->contentType.isEmpty() ? f->mimeType : f->contentType));
    }));

    svr.Get(R"(/export/([^/]+))", authed([s](const httplib::Request& req, httplib::Response& res) {
        const FakeDriveFile* f = s->find(qs(req.matches[1]));
        if (!f || f->mimeType != kDocument)
            return sendError(res, 404, QStringLiteral("notFound"), QStringLiteral("File not found"));
        const QString want = qs(req.get_param_value("mimeType"));
        // The stored bytes are already DOCX, so they go out unchanged.
        if (want == kDocx) {
            res.status = 200;
            res.set_content(f->content.toStdString(), ss(kDocx));
            return;
        }
        if (want != kOdt)
            return sendError(res, 400, QStringLiteral("badRequest"), QStringLiteral("Export format not supported"));
        // Converted anew for each request and not kept. An empty package means that the stored
        // content could not be read as DOCX.
        const QByteArray odt = FakeConverter::docxToOdt(f->content);
        if (odt.isEmpty())
            return sendError(res, 500, QStringLiteral("conversionFailed"), QStringLiteral("Conversion failed"));
        res.status = 200;
        res.set_content(odt.toStdString(), ss(kOdt));
    }));

    svr.set_post_routing_handler([s](const httplib::Request& req, httplib::Response& res) {
        // Read first, because the fault branch below clears the headers that carry it. This
        // handler also runs for answers that the pre-routing handler gave.
        const std::string mark = res.get_header_value("X-Fake-Request");
        if (res.has_header("X-Fake-Slow")) {
            // The whole answer, a piece every 100 ms: slow, and never still.
            const int ms = std::stoi(res.get_header_value("X-Fake-Slow"));
            // The type is saved and its header erased because set_content_provider() adds one of
            // its own, and httplib's headers can hold the same name twice.
            const std::string type = res.get_header_value("Content-Type");
            res.headers.erase("X-Fake-Slow");
            res.headers.erase("Content-Type");
            res.headers.erase("Content-Length");
            // Shared, because the provider is called after this handler has returned and needs the
            // bytes until then.
            auto body = std::make_shared<std::string>(std::move(res.body));
            res.body.clear();
            const size_t pieces = size_t(std::max(1, ms / 100));
            // Rounded up: 5000 bytes over 1000 ms make 10 pieces of 500. A body shorter than the
            // number of pieces goes out byte by byte and ends sooner, 3 bytes after about 300 ms.
            const size_t piece = std::max<size_t>(1, (body->size() + pieces - 1) / pieces);
            res.set_content_provider(body->size(), type, [body, piece](size_t offset, size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // The offset is what has been written so far, and the last piece is cut to what is
                // left.
                return sink.write(body->data() + offset, std::min(piece, body->size() - offset));
            });
            res.set_header("Content-Length", std::to_string(body->size()));
        }
        if (res.has_header("X-Fake-Fault")) {
            const std::string fault = res.get_header_value("X-Fake-Fault");
            const QString reason = qs(res.get_header_value("X-Fake-Reason"));
            // Removes what the route had set, so nothing of its successful answer shows in the
            // fault's.
            res.headers.clear();
            if (fault == "drop") {
                res.body.clear();
                dropAnswer(res);
                // The head is already made: the promised length is set here.
                res.set_header("Content-Length", "4096");
            } else if (fault != "hang") {
                sendError(res, std::stoi(fault), reason, QStringLiteral("Injected fault"));
            } else {
                // The route's lock is gone by now, so this one can be taken. It ends with this
                // branch, before the block below locks the same mutex.
                std::unique_lock lock(s->mutex);
                s->released.wait_for(lock, std::chrono::seconds(60), [s] { return s->stopping; });
                sendError(res, 503, QStringLiteral("backendError"), QStringLiteral("Hung answer released"));
            }
        }
        // The answer as it goes out, noted on its request before it is sent;
        // the body too, which is read only after the request was first seen.
        if (mark.empty())
            return;
        const qsizetype at = qsizetype(std::stoll(mark));
        std::function<void(const FakeDriveRequest&)> hook;
        FakeDriveRequest seen;
        {
            std::lock_guard lock(s->mutex);
            // clearRequests() may have emptied the list since the mark was given; an index beyond
            // its end is passed over, and the hook is then not called.
            if (at < 0 || at >= s->seen.size())
                return;
            s->seen[at].status = res.status;
            if (s->keepBodies)
                s->seen[at].body = QByteArray::fromStdString(req.body);
            if (s->beforeAnswer) {
                // The hook and the entry are copied out and the call is made after the lock has
                // ended, so a hook may use the fake's own methods without blocking itself. The
                // answer is sent once the hook returns.
                hook = s->beforeAnswer;
                seen = s->seen[at];
            }
        }
        if (hook)
            hook(seen);
    });

    // Idle kept-alive connections end soon, so stopping never waits long.
    svr.set_keep_alive_timeout(1);
    // A client keeps its connection for a whole run, as Drive lets it; the
    // library's default would close it after every fifth request.
    svr.set_keep_alive_max_count(100000);
    // An answer's head and body go out at once: Nagle's algorithm would hold
    // the body until the client's delayed ACK, some 40 ms an answer.
    svr.set_tcp_nodelay(true);
    // Binding comes before the thread starts, so the port is known when the constructor returns.
    // If it fails the port is not positive, no thread starts and running() is false.
    s->port = svr.bind_to_any_port("127.0.0.1");
    if (s->port > 0) {
        // The listening call blocks until stop(). The wait below it gives the loop at least ten
        // seconds to come up.
        s->thread = std::thread([s] { s->server.listen_after_bind(); });
        // stop() does nothing before the loop runs: a fake destroyed at once
        // would wait for ever on its thread.
        for (int i = 0; i < 10000 && !s->server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FakeDrive::~FakeDrive()
{
    // Copied out so that the failure is reported without holding the mutex.
    QStringList violations;
    {
        std::lock_guard lock(d_->mutex);
        // Set under the mutex, so that a hung answer cannot test the flag and then fall asleep
        // just past the signal.
        d_->stopping = true;
        violations = d_->violations;
    }
    // Every test that talks to the fake proves the app's requests conform.
    if (!violations.isEmpty() && ::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << "Requests the published Drive description does not declare:\n"
                      << violations.join(QLatin1Char('\n')).toStdString();
    // Comes before the stop and the join, which would otherwise wait up to 60 seconds for a hung
    // handler to return.
    d_->released.notify_all();
    d_->server.stop();
    // There is no thread to join when the port could not be bound.
    if (d_->thread.joinable())
        d_->thread.join();
}

bool FakeDrive::running() const { return d_->port > 0; }
QString FakeDrive::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(d_->port); }

// Tokens already issued stay good, as the Drive routes do not ask which client they belong to. A
// new id counts as one the user has not approved yet.
void FakeDrive::setClient(const QString& clientId, const QString& clientSecret)
{
    std::lock_guard lock(d_->mutex);
    d_->clientId = clientId;
    d_->clientSecret = clientSecret;
}

void FakeDrive::setUserEmail(const QString& email)
{
    std::lock_guard lock(d_->mutex);
    d_->email = email;
}

// Stands in for a whole sign-in without any request. The client counts as approved afterwards, so
// a later authorization gives a refresh token only if it asks for consent. The counters of
// exchanges stay as they are.
FakeDrive::Tokens FakeDrive::issueTokens()
{
    std::lock_guard lock(d_->mutex);
    Tokens t{newToken("at-"), newToken("1//rt-")};
    d_->consented.insert(d_->clientId);
    d_->accessTokens << t.access;
    d_->refreshTokens << t.refresh;
    return t;
}

// Refresh tokens are kept: the next Drive request gets a 401, and the client can then fetch a new
// access token.
void FakeDrive::expireAccessTokens()
{
    std::lock_guard lock(d_->mutex);
    d_->accessTokens.clear();
}

// Access tokens already issued go on working; the loss shows only at the next refresh.
void FakeDrive::revokeRefreshTokens()
{
    std::lock_guard lock(d_->mutex);
    d_->refreshTokens.clear();
}

void FakeDrive::denyNextAuthorization(const QString& error)
{
    std::lock_guard lock(d_->mutex);
    d_->denyWith = error;
}

int FakeDrive::verifiedCodeExchanges() const { std::lock_guard l(d_->mutex); return d_->verified; }
int FakeDrive::refusedCodeExchanges() const { std::lock_guard l(d_->mutex); return d_->refused; }
int FakeDrive::refreshGrants() const { std::lock_guard l(d_->mutex); return d_->refreshes; }

// Puts a file in place directly, without the checks of the upload route: neither the quota nor the
// match of type and content is tested, and no parent is filled in.
QString FakeDrive::addFile(FakeDriveFile file)
{
    std::lock_guard lock(d_->mutex);
    if (file.id.isEmpty())
        file.id = QStringLiteral("file%1").arg(d_->nextFileId++);
    if (!file.modifiedDate.isValid())
        file.modifiedDate = d_->now();
    if (file.mimeType.isEmpty())
        file.mimeType = QStringLiteral("text/plain");
    // A native type gets no contentType by itself. A caller who adds a Google Docs file has to set
    // it, or the text of its DOCX content is not searched.
    if (file.contentType.isEmpty() && !isNative(file.mimeType))
        file.contentType = file.mimeType;
    // A file with a known id is replaced where it stands, which keeps its place in the listing.
    if (FakeDriveFile* existing = d_->find(file.id))
        *existing = file;
    else
        d_->files.append(file);
    // The change list shows the added file as it shows one written by a client.
    d_->logChange(file, false);
    return file.id;
}

// Gives a copy, since the pointer from find() is good only under the lock, which ends here.
std::optional<FakeDriveFile> FakeDrive::file(const QString& id) const
{
    std::lock_guard lock(d_->mutex);
    if (const FakeDriveFile* f = d_->find(id))
        return *f;
    return std::nullopt;
}

QList<FakeDriveFile> FakeDrive::files() const
{
    std::lock_guard lock(d_->mutex);
    return d_->files;
}

qint64 FakeDrive::largestChangeId() const
{
    std::lock_guard lock(d_->mutex);
    return d_->nextChangeId - 1;
}

// May be set below what is already stored: the files stay, and uploads that leave the total above
// it are refused.
void FakeDrive::setQuotaBytesTotal(qint64 bytes)
{
    std::lock_guard lock(d_->mutex);
    d_->quotaTotal = bytes;
}

// The time stands still at this value until the next call; an invalid date brings the real clock
// back.
void FakeDrive::setNow(const QDateTime& now)
{
    std::lock_guard lock(d_->mutex);
    d_->fixedNow = now;
}

void FakeDrive::setPageCap(int items)
{
    std::lock_guard lock(d_->mutex);
    // At least 1, because with 0 a page would end where it began and hand out the same token
    // without end.
    d_->pageCap = qMax(1, items);
}

void FakeDrive::addFault(const FakeDriveFault& fault)
{
    std::lock_guard lock(d_->mutex);
    // The count starts at 0, so nth is reckoned from this call and not from the first request the
    // server ever got.
    d_->faults.append({fault, 0});
}

// Does not bring back a server that a fault has left down; that takes reconnect().
void FakeDrive::clearFaults()
{
    std::lock_guard lock(d_->mutex);
    d_->faults.clear();
}

// The faults stay in the list with their counts, so one whose window is not over can fire again.
void FakeDrive::reconnect()
{
    std::lock_guard lock(d_->mutex);
    d_->down = false;
}

QList<FakeDriveRequest> FakeDrive::requests() const
{
    std::lock_guard lock(d_->mutex);
    // Copied element by element: a shared list would be detached by the
    // reader outside the lock while the server writes into it.
    return QList<FakeDriveRequest>(d_->seen.cbegin(), d_->seen.cend());
}

// One entry for each listing request in order of arrival, so a listing read in three pages appears
// three times. Requests that were refused or met a fault are included.
QStringList FakeDrive::listQueries() const
{
    std::lock_guard lock(d_->mutex);
    QStringList out;
    for (const FakeDriveRequest& r : d_->seen)
        if (r.method == QLatin1String("GET") && r.path == QLatin1String("/drive/v2/files"))
            out << r.params.value(QStringLiteral("q"));
    return out;
}

void FakeDrive::hideFromListings(const QString& id)
{
    std::lock_guard lock(d_->mutex);
    d_->unlisted.append(id);
}

// Read when a request is answered, so it has no effect on entries whose answer is already out.
void FakeDrive::setKeepBodies(bool keep)
{
    std::lock_guard lock(d_->mutex);
    d_->keepBodies = keep;
}

// The hook runs on a server thread, not on the caller's. It is copied before each call, so one
// that is replaced here may still be running.
void FakeDrive::setBeforeAnswer(std::function<void(const FakeDriveRequest&)> hook)
{
    std::lock_guard lock(d_->mutex);
    d_->beforeAnswer = std::move(hook);
}

QStringList FakeDrive::violations() const
{
    std::lock_guard lock(d_->mutex);
    return d_->violations;
}

// For a test that sends undeclared requests on purpose: without this the destructor would make it
// fail.
void FakeDrive::forgetViolations()
{
    std::lock_guard lock(d_->mutex);
    d_->violations.clear();
}

void FakeDrive::clearRequests()
{
    std::lock_guard lock(d_->mutex);
    d_->seen.clear();
}
