// The blocking HTTP client over TLS against a server of the test's own that
// closes kept connections as the fronts of web services do: after an idle
// gap, with a close_notify, without it, or with a reset; and one that resets
// an upload in the middle of its body. No request is written on a connection
// the server closed, a request goes again only on a new connection, and no
// broken connection ends the process.

#include "platform/httpclient/HttpClient.h"

#include "TlsServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <ostream>
#include <thread>
#include <vector>

namespace {

// A throwaway authority, made once for the test program; trusted as the
// system's authorities while a test runs (Trusting).
struct TrustedAuthority {
    TrustedAuthority() { authority = TlsServer::makeAuthority(dir.path(), &error); }
    static const TrustedAuthority& get()
    {
        static const TrustedAuthority made;
        return made;
    }
    QTemporaryDir dir;
    QString error;
    TlsServer::Authority authority;
};

class Trusting {
public:
    Trusting() : before_(qgetenv("SSL_CERT_FILE")), had_(qEnvironmentVariableIsSet("SSL_CERT_FILE"))
    {
        qputenv("SSL_CERT_FILE", TrustedAuthority::get().authority.caFile.toLocal8Bit());
    }
    ~Trusting()
    {
        if (had_)
            qputenv("SSL_CERT_FILE", before_);
        else
            qunsetenv("SSL_CERT_FILE");
    }

private:
    QByteArray before_;
    bool had_;
};

// The client keeps `n` connections to server; the one it takes next is the
// one answered last (it gave that one back last).
void keepConnections(HttpClient& client, TlsServer& server, int n)
{
    std::vector<std::thread> senders;
    std::vector<HttpResponse> answers(static_cast<size_t>(n));
    std::atomic<int> done{0};
    for (int i = 0; i < n; ++i)
        senders.emplace_back([&, i] {
            HttpRequest r;
            r.url = server.url("/gate");
            r.timeoutMs = 10000;
            answers[size_t(i)] = client.send(r);
            ++done;
        });
    const bool waiting = server.waitAtGate(n);
    for (int i = 0; i < n; ++i) {
        server.releaseGate();
        // Its connection is back in the client's keeping before the next is answered.
        for (int k = 0; k < 5000 && done < i + 1; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (std::thread& t : senders)
        t.join();
    ASSERT_TRUE(waiting);
    for (const HttpResponse& a : answers)
        ASSERT_TRUE(a.ok()) << a.message.toStdString();
    ASSERT_EQ(client.connectionsOpened(), n);
}

enum class Body { None, Bytes, File };

struct Verb {
    const char* name;
    const char* verb;
    Body body;
};

HttpRequest requestOf(const Verb& v, const QUrl& url, const QString& file)
{
    HttpRequest r;
    r.verb = v.verb;
    r.url = url;
    r.timeoutMs = 10000;
    if (v.body == Body::Bytes) {
        r.contentType = "application/json";
        r.body = {HttpBodyPart{"{\"title\":\"one\"}", {}}};
    } else if (v.body == Body::File) {
        r.contentType = "multipart/related; boundary=\"b\"";
        r.body = {HttpBodyPart{"head:", {}}, HttpBodyPart{{}, file}, HttpBodyPart{":tail", {}}};
    }
    return r;
}

QByteArray bodyOf(const HttpRequest& r)
{
    QByteArray all;
    for (const HttpBodyPart& p : r.body) {
        if (p.filePath.isEmpty()) {
            all += p.bytes;
        } else {
            QFile f(p.filePath);
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
    }
    return all;
}

QString writeFile(const QTemporaryDir& dir, qsizetype size)
{
    const QString path = dir.filePath(QStringLiteral("upload.bin"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char('a' + i % 26);
        f.write(bytes);
    }
    return path;
}

const char* nameOf(TlsServer::IdleClose how)
{
    switch (how) {
    case TlsServer::IdleClose::CloseNotify: return "closeNotify";
    case TlsServer::IdleClose::Bare: return "bareClose";
    case TlsServer::IdleClose::Reset: return "reset";
    }
    return "";
}

// --- A kept connection the server closed while it lay idle ---------------

struct IdleCase {
    TlsServer::IdleClose how;
    Verb verb;
    bool allDead;   // else only the connection the client takes next
};

void PrintTo(const IdleCase& c, std::ostream* os)
{
    *os << nameOf(c.how) << ' ' << c.verb.verb << ' ' << c.verb.name << (c.allDead ? " all dead" : " one dead");
}

class HttpsIdleClose : public ::testing::TestWithParam<IdleCase> {};

// Each request is carried out exactly once, on a connection still open: the
// dead ones are left, and a new one is opened only when none is left.
TEST_P(HttpsIdleClose, EachRequestGoesOnceOnAnOpenConnection)
{
    const IdleCase c = GetParam();
    ASSERT_FALSE(TrustedAuthority::get().authority.caFile.isEmpty()) << TrustedAuthority::get().error.toStdString();
    const Trusting trusting;
    QTemporaryDir dir;
    const QString file = writeFile(dir, 600000);
    TlsServer server(TrustedAuthority::get().authority);
    ASSERT_TRUE(server.running());
    HttpClient client;
    keepConnections(client, server, 3);
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(server.closeIdle(c.how, c.allDead, true));
    // What the server sent is at the client before it writes again.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const HttpRequest r = requestOf(c.verb, server.url("/count"), file);
    const HttpResponse a = client.send(r);
    server.waitLingerEnd();

    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "counted");
    EXPECT_EQ(server.carriedOut(c.verb.verb, "/count"), 1);
    EXPECT_EQ(server.lastBody("/count"), bodyOf(r));
    EXPECT_EQ(server.requestsAfterClose(), 0) << "written on a connection the server had closed";
    if (!c.allDead) {
        EXPECT_EQ(client.connectionsOpened(), 3) << "a new connection while an open one was kept";
    }
}

constexpr Verb kVerbs[] = {
    {"get", "GET", Body::None},       {"put", "PUT", Body::Bytes},         {"post", "POST", Body::Bytes},
    {"patch", "PATCH", Body::Bytes},  {"postFile", "POST", Body::File},
};

std::vector<IdleCase> idleCases()
{
    std::vector<IdleCase> cases;
    for (const auto how : {TlsServer::IdleClose::CloseNotify, TlsServer::IdleClose::Bare, TlsServer::IdleClose::Reset})
        for (const Verb& v : kVerbs)
            for (const bool all : {false, true})
                cases.push_back({how, v, all});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Closes, HttpsIdleClose, ::testing::ValuesIn(idleCases()),
                         [](const ::testing::TestParamInfo<IdleCase>& info) {
                             return std::string(nameOf(info.param.how)) + '_' + info.param.verb.name + '_'
                                 + (info.param.allDead ? "allDead" : "oneDead");
                         });

// --- Broken connections and the process -----------------------------------

// SIGPIPE at its default while a test runs, whatever the program set.
class DefaultPipeSignal {
public:
    DefaultPipeSignal()
    {
        struct sigaction dfl{};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(SIGPIPE, &dfl, &before_);
    }
    ~DefaultPipeSignal() { sigaction(SIGPIPE, &before_, nullptr); }

private:
    struct sigaction before_{};
};

enum class Fault {
    ResetMidUpload,          // the server resets an upload in the middle of its body
    ClosedWithCloseNotify,   // the server closed a kept connection with a close_notify and is gone
};

enum class Outcome { Failed, Once };

struct BrokenCase {
    const char* name;
    Fault fault;
    Verb verb;
    bool onKeptConnection;
    Outcome outcome;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class HttpsBrokenConnection : public ::testing::TestWithParam<BrokenCase> {};

// The process lives; the step is told as failed, or carried out once.
TEST_P(HttpsBrokenConnection, TheProcessLivesAndTheStepIsToldTruly)
{
    const BrokenCase c = GetParam();
    ASSERT_FALSE(TrustedAuthority::get().authority.caFile.isEmpty()) << TrustedAuthority::get().error.toStdString();
    const Trusting trusting;
    const DefaultPipeSignal pipeSignal;
    QTemporaryDir dir;
    const QString file = writeFile(dir, 2 * 1024 * 1024);
    TlsServer server(TrustedAuthority::get().authority);
    ASSERT_TRUE(server.running());
    HttpClient client;
    if (c.onKeptConnection) {
        keepConnections(client, server, 1);
        if (HasFatalFailure())
            return;
    }
    if (c.fault == Fault::ResetMidUpload)
        server.resetUploads(1, 256 * 1024);
    else
        ASSERT_TRUE(server.closeIdle(TlsServer::IdleClose::CloseNotify, true, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    const HttpRequest r = requestOf(c.verb, server.url("/upload"), file);
    const HttpResponse a = client.send(r);
    if (c.outcome == Outcome::Once) {
        ASSERT_TRUE(a.ok()) << a.message.toStdString();
        EXPECT_EQ(server.carriedOut(c.verb.verb, "/upload"), 1);
        EXPECT_EQ(server.lastBody("/upload"), bodyOf(r));
    } else {
        EXPECT_EQ(a.failure, HttpFailure::Connect);
        EXPECT_FALSE(a.message.isEmpty());
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(server.carriedOut(c.verb.verb, "/upload"), 0);
    }
    // The client goes on: the next request is carried out.
    HttpRequest next;
    next.url = server.url("/hello");
    next.timeoutMs = 10000;
    EXPECT_EQ(client.send(next).body, "hello");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HttpsBrokenConnection,
    ::testing::Values(
        // A create whose upload broke is not sent again: told as failed.
        BrokenCase{"resetMidUploadPost", Fault::ResetMidUpload, {"postFile", "POST", Body::File}, false, Outcome::Failed},
        BrokenCase{"resetMidUploadPostKept", Fault::ResetMidUpload, {"postFile", "POST", Body::File}, true, Outcome::Failed},
        BrokenCase{"resetMidUploadPut", Fault::ResetMidUpload, {"putFile", "PUT", Body::File}, false, Outcome::Failed},
        // A PUT that broke on a kept connection goes again, on a new one.
        BrokenCase{"resetMidUploadPutKept", Fault::ResetMidUpload, {"putFile", "PUT", Body::File}, true, Outcome::Once},
        BrokenCase{"closeNotifyGet", Fault::ClosedWithCloseNotify, {"get", "GET", Body::None}, true, Outcome::Once},
        BrokenCase{"closeNotifyPatch", Fault::ClosedWithCloseNotify, {"patch", "PATCH", Body::Bytes}, true, Outcome::Once},
        BrokenCase{"closeNotifyPostFile", Fault::ClosedWithCloseNotify, {"postFile", "POST", Body::File}, true, Outcome::Once}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

} // namespace
