#include "platform/net/NetBackend.h"

#include "Eventually.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A one-answer-per-connection HTTP server on 127.0.0.1: every request gets
// `answer`; the last request's bytes are kept.
class FixedHttpServer {
public:
    explicit FixedHttpServer(QByteArray answer) : answer_(std::move(answer))
    {
        // Port 0 lets the system pick a free port, which url() reads back, so tests do not collide
        // over a fixed number.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request can arrive in pieces, so the bytes are gathered and the whole
                    // buffer is examined again on each readyRead.
                    request_ += s->readAll();
                    const qsizetype end = request_.indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const qsizetype lengthAt = request_.toLower().indexOf("content-length:");
                    // 15 is the length of "content-length:". For "Content-Length: 6" the slice is
                    // " 6", which trims to 6. Without the header the length is 0, so a GET is
                    // complete at its blank line.
                    const qsizetype length =
                        lengthAt < 0 ? 0 : request_.mid(lengthAt + 15, request_.indexOf('\r', lengthAt) - lengthAt - 15).trimmed().toLongLong();
                    // The 4 skips the blank line's "\r\n\r\n", so a POST is answered only once its
                    // body is in. The flag belongs to the server object and not to the connection,
                    // so one object answers one request and each test builds its own.
                    if (request_.size() < end + 4 + length || answered_)
                        return;
                    answered_ = true;
                    s->write(answer_);
                    // Closes only after the pending bytes are written, in keeping with the
                    // "Connection: close" header.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url(const QString& path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    const QByteArray& request() const { return request_; }

private:
    QTcpServer server_;
    QByteArray answer_;
    QByteArray request_;
    bool answered_ = false;
};

// Builds a complete response. Content-Length is taken from the body, so an empty body gives 0 and
// the client need not wait for more.
QByteArray answer(const QByteArray& status, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The result stays empty until the callback has run; the count shows a second answer, which would
// overwrite the first.
struct Outcome {
    std::optional<NetResult> result;
    int calls = 0;
};

// The callback keeps a reference to o. The tests declare the Outcome before the transfer, so the
// transfer is destroyed first.
std::function<void(const NetResult&)> into(Outcome& o)
{
    return [&o](const NetResult& r) {
        o.result = r;
        ++o.calls;
    };
}

TEST(NetHttp, AGetBringsStatusBodyAndSendsTheHeaders)
{
    FixedHttpServer server(answer("200 OK", "tile bytes"));
    auto access = Net::newAccess();
    NetRequest request;
    request.url = server.url(QStringLiteral("/a/b?c=1"));
    request.headers = {{"User-Agent", "VQTest/1"}};
    Outcome o;
    // The returned transfer has to be kept until the answer is in, because dropping it cancels the
    // callback.
    auto transfer = access->start(request, into(o));
    ASSERT_EVENTUALLY(o.result.has_value());
    EXPECT_TRUE(o.result->ok);
    EXPECT_TRUE(o.result->answered);
    EXPECT_EQ(o.result->status, 200);
    EXPECT_EQ(o.result->body, "tile bytes");
    EXPECT_TRUE(server.request().startsWith("GET /a/b?c=1 HTTP/1.1\r\n"));
    EXPECT_TRUE(server.request().contains("User-Agent: VQTest/1\r\n"));
}

TEST(NetHttp, APostSendsItsBody)
{
    FixedHttpServer server(answer("201 Created", ""));
    auto access = Net::newAccess();
    NetRequest request;
    request.url = server.url();
    request.verb = "POST";
    request.body = "report";
    request.headers = {{"Content-Type", "application/x-protobuf"}};
    Outcome o;
    auto transfer = access->start(request, into(o));
    ASSERT_EVENTUALLY(o.result.has_value());
    EXPECT_TRUE(o.result->ok);
    EXPECT_EQ(o.result->status, 201);
    EXPECT_TRUE(server.request().startsWith("POST / HTTP/1.1\r\n"));
    // The body must follow the blank line directly, with nothing after it.
    EXPECT_TRUE(server.request().endsWith("\r\n\r\nreport"));
}

TEST(NetHttp, AnErrorStatusIsAnAnswerButNotOk)
{
    FixedHttpServer server(answer("404 Not Found", "no such tile"));
    auto access = Net::newAccess();
    Outcome o;
    auto transfer = access->start(NetRequest{server.url()}, into(o));
    ASSERT_EVENTUALLY(o.result.has_value());
    EXPECT_FALSE(o.result->ok);
    // "answered" says that a response came and "ok" that it was a success, so a 404 sets only the
    // first and still brings its body along with an error text.
    EXPECT_TRUE(o.result->answered);
    EXPECT_EQ(o.result->status, 404);
    EXPECT_EQ(o.result->body, "no such tile");
    EXPECT_FALSE(o.result->error.isEmpty());
}

TEST(NetHttp, ABodyOverTheLimitEndsTheRequestAsTooLarge)
{
    FixedHttpServer server(answer("200 OK", QByteArray(5000, 'x')));
    auto access = Net::newAccess();
    NetRequest request{server.url()};
    // The answer carries 5000 bytes against this limit of 100. The result then has no body at all
    // rather than the first part of it.
    request.maxBytes = 100;
    Outcome o;
    auto transfer = access->start(request, into(o));
    ASSERT_EVENTUALLY(o.result.has_value());
    EXPECT_TRUE(o.result->tooLarge);
    EXPECT_FALSE(o.result->ok);
    EXPECT_FALSE(o.result->answered);
    EXPECT_TRUE(o.result->body.isEmpty());
    // Cutting the request short must not lead to a second callback when the connection ends.
    EXPECT_EQ(o.calls, 1);
}

TEST(NetHttp, ARefusedConnectionFailsWithAReason)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    // Listening and closing again leaves a port that was free a moment ago, so a connection to it
    // is refused.
    closed.close();
    auto access = Net::newAccess();
    Outcome o;
    auto transfer = access->start(NetRequest{QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))}, into(o));
    ASSERT_EVENTUALLY(o.result.has_value());
    EXPECT_FALSE(o.result->ok);
    EXPECT_FALSE(o.result->answered);
    EXPECT_EQ(o.result->status, 0);
    EXPECT_FALSE(o.result->error.isEmpty());
}

TEST(NetHttp, AbortAnswersAtOnceAndADroppedTransferNeverAnswers)
{
    QTcpServer silent;   // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    auto access = Net::newAccess();

    Outcome aborted;
    auto first = access->start(NetRequest{url}, into(aborted));
    first->abort();
    // Checked without a wait, since abort() has to run the callback before it returns.
    ASSERT_TRUE(aborted.result.has_value());
    EXPECT_FALSE(aborted.result->ok);

    Outcome dropped;
    auto second = access->start(NetRequest{url}, into(dropped));
    second.reset();
    // That nothing happens can only be seen by giving the event loop time to deliver a late
    // callback. The aborted transfer must not answer again either.
    QTest::qWait(100);
    EXPECT_EQ(dropped.calls, 0);
    EXPECT_EQ(aborted.calls, 1);
}

TEST(NetSockets, AListenerAndADialerExchangeBytesBothWays)
{
    auto server = Net::newServer();
    ASSERT_TRUE(server->listen(QStringLiteral("127.0.0.1"), 0));
    ASSERT_NE(server->port(), 0);
    std::unique_ptr<NetSocket> answering;
    // The connection is taken inside the callback, and until then "answering" is null, so the wait
    // below covers both ends.
    server->onNewConnection([&] { answering = server->nextPendingConnection(); });

    auto dialing = Net::newSocket();
    bool connected = false;
    QByteArray heard;
    NetSocketEvents events;
    events.connected = [&] { connected = true; };
    events.readyRead = [&] { heard += dialing->readAll(); };
    dialing->setEvents(events);
    dialing->setLowDelay();
    dialing->connectToHost(QStringLiteral("127.0.0.1"), server->port());
    ASSERT_EVENTUALLY(connected && answering);
    EXPECT_TRUE(dialing->isConnected());

    QByteArray got;
    bool ended = false;
    NetSocketEvents answeringEvents;
    answeringEvents.readyRead = [&] { got += answering->readAll(); };
    answeringEvents.disconnected = [&] { ended = true; };
    // Set before the dialer writes, so the first bytes cannot arrive unheard.
    answering->setEvents(answeringEvents);
    dialing->write("hello");
    ASSERT_EVENTUALLY_EQ(got, QByteArray("hello"));
    answering->write("back");
    ASSERT_EVENTUALLY_EQ(heard, QByteArray("back"));
    dialing->disconnectFromHost();
    ASSERT_EVENTUALLY(ended);
}

TEST(NetSockets, ARefusedDialFailsAndABadListenAddressDoesNotListen)
{
    auto probe = Net::newServer();
    ASSERT_TRUE(probe->listen(QStringLiteral("127.0.0.1"), 0));
    const quint16 port = probe->port();
    probe->close();
    EXPECT_FALSE(probe->isListening());

    auto socket = Net::newSocket();
    bool failed = false;
    NetSocketEvents events;
    events.failed = [&] { failed = true; };
    socket->setEvents(events);
    socket->connectToHost(QStringLiteral("127.0.0.1"), port);
    ASSERT_EVENTUALLY(failed);
    EXPECT_FALSE(socket->isConnected());

    EXPECT_FALSE(Net::newServer()->listen(QStringLiteral("not an address"), 0));
}

// Without the module every feature fails cleanly: requests answer (later)
// with the reason, dials fail, listeners do not listen.
TEST(NetModule, WithoutTheModuleEverythingFailsWithAClearReason)
{
    // Null stands for a module that could not be loaded. The change is process-wide and lasts
    // until restore() below.
    NetModule::replaceForTesting(nullptr);
    auto access = Net::newAccess();
    // Settings must be accepted without effect, so that callers need no check for the module.
    access->setDiskCache(QStringLiteral("/nonexistent"), 1);
    Outcome o;
    auto transfer = access->start(NetRequest{QUrl(QStringLiteral("http://127.0.0.1:9/"))}, into(o));
    EXPECT_FALSE(o.result.has_value());   // never from inside start()
    ASSERT_EVENTUALLY(o.result.has_value());
    EXPECT_FALSE(o.result->ok);
    EXPECT_EQ(o.result->error, NetModule::unavailableText());
    EXPECT_TRUE(o.result->error.contains(QStringLiteral("libvq_net")));

    auto socket = Net::newSocket();
    bool failed = false;
    NetSocketEvents events;
    events.failed = [&] { failed = true; };
    socket->setEvents(events);
    socket->connectToHost(QStringLiteral("127.0.0.1"), 9);
    ASSERT_EVENTUALLY(failed);
    EXPECT_FALSE(Net::newServer()->listen(QStringLiteral("127.0.0.1"), 0));
    EXPECT_FALSE(Net::reachability().known);

    Outcome dropped;
    auto second = access->start(NetRequest{QUrl(QStringLiteral("http://127.0.0.1:9/"))}, into(dropped));
    // Dropped before the event loop has run, so the delayed failure must be cancelled just as a
    // real transfer's answer is.
    second.reset();
    QTest::qWait(20);
    EXPECT_EQ(dropped.calls, 0);
    NetModule::restore();

    // The real backend must be back for tests that run later in this process.
    ASSERT_NE(NetModule::backend(), nullptr);
}

} // namespace
