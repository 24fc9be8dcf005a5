// The blocking HTTP client against servers of the test's own: kept-alive
// reuse, streamed and bounded bodies, time-outs, an abort from another
// thread, broken answers and the module missing.

#include "platform/httpclient/HttpClient.h"
#include "platform/httpclient/HttpClientBackend.h"

#include "FaultRelay.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// An HTTP server on 127.0.0.1 with a few routes.
class TestServer {
public:
    // Sets up the routes, binds, and only then starts the serving thread. The port is therefore
    // known, and url() usable, as soon as the constructor returns.
    TestServer()
    {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100000, 'b'), "application/octet-stream");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("{\"error\":\"nope\"}", "application/json");
        });
        // Answers with the body's SHA-256, its size and two request headers, separated by spaces,
        // so a test can check a large upload without getting it back.
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            const QByteArray body = QByteArray::fromStdString(req.body);
            res.set_content(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().toStdString() + ' '
                                + std::to_string(body.size()) + ' ' + req.get_header_value("Content-Type")
                                + ' ' + req.get_header_value("X-Test"),
                            "text/plain");
        });
        // Reports that it was reached, then holds its answer until release() or for 60 seconds at
        // most. The wait gives up the lock, so release() can take it meanwhile.
        server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            hanging_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(60), [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        // Counts the requests it carried out, whatever their method.
        const auto count = [this](const httplib::Request&, httplib::Response& res) {
            // The server runs its handlers on threads of its own, so the counter shares the mutex
            // with the test's reads.
            std::lock_guard lock(mutex_);
            ++counted_;
            res.set_content("counted", "text/plain");
        };
        server_.Get("/count", count);
        server_.Post("/count", count);
        server_.Put("/count", count);
        server_.Delete("/count", count);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // The order matters: release() frees a handler still waiting in /hang, which would otherwise
    // hold up the shutdown for as much as a minute; stop() ends the listening; and join() must
    // come before the thread object is destroyed.
    ~TestServer()
    {
        release();
        server_.stop();
        thread_.join();
    }
    QUrl url(const char* path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QLatin1String(path))); }
    int port() const { return port_; }
    int counted()
    {
        std::lock_guard lock(mutex_);
        return counted_;
    }
    // Kept connections idle this long are closed by the server.
    void closeIdleAfter(int seconds) { server_.set_keep_alive_timeout(seconds); }
    // Returns at once if /hang was reached before. The flag is never cleared, so this tells of the
    // first such request only.
    void waitUntilHanging()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return hanging_; });
    }
    // Lasting: a later /hang finds the flag set and answers without waiting.
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool hanging_ = false;
    bool released_ = false;
    int counted_ = 0;
};

// Answers every connection with fixed bytes, then closes it.
class RawServer {
public:
    // The address asks for port 0, so the system picks one, and getsockname reads it back before
    // the thread starts.
    explicit RawServer(QByteArray answer) : answer_(std::move(answer))
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                // Blocks until a client comes or the destructor shuts the socket down; in the
                // second case the thread ends.
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0 || stopping_)
                    return;
                // The request is read before answering, because closing a socket with unread bytes
                // can reset the connection and lose the answer. MSG_NOSIGNAL keeps a client that
                // has already gone from ending the test with a signal.
                char buf[4096];
                (void)::recv(c, buf, sizeof buf, 0);
                (void)::send(c, answer_.constData(), size_t(answer_.size()), MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    // The flag is set first, then the shutdown wakes the blocked accept, so the thread sees it is
    // to stop and the join can finish.
    ~RawServer()
    {
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port_)); }

private:
    QByteArray answer_;
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it while the serving thread reads it.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// A plain GET with a time-out of a minute, long enough not to decide a test by accident; tests
// about time-outs set a shorter one.
HttpRequest get(const QUrl& url)
{
    HttpRequest r;
    r.url = url;
    r.timeoutMs = 60000;
    return r;
}

TEST(HttpClient, KeptAliveConnectionIsReused)
{
    TestServer server;
    HttpClient client;
    for (int i = 0; i < 20; ++i) {
        const HttpResponse r = client.send(get(server.url("/hello")));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "hello");
    }
    // One connection for twenty requests: each answer must have left it fit for the next.
    EXPECT_EQ(client.connectionsOpened(), 1);
}

// A request on a kept connection that is cut before it reached the server or
// before its answer: one that is harmless to repeat goes again on a new
// connection; any other fails, the server having seen it at most once, unless
// the cut broke its writing (the server never had it whole). One cut in the
// middle of its answer fails whatever it is.
struct KeptCut {
    const char* name;
    const char* verb;
    FaultRelay::Cut cut;
};

class HttpClientKeptCut : public ::testing::TestWithParam<KeptCut> {};

TEST_P(HttpClientKeptCut, OnlyARequestHarmlessToRepeatGoesAgain)
{
    const KeptCut c = GetParam();
    TestServer server;
    // The client talks to the relay, which passes the bytes on to the server and can cut them off
    // at a chosen point.
    FaultRelay relay(server.port());
    ASSERT_TRUE(relay.running());
    HttpClient client;
    const QUrl base(relay.baseUrl());
    HttpRequest first = get(base.resolved(QUrl("/hello")));
    // Opens the connection and leaves it kept, so the request under test goes out on a used one.
    ASSERT_TRUE(client.send(first).ok());

    // Armed only now and for this verb and path, so the first GET passes untouched.
    relay.cutRequest(QByteArray(c.verb) + " /count", c.cut, false);
    HttpRequest r = get(base.resolved(QUrl("/count")));
    r.verb = c.verb;
    r.timeoutMs = 5000;
    if (r.verb != "GET" && r.verb != "DELETE") {
        r.contentType = "text/plain";
        r.body = {HttpBodyPart{"one", {}}};
    }
    const HttpResponse a = client.send(r);
    // Without this a cut that never happened could let a row pass for the wrong reason.
    ASSERT_TRUE(relay.cutMade());
    // Of the verbs tried here POST alone is not repeated by itself; PUT and DELETE have the same
    // effect when carried out twice.
    const bool repeatable = r.verb != "POST";
    if (c.cut == FaultRelay::Cut::MidAnswer) {
        // An answer that began is not asked for again.
        EXPECT_EQ(a.failure, HttpFailure::Connect);
        // The server had carried the request out before its answer was cut, and must not be asked
        // a second time.
        EXPECT_EQ(server.counted(), 1);
    } else if (repeatable) {
        ASSERT_TRUE(a.ok()) << a.message.toStdString();
        EXPECT_EQ(a.body, "counted");
        // The cut connection and the one for the repeat. The server's count is not checked in this
        // branch, as a request cut just before its answer has already been carried out once and is
        // then carried out again.
        EXPECT_EQ(client.connectionsOpened(), 2);
    } else if (c.cut == FaultRelay::Cut::BeforeWritten && a.ok()) {
        // The cut came while the body was still being written (a loaded
        // machine): the server never had it, so it went once more.
        EXPECT_EQ(a.body, "counted");
        EXPECT_EQ(server.counted(), 1) << "never sent twice";
        EXPECT_EQ(client.connectionsOpened(), 2);
    } else {
        // A POST cut before it was written leaves the count at 0; cut before its answer, it was
        // carried out and the count is 1. The caller gets a failure either way.
        EXPECT_EQ(a.failure, HttpFailure::Connect);
        EXPECT_EQ(server.counted(), c.cut == FaultRelay::Cut::BeforeWritten ? 0 : 1) << "never sent twice";
    }
}

// The last argument turns each row's name into part of the test's name, so names must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cuts, HttpClientKeptCut,
    ::testing::Values(KeptCut{"postBeforeWritten", "POST", FaultRelay::Cut::BeforeWritten},
                      KeptCut{"postBeforeAnswer", "POST", FaultRelay::Cut::BeforeAnswer},
                      KeptCut{"postMidAnswer", "POST", FaultRelay::Cut::MidAnswer},
                      KeptCut{"putBeforeWritten", "PUT", FaultRelay::Cut::BeforeWritten},
                      KeptCut{"putBeforeAnswer", "PUT", FaultRelay::Cut::BeforeAnswer},
                      KeptCut{"putMidAnswer", "PUT", FaultRelay::Cut::MidAnswer},
                      KeptCut{"getBeforeWritten", "GET", FaultRelay::Cut::BeforeWritten},
                      KeptCut{"getBeforeAnswer", "GET", FaultRelay::Cut::BeforeAnswer},
                      KeptCut{"getMidAnswer", "GET", FaultRelay::Cut::MidAnswer},
                      KeptCut{"deleteBeforeAnswer", "DELETE", FaultRelay::Cut::BeforeAnswer}),
    [](const ::testing::TestParamInfo<KeptCut>& info) { return std::string(info.param.name); });

// A kept connection that lay idle a while may be ending on the server's side
// just as a request goes on it: one not safe to repeat takes a new
// connection instead, so that it is never lost that way; others reuse it.
struct IdlePause {
    const char* name;
    const char* verb;
    int pauseMs;
    bool newConnection;
};

class HttpClientIdlePause : public ::testing::TestWithParam<IdlePause> {};

TEST_P(HttpClientIdlePause, ARequestNotSafeToRepeatTakesANewConnectionAfterAPause)
{
    const IdlePause c = GetParam();
    TestServer server;
    HttpClient client;
    HttpRequest r = get(server.url("/count"));
    r.verb = c.verb;
    if (r.verb != "GET") {
        r.contentType = "text/plain";
        r.body = {HttpBodyPart{"one", {}}};
    }
    // Opens the connection that then lies idle; /hello does not touch the counter.
    ASSERT_TRUE(client.send(get(server.url("/hello"))).ok());
    std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
    const HttpResponse a = client.send(r);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    EXPECT_EQ(server.counted(), 1);
    // A POST straight away stays on the first connection, so 1 is expected; after 800 ms it opens
    // a second, so 2. A PUT or GET after the same pause still expects 1.
    EXPECT_EQ(client.connectionsOpened(), c.newConnection ? 2 : 1);
}

// The PUT and GET rows pause just as long as the POST row, so a difference can only come from the
// verb.
INSTANTIATE_TEST_SUITE_P(Pauses, HttpClientIdlePause,
                         ::testing::Values(IdlePause{"postAtOnce", "POST", 0, false},
                                           IdlePause{"postAfterAPause", "POST", 800, true},
                                           IdlePause{"putAfterAPause", "PUT", 800, false},
                                           IdlePause{"getAfterAPause", "GET", 800, false}),
                         [](const ::testing::TestParamInfo<IdlePause>& info) { return std::string(info.param.name); });

// A kept connection the server closed while it lay idle: even a POST goes,
// once, on a new connection.
TEST(HttpClient, APostAfterTheServerClosedAnIdleConnectionGoesOnce)
{
    TestServer server;
    // One second, well under the 1600 ms slept below, so the server has closed the connection by
    // the time the POST goes.
    server.closeIdleAfter(1);
    HttpClient client;
    ASSERT_TRUE(client.send(get(server.url("/hello"))).ok());
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    HttpRequest r = get(server.url("/count"));
    r.verb = "POST";
    r.contentType = "text/plain";
    r.body = {HttpBodyPart{"one", {}}};
    const HttpResponse a = client.send(r);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    // The attempt on the closed connection must neither lose the POST nor carry it out twice.
    EXPECT_EQ(server.counted(), 1);
}

// A kept connection the server resets while a large POST is still being
// written (its idle time ran out just as the request went): the server had
// not the whole request, so it goes once more, on a new connection, and is
// carried out once.
TEST(HttpClient, APostCutWhileBeingWrittenGoesAgainOnce)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Asserted before the thread starts: leaving the test with a running, unjoined thread would
    // end the whole process.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    // 32 MiB, or 33554432 bytes. A body that fitted into the buffers would count as written before
    // the reset came, and the client could no longer tell that the server lacked part of it.
    constexpr qint64 kBody = qint64(32) << 20;   // far more than the sockets' buffers
    std::atomic<qint64> wholeBodies{0};
    std::thread server([&] {
        // The first connection: one GET answered and kept, then a reset as
        // the next request's head comes in.
        const int first = ::accept(fd, nullptr, nullptr);
        char buf[65536];
        QByteArray got;
        // A GET has no body, so the blank line after the headers ends the request.
        while (!got.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(first, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append(buf, qsizetype(n));
        }
        // The stated length matches "hello" and the connection is announced as kept, so the client
        // uses it for the POST.
        const QByteArray hello = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: keep-alive\r\n\r\nhello";
        (void)::send(first, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
        (void)::recv(first, buf, 16, 0);
        // Lingering switched on with a time of zero makes close() send a reset instead of an
        // orderly end. By then only 16 bytes of the POST have been read, so the client is still
        // writing.
        const linger reset{1, 0};
        ::setsockopt(first, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(first);
        // The second: the request read whole, then answered.
        const int second = ::accept(fd, nullptr, nullptr);
        // Happens when the client never comes back: the test closes the listening socket, accept
        // fails, and the thread can still be joined.
        if (second < 0)
            return;
        got.clear();
        // Stays -1 until a whole head was seen, so a connection that ended early is never taken
        // for a complete body.
        qint64 body = -1;
        for (;;) {
            const ssize_t n = ::recv(second, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append(buf, qsizetype(n));
            const qsizetype head = got.indexOf("\r\n\r\n");
            if (head < 0)
                continue;
            // The first read may bring body bytes along with the head; those after the four bytes
            // of the blank line are counted here, the rest in the loop below.
            body = got.size() - (head + 4);
            got = got.left(head + 4);   // keeps the head only, counting the rest
            for (;;) {
                if (body >= kBody)
                    break;
                const ssize_t m = ::recv(second, buf, sizeof buf, 0);
                if (m <= 0)
                    break;
                body += m;
            }
            break;
        }
        // Exactly the full length counts, so a body that stopped short does not.
        if (body == kBody)
            ++wholeBodies;
        const QByteArray done = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\ncounted";
        (void)::send(second, done.constData(), size_t(done.size()), MSG_NOSIGNAL);
        ::close(second);
    });
    HttpClient client;
    const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(port));
    // Made first: the POST follows the GET at once, on its kept connection.
    HttpRequest r = get(base.resolved(QUrl("/count")));
    r.verb = "POST";
    r.contentType = "application/octet-stream";
    // Filling this much memory between the two sends would leave the connection idle for a while,
    // and a POST after a pause may take a new connection, which is not the case under test.
    r.body = {HttpBodyPart{QByteArray(kBody, 'p'), {}}};
    ASSERT_TRUE(client.send(get(base.resolved(QUrl("/hello")))).ok());
    const HttpResponse answer = client.send(r);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    // Comes after the listening socket is shut down, which frees a thread still waiting for a
    // second connection, and before the assertions, which may leave the test.
    server.join();
    ASSERT_TRUE(answer.ok()) << answer.message.toStdString();
    EXPECT_EQ(answer.body, "counted");
    EXPECT_EQ(wholeBodies.load(), 1);
    // The one that was reset and the one that carried the repeat.
    EXPECT_EQ(client.connectionsOpened(), 2);
}

TEST(HttpClient, ErrorAnswersKeepTheirStatusAndBody)
{
    TestServer server;
    HttpClient client;
    const HttpResponse r = client.send(get(server.url("/missing")));
    // ok() tells that a whole answer came, not that the server was content: a 404 is an answer
    // like any other, and its body is kept.
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "{\"error\":\"nope\"}");
    // Asked for in lower case although the server sends it capitalised: header names are matched
    // without regard to case.
    EXPECT_EQ(r.header("content-type"), "application/json");
}

TEST(HttpClient, BodiesFromBytesAndFilesArriveWhole)
{
    TestServer server;
    QTemporaryDir dir;
    const QByteArray fileBytes(700000, 'f');
    QFile f(dir.filePath("up.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fileBytes);
    // Closed before sending, so that all bytes are on disk when the client opens the file by its
    // name.
    f.close();
    HttpClient client;
    HttpRequest r;
    r.verb = "POST";
    r.url = server.url("/echo");
    r.contentType = "multipart/related; boundary=\"b\"";
    r.headers.append(qMakePair(QByteArray("X-Test"), QByteArray("yes")));
    // A part holds either bytes or the name of a file. The three are sent one after another as a
    // single body: 5 + 700000 + 5 = 700010 bytes.
    r.body = {HttpBodyPart{"head:", {}}, HttpBodyPart{{}, f.fileName()}, HttpBodyPart{":tail", {}}};
    const QByteArray whole = "head:" + fileBytes + ":tail";
    const HttpResponse a = client.send(r);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    EXPECT_EQ(a.body, QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex() + ' '
                          + QByteArray::number(whole.size()) + " multipart/related; boundary=\"b\" yes");

    r.body = {HttpBodyPart{{}, dir.filePath("absent.bin")}};
    const HttpResponse missing = client.send(r);
    // Told apart from a network failure, since the trouble lies with the caller's own file.
    EXPECT_EQ(missing.failure, HttpFailure::LocalFile);
}

TEST(HttpClient, BoundedAndSavedAnswers)
{
    TestServer server;
    QTemporaryDir dir;
    HttpClient client;
    HttpRequest r = get(server.url("/big"));
    // The limit is inclusive: 100000 bytes pass a limit of 100000, while one byte less in the
    // limit fails the request below and leaves no partial body.
    r.maxBytes = 100000;
    EXPECT_EQ(client.send(r).body.size(), 100000);

    r.maxBytes = 99999;
    const HttpResponse tooLarge = client.send(r);
    EXPECT_EQ(tooLarge.failure, HttpFailure::TooLarge);
    EXPECT_TRUE(tooLarge.body.isEmpty());

    // -1 lifts the limit. With saveTo set the answer goes to the file, and the body in memory
    // stays empty.
    r.maxBytes = -1;
    r.saveTo = dir.filePath("big.part");
    const HttpResponse saved = client.send(r);
    ASSERT_TRUE(saved.ok());
    EXPECT_TRUE(saved.body.isEmpty());
    EXPECT_EQ(QFileInfo(r.saveTo).size(), 100000);

    // A cut answer leaves no file behind.
    r.maxBytes = 10;
    r.saveTo = dir.filePath("cut.part");
    EXPECT_EQ(client.send(r).failure, HttpFailure::TooLarge);
    EXPECT_FALSE(QFile::exists(r.saveTo));

    // Where nothing can be written.
    r.maxBytes = -1;
    // The client does not create missing folders; the answer fails as a local file problem.
    r.saveTo = dir.filePath("no/such/folder/file");
    EXPECT_EQ(client.send(r).failure, HttpFailure::LocalFile);
}

TEST(HttpClient, SilenceEndsWithATimeOut)
{
    TestServer server;
    HttpClient client;
    HttpRequest r = get(server.url("/hang"));
    // The server holds its answer back for far longer than this, so the time-out has to end the
    // request.
    r.timeoutMs = 200;
    const HttpResponse a = client.send(r);
    EXPECT_EQ(a.failure, HttpFailure::TimedOut);
    server.release();
    // The connection of the timed-out request is not reused.
    const HttpResponse b = client.send(get(server.url("/hello")));
    EXPECT_TRUE(b.ok());
    EXPECT_EQ(b.body, "hello");
}

TEST(HttpClient, AnotherThreadAbortsABlockedSend)
{
    TestServer server;
    HttpClient client;
    // Written by the other thread and read only after join(), so it needs no lock.
    HttpResponse answer;
    // Only the abort can end this request: its time-out is a minute.
    std::thread caller([&] { answer = client.send(get(server.url("/hang"))); });
    // Makes sure the request has reached the server, so the abort meets a send that is really
    // blocked.
    server.waitUntilHanging();
    client.abortAll();
    caller.join();
    EXPECT_EQ(answer.failure, HttpFailure::Aborted);
    server.release();
    // Later sends run normally.
    EXPECT_EQ(client.send(get(server.url("/hello"))).body, "hello");
}

struct BrokenCase {
    const char* name;
    QByteArray answer;
};

TEST(HttpClient, BrokenAnswersAreFailures)
{
    // The server closes after each answer, so a cut one never completes: "cut body" promises 100
    // bytes and sends 16. In "bad chunk" the size line "zz" is no hexadecimal number.
    const BrokenCase cases[] = {
        {"garbage", "this is not http\r\n\r\n"},
        {"cut body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a few bytes"},
        {"cut headers", "HTTP/1.1 200 OK\r\nContent-Le"},
        {"nothing", ""},
        {"bad chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.answer);
        HttpClient client;
        HttpRequest r = get(server.url());
        r.timeoutMs = 5000;
        const HttpResponse a = client.send(r);
        // All rows end the same way, and the few body bytes that did arrive are not passed on as
        // if they were the answer.
        EXPECT_EQ(a.failure, HttpFailure::Connect);
        EXPECT_TRUE(a.body.isEmpty());
        EXPECT_EQ(a.message,
                  QStringLiteral("The connection ended before a whole answer came, or the answer could not be read"));
    }
}

TEST(HttpClient, NoServerIsAConnectFailure)
{
    HttpClient client;
    // Started only to obtain a port that was free a moment ago; once deleted, nothing listens
    // there and a connection is refused.
    RawServer* gone = new RawServer("");
    const QUrl url = gone->url();
    delete gone;
    const HttpResponse a = client.send(get(url));
    EXPECT_EQ(a.failure, HttpFailure::Connect);
    EXPECT_EQ(a.message, QStringLiteral("No connection to the server could be made"));
}

TEST(HttpClient, WithoutTheModuleEverySendFailsClearly)
{
    TestServer server;
    // Affects the whole process, not one client, hence the restore() below: without it later tests
    // would fail as well.
    HttpClientModule::replaceForTesting(nullptr);
    {
        // Created and destroyed while the module is absent, so construction, send, abortAll and
        // destruction all run without it.
        HttpClient client;
        const HttpResponse a = client.send(get(server.url("/hello")));
        EXPECT_EQ(a.failure, HttpFailure::Unavailable);
        EXPECT_TRUE(a.message.contains(QLatin1String("missing"))) << a.message.toStdString();
        client.abortAll();
    }
    HttpClientModule::restore();
    // A new client, made after the module is back, shows that the absence leaves no lasting mark.
    HttpClient client;
    EXPECT_TRUE(client.send(get(server.url("/hello"))).ok());
}

TEST(HttpClient, HttpsRefusesACertificateNoAuthorityVouchesFor)
{
    // A server with a certificate of its own making, as an impostor would have.
    QTemporaryDir dir;
    const QString key = dir.filePath("key.pem");
    const QString cert = dir.filePath("cert.pem");
    const int made = QProcess::execute(QStringLiteral("openssl"),
                                       {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                                        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_EQ(made, 0);
    httplib::SSLServer server(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    ASSERT_TRUE(server.is_valid());
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    // Bound before the thread starts, so the port is known when the request is built.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });

    HttpClient client;
    HttpRequest r;
    r.url = QUrl(QStringLiteral("https://127.0.0.1:%1/hello").arg(port));
    r.timeoutMs = 10000;
    const HttpResponse a = client.send(r);
    server.stop();
    // The thread uses the local server object, so it must end before that goes out of scope.
    serving.join();
    EXPECT_EQ(a.failure, HttpFailure::Connect);
    // No HTTP status was received: the client gave up on the certificate before any answer, and
    // only the message tells this from other connection failures.
    EXPECT_EQ(a.status, 0);
    EXPECT_TRUE(a.body.isEmpty());
    EXPECT_EQ(a.message, QStringLiteral("The server's certificate could not be verified"));
}

} // namespace
