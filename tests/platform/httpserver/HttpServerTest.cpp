#include "platform/httpserver/HttpServer.h"
#include "platform/httpserver/HttpServerBackend.h"

#include "platform/core/Background.h"

#include "Curl.h"
#include "Eventually.h"
#include "PeakMemory.h"
#include "RawHttpClient.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// Answers every page with "PAGE <path>" and keeps what was uploaded.
class RecordingSite : public HttpSite {
public:
    HttpPage page(const QString& path) override
    {
        HttpPage p;
        p.body = "PAGE " + path.toUtf8();
        return p;
    }
    bool acceptsUploads() override { return uploads; }
    HttpPage uploaded(const QString& file, const QString& browserName) override
    {
        QMutexLocker lock(&mutex);
        files << file;
        names << browserName;
        HttpPage p;
        p.body = "GOT " + browserName.toUtf8();
        return p;
    }
    QStringList uploadedFiles()
    {
        QMutexLocker lock(&mutex);
        return files;
    }
    QStringList browserNames()
    {
        QMutexLocker lock(&mutex);
        return names;
    }

    std::optional<HttpPage> uploadRefusal() override
    {
        if (!refuseUploads)
            return std::nullopt;
        HttpPage p;
        p.status = 409;
        p.body = "BUSY";
        return p;
    }

    std::atomic<bool> uploads{true};
    std::atomic<bool> refuseUploads{false};

private:
    QMutex mutex;
    QStringList files;
    QStringList names;
};

QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A request sent and its answer read on a thread of its own, so that the
// test can drip meanwhile.
std::future<RawReply> sendAside(quint16 port, const QByteArray& request)
{
    return std::async(std::launch::async, [port, request] { return rawExchange(port, request, 1 << 20, 0); });
}

// Sends the next byte of every dripper the server has not ended; how many those are.
int dripOpen(std::vector<std::unique_ptr<HeadDripper>>& drippers)
{
    int open = 0;
    for (auto& d : drippers) {
        if (!d->endedByServer()) {
            ++open;
            d->drip();
        }
    }
    return open;
}

// How many of the clients the server has not ended.
int stillOpen(std::vector<std::unique_ptr<HeadDripper>>& clients)
{
    int open = 0;
    for (auto& c : clients)
        open += c->endedByServer() ? 0 : 1;
    return open;
}

struct Race {
    bool answered = false;
    int open = 0;   // drippers still connected after the answer came (or when the race was lost)
};

// Drips (a round each tenth of a second, at most 300) until the answer has
// come or fewer than held drippers are open. The answer is looked for before
// the drippers, so a dripper counted open was open when the answer came.
Race dripUntilAnswered(std::future<RawReply>& answer, std::vector<std::unique_ptr<HeadDripper>>& drippers, int held)
{
    Race race;
    for (int round = 0; round < 300; ++round) {
        race.answered = answer.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
        race.open = dripOpen(drippers);
        if (race.answered || race.open < held)
            break;
    }
    return race;
}

// Waits (at most ten seconds) until the server has ended the client's connection.
bool waitEnded(HeadDripper& client)
{
    for (int round = 0; round < 1000; ++round) {
        if (client.endedByServer())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.filePath(QStringLiteral("root"));
        ASSERT_TRUE(QDir().mkpath(root_));
        ASSERT_TRUE(writeFile(dir_.filePath(QStringLiteral("secret.txt")), "SECRET-OUTSIDE"));
        site_ = std::make_shared<RecordingSite>();
        server_ = std::make_unique<HttpServer>(site_);
    }

    // The server's settings on 127.0.0.1, any free port, root_ for files and uploads.
    HttpServerConfig config(qint64 cap = qint64(8) << 30, int headDeadlineMs = 5000) const
    {
        HttpServerConfig c;
        c.headDeadlineMs = headDeadlineMs;
        c.bindAddress = QStringLiteral("127.0.0.1");
        c.port = 0;
        c.documentRoot = root_;
        c.uploadFolder = root_;
        c.maxUploadBytes = cap;
        return c;
    }

    void start(qint64 cap = qint64(8) << 30, int headDeadlineMs = 5000) { start(config(cap, headDeadlineMs)); }

    void start(const HttpServerConfig& c)
    {
        QString error;
        ASSERT_TRUE(server_->start(c, &error)) << error.toStdString();
    }

    QString url(const QString& path, bool withToken = true) const
    {
        QString u = QStringLiteral("http://127.0.0.1:%1%2").arg(server_->port()).arg(path);
        if (withToken)
            u += QStringLiteral("?t=") + server_->accessToken();
        return u;
    }
    QByteArray tokenQuery() const { return "?t=" + server_->accessToken().toLatin1(); }

    // Files in the root other than the ones a test put there.
    QStringList rootFiles() const { return QDir(root_).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir dir_;
    QString root_;
    std::shared_ptr<RecordingSite> site_;
    std::unique_ptr<HttpServer> server_;
};

TEST_F(HttpServerTest, EveryRequestWithoutTheRightTokenIsForbidden)
{
    ASSERT_TRUE(writeFile(root_ + QStringLiteral("/a.bin"), "ARCHIVE"));
    start();
    const QString token = server_->accessToken();
    ASSERT_EQ(token.size(), 32);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(token).hasMatch());
    EXPECT_EQ(server_->addressFor(QStringLiteral("10.0.0.5")),
              QStringLiteral("http://10.0.0.5:%1/?t=%2").arg(server_->port()).arg(token));

    QString wrong = token;
    wrong[0] = wrong[0] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server_->port());
    const QString upload = dir_.filePath(QStringLiteral("up.qlb"));
    ASSERT_TRUE(writeFile(upload, "UPLOAD"));
    struct Case {
        const char* what;
        QStringList args;
    };
    const QList<Case> cases = {
        {"page, no token", {base + QStringLiteral("/")}},
        {"page, wrong token", {base + QStringLiteral("/?t=") + wrong}},
        {"page, token cut short", {base + QStringLiteral("/?t=") + token.left(31)}},
        {"page, token in another parameter", {base + QStringLiteral("/?x=") + token}},
        {"archive, no token", {base + QStringLiteral("/a.bin")}},
        {"archive, wrong token", {base + QStringLiteral("/a.bin?t=") + wrong}},
        {"post, no token", {QStringLiteral("-F"), QStringLiteral("file=@") + upload, base + QStringLiteral("/")}},
        {"post, wrong token", {QStringLiteral("-F"), QStringLiteral("file=@") + upload, base + QStringLiteral("/?t=") + wrong}},
    };
    for (const Case& c : cases) {
        const CurlResult r = runCurl(c.args);
        EXPECT_EQ(r.status, 403) << c.what;
        EXPECT_FALSE(r.body.contains("ARCHIVE")) << c.what;
        EXPECT_FALSE(r.body.contains("PAGE")) << c.what;
        EXPECT_FALSE(r.body.contains(token.toLatin1())) << c.what;
    }
    EXPECT_TRUE(site_->uploadedFiles().isEmpty());
    EXPECT_EQ(rootFiles(), QStringList{QStringLiteral("a.bin")});

    EXPECT_EQ(runCurl({url(QStringLiteral("/"))}).status, 200);
    EXPECT_EQ(runCurl({url(QStringLiteral("/a.bin"))}).body, QByteArray("ARCHIVE"));
}

TEST_F(HttpServerTest, ARequestWithoutTheRightTokenIsAnsweredAfterItsHeadersWithoutItsBody)
{
    start();
    QString wrong = server_->accessToken();
    wrong[0] = wrong[0] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    const struct {
        const char* what;
        QByteArray target;
        QByteArray extra;
    } cases[] = {
        {"no token", "/", ""},
        {"wrong token", "/?t=" + wrong.toLatin1(), ""},
        {"wrong token, chunked", "/?t=" + wrong.toLatin1(), "Transfer-Encoding: chunked\r\n"},
    };
    for (const auto& c : cases) {
        // Two gigabytes announced; a few megabytes offered after the answer.
        QByteArray head = "POST " + c.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Type: multipart/form-data; boundary=b\r\n" + c.extra;
        if (c.extra.isEmpty())
            head += "Content-Length: 2147483648\r\n";
        head += "\r\n";
        const bool measured = PeakMemory::resetPeak();
        const qint64 before = PeakMemory::resident();
        const RefusalProbe probe = refuseBeforeBody(server_->port(), head, qint64(8) << 20);
        const qint64 grew = PeakMemory::peak() - before;
        ASSERT_TRUE(probe.connected) << c.what;
        EXPECT_EQ(probe.status, 403) << c.what;
        EXPECT_TRUE(probe.closedByServer) << c.what;
        // The server reads none of it: at most what the sockets' buffers hold.
        EXPECT_LT(probe.bodySent, qint64(8) << 20) << c.what;
        if (measured) {
            EXPECT_LT(grew, qint64(8) << 20) << c.what << ": the peak grew by " << grew << " bytes";
        }
    }
    EXPECT_TRUE(site_->uploadedFiles().isEmpty());
    EXPECT_EQ(rootFiles(), QStringList());
}

// Twenty clients that send their heads a byte at a time (no code needed),
// from one address or from twenty: a request with the right code is answered
// while every dripping client the server took in is still connected (from
// one address its share, the rest turned away at once), and every dripping
// connection is ended by the head deadline however it goes on.
TEST_F(HttpServerTest, ClientsDrippingTheirHeadsDoNotHoldTheServer)
{
    struct Case {
        const char* what;
        bool oneAddress;
        int held;
    };
    for (const Case& c : {Case{"from one address", true, 8}, Case{"from twenty addresses", false, 20}}) {
        SCOPED_TRACE(c.what);
        start(qint64(8) << 30, 4000);
        std::vector<std::unique_ptr<HeadDripper>> drippers;
        for (int i = 0; i < 20; ++i) {
            const QByteArray from = c.oneAddress ? QByteArray("127.0.0.2") : "127.0.0." + QByteArray::number(10 + i);
            drippers.push_back(std::make_unique<HeadDripper>(server_->port(), from, "GET /?t=guess HTTP/1.1\r\n"));
            ASSERT_TRUE(drippers.back()->connected()) << i;
        }
        for (int round = 0; round < 3; ++round) {
            for (auto& d : drippers)
                d->drip();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }

        auto real = sendAside(server_->port(), "GET /page" + tokenQuery() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const Race race = dripUntilAnswered(real, drippers, c.held);
        EXPECT_TRUE(race.answered);
        EXPECT_EQ(race.open, c.held) << "dripping clients were ended before the request was answered";
        const RawReply r = real.get();
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, QByteArray("PAGE /page"));

        // Dripping on (at most ten seconds): each one is ended.
        int open = 0;
        for (int round = 0; round < 100; ++round) {
            open = dripOpen(drippers);
            if (open == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(open, 0);
        drippers.clear();
        server_->stop();
    }
}

// 200 slow clients from 25 addresses, each address within its share and all
// of them far more than the server holds without a whole head: half send
// their heads a byte at a time, half send nothing. Requests with the right
// code (a page view, an upload) are answered while the dripping ones the
// server held still hold it (one may have made room for the request), and
// those that send nothing are ended while those that drip are still held.
TEST_F(HttpServerTest, SlowClientsFromManyAddressesDoNotDelayARealRequest)
{
    const HttpServerConfig shipped;
    for (const bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "an upload" : "a page view");
        start();
        std::vector<std::unique_ptr<HeadDripper>> dripping;
        std::vector<std::unique_ptr<HeadDripper>> silent;
        for (int a = 2; a <= 26; ++a) {
            const QByteArray from = "127.0.0." + QByteArray::number(a);
            for (int i = 0; i < shipped.connectionsPerAddress / 2; ++i) {
                dripping.push_back(std::make_unique<HeadDripper>(server_->port(), from, "GET /?t=guess HTTP/1.1\r\n"));
                silent.push_back(std::make_unique<HeadDripper>(server_->port(), from, QByteArray()));
                ASSERT_TRUE(dripping.back()->connected() && silent.back()->connected()) << from.constData();
            }
        }
        ASSERT_GT(int(dripping.size() + silent.size()), shipped.unfinishedHeads);
        // Until the server has made room down to its bound (at most a second).
        for (int round = 0; round < 100; ++round) {
            if (stillOpen(dripping) + stillOpen(silent) <= shipped.unfinishedHeads)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Every dripping one held drips after the last silent one came in.
        const int held = dripOpen(dripping);
        ASSERT_GT(held, 0);

        const QByteArray body = multipartBody("bb", "a.qlb", "content");
        const QByteArray request = upload ? "POST /" + tokenQuery() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                "Content-Type: multipart/form-data; boundary=bb\r\nContent-Length: "
                                                + QByteArray::number(body.size()) + "\r\n\r\n" + body
                                          : "GET /page" + tokenQuery() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        auto real = sendAside(server_->port(), request);
        const Race race = dripUntilAnswered(real, dripping, held - 1);
        EXPECT_TRUE(race.answered);
        EXPECT_GE(race.open, held - 1) << "dripping clients were ended before the request was answered";
        const RawReply r = real.get();
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, upload ? QByteArray("GOT a.qlb") : QByteArray("PAGE /page"));

        // Dripping on (at most ten seconds) until those that send nothing are ended.
        int silentOpen = 0;
        int drippingOpen = 0;
        for (int round = 0; round < 100; ++round) {
            silentOpen = stillOpen(silent);
            drippingOpen = dripOpen(dripping);
            if (silentOpen == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(silentOpen, 0);
        EXPECT_EQ(drippingOpen, race.open) << "dripping clients were ended before the silent ones";
        dripping.clear();
        silent.clear();
        server_->stop();
    }
}

// A browser that has just connected, its request still on the way, while
// the server holds all the dripping clients it can and more keep coming
// from other addresses, all of them dripping: those that make room are the
// ones connected longer than the grace, never the browser nor the other
// newcomers, and the browser's request is answered.
TEST_F(HttpServerTest, AClientJustConnectedIsNotEndedForRoomWhileOlderOnesCanGo)
{
    // The shipped limits, with time enough that a loaded machine still
    // connects the browser and every newcomer well inside the grace and the
    // browser's first-bytes deadline, and no head runs out while dripping.
    HttpServerConfig limits = config(qint64(8) << 30, 60000);
    limits.roomGraceMs = 3000;
    limits.firstBytesDeadlineMs = 30000;
    start(limits);
    const quint16 port = server_->port();
    const QByteArray line = "GET /?t=guess HTTP/1.1\r\n";
    std::vector<std::unique_ptr<HeadDripper>> older;
    for (int i = 0; i < limits.unfinishedHeads; ++i) {
        older.push_back(std::make_unique<HeadDripper>(port, "127.0.0." + QByteArray::number(2 + i / 4), line));
        ASSERT_TRUE(older.back()->connected()) << i;
    }
    // Dripping until they are past the grace (well within the head deadline).
    for (int round = 0; round < limits.roomGraceMs / 100 + 5; ++round) {
        ASSERT_EQ(dripOpen(older), limits.unfinishedHeads);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    HeadDripper browser(port, "127.0.0.200", QByteArray());
    ASSERT_TRUE(browser.connected());
    // Newcomers, a full share from each of five addresses, come in after
    // every client held has dripped again: the browser is then the idlest.
    std::vector<std::unique_ptr<HeadDripper>> newer;
    for (int a = 0; a < 5; ++a) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        dripOpen(older);
        dripOpen(newer);
        for (int i = 0; i < limits.connectionsPerAddress; ++i) {
            newer.push_back(std::make_unique<HeadDripper>(port, "127.0.0." + QByteArray::number(100 + a), line));
            ASSERT_TRUE(newer.back()->connected());
        }
    }
    ASSERT_LT(int(newer.size()), limits.unfinishedHeads);   // older ones enough to make room for them all
    // Until the server has made room for every newcomer (at most a second).
    const int room = limits.unfinishedHeads - 1;   // beside the browser
    for (int round = 0; round < 100; ++round) {
        if (stillOpen(older) + stillOpen(newer) <= room)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(stillOpen(newer), int(newer.size())) << "newcomers were ended for room";
    EXPECT_EQ(stillOpen(older), room - int(newer.size()));

    const RawReply r = browser.finish("GET /page" + tokenQuery() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(r.status, 200) << "the browser's connection was ended for room";
    EXPECT_EQ(r.body, QByteArray("PAGE /page"));
}

// Two uploads whose heads came whole, sent side by side: one body drips a
// byte at a time, the other keeps a steady pace far above the floor. The
// dripping one is ended while the steady one is still being sent; the
// steady one is then taken whole, and the ended one leaves no file.
TEST_F(HttpServerTest, ABodyThatDripsIsEndedWhileASteadyUploadGoesOn)
{
    start();
    const quint16 port = server_->port();
    auto uploadHead = [this](const QByteArray& boundary, const QByteArray& body) {
        return "POST /" + tokenQuery() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary="
            + boundary + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    };
    constexpr int kRounds = 300;     // a steady piece and a dripped byte each twentieth of a second
    constexpr int kPiece = 4096;
    const QByteArray data = randomBytes(qsizetype(kRounds) * kPiece);
    const QByteArray steadyBody = multipartBody("ss", "steady.qlb", data);
    const QByteArray dripBody = multipartBody("dd", "drip.qlb", QByteArray(kRounds, 'x'));
    HeadDripper steady(port, "127.0.0.1", uploadHead("ss", steadyBody));
    HeadDripper dripping(port, "127.0.0.1", uploadHead("dd", dripBody));
    ASSERT_TRUE(steady.connected() && dripping.connected());

    qsizetype sent = 0;
    bool dripEnded = false;
    for (int round = 0; round < kRounds && !dripEnded; ++round) {
        ASSERT_TRUE(steady.send(steadyBody.mid(sent, kPiece)));
        sent += kPiece;
        (void)dripping.send(dripBody.mid(round, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        dripEnded = dripping.endedByServer();
    }
    EXPECT_TRUE(dripEnded) << "the dripping body was not ended before the steady one was all sent";

    const RawReply r = steady.finish(steadyBody.mid(sent));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, QByteArray("GOT steady.qlb"));
    ASSERT_EQ(site_->uploadedFiles().size(), 1);
    EXPECT_EQ(readFile(site_->uploadedFiles().first()), data);
    EXPECT_EQ(rootFiles(), QStringList{QFileInfo(site_->uploadedFiles().first()).fileName()});
}

// More connections without a whole head than the server holds: the one idle
// longest makes way (a newer one that sent nothing, not an older one that
// keeps sending), and a request with the right code is still answered.
TEST_F(HttpServerTest, BeyondItsBoundOfUnfinishedHeadsTheServerEndsTheOneIdleLongest)
{
    HttpServerConfig c = config(qint64(8) << 30, 60000);
    c.firstBytesDeadlineMs = 60000;
    c.unfinishedHeads = 3;
    c.connectionsPerAddress = 1;   // a second client from an address is turned away once the first is in
    start(c);
    const quint16 port = server_->port();
    auto takenIn = [port](const QByteArray& from) {
        HeadDripper probe(port, from, QByteArray());
        return waitEnded(probe);
    };
    HeadDripper older(port, "127.0.0.2", "GET /?t=guess HTTP/1.1\r\n");
    ASSERT_TRUE(takenIn("127.0.0.2"));
    HeadDripper idle(port, "127.0.0.3", QByteArray());
    ASSERT_TRUE(takenIn("127.0.0.3"));
    HeadDripper newer(port, "127.0.0.4", "GET /?t=guess HTTP/1.1\r\n");
    ASSERT_TRUE(takenIn("127.0.0.4"));
    ASSERT_TRUE(older.drip());   // after the idle one came in: that one is now idle longest

    HeadDripper latest(port, "127.0.0.5", "GET /?t=guess HTTP/1.1\r\n");
    ASSERT_TRUE(latest.connected());
    EXPECT_TRUE(waitEnded(idle));
    EXPECT_FALSE(older.endedByServer());
    EXPECT_FALSE(newer.endedByServer());
    EXPECT_FALSE(latest.endedByServer());

    const RawReply r = rawExchange(port, "GET /page" + tokenQuery() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 1 << 20, 0);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, QByteArray("PAGE /page"));
}

// A site busy with an earlier upload: a new one is answered with the site's
// refusal as soon as its headers are in, with or without "Expect:
// 100-continue", and nothing of its body is read or stored.
TEST_F(HttpServerTest, AnUploadTheSiteRefusesForNowIsAnsweredAtItsHeaders)
{
    start();
    site_->refuseUploads = true;
    for (const QByteArray& expect : {QByteArray(), QByteArray("Expect: 100-continue\r\n")}) {
        SCOPED_TRACE(expect.constData());
        const QByteArray head = "POST /" + tokenQuery() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: multipart/form-data; boundary=b\r\n"
                                "Content-Length: 2147483648\r\n" + expect + "\r\n";
        const RefusalProbe probe = refuseBeforeBody(server_->port(), head, qint64(64) << 20);
        ASSERT_TRUE(probe.connected);
        EXPECT_EQ(probe.status, 409);
        EXPECT_TRUE(probe.closedByServer);
        EXPECT_LT(probe.bodySent, qint64(64) << 20);
    }
    EXPECT_TRUE(site_->uploadedFiles().isEmpty());
    EXPECT_EQ(rootFiles(), QStringList());
    // Not busy any more: uploads are taken again.
    site_->refuseUploads = false;
    const QByteArray body = multipartBody("bb", "a.qlb", "content");
    const RawReply taken = rawExchange(server_->port(), "POST /" + tokenQuery() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                       "Content-Type: multipart/form-data; boundary=bb\r\nContent-Length: "
                                       + QByteArray::number(body.size()) + "\r\n\r\n" + body, 1 << 20, 0);
    EXPECT_EQ(taken.status, 200);
    EXPECT_EQ(site_->uploadedFiles().size(), 1);
}

TEST_F(HttpServerTest, EachStartDrawsANewToken)
{
    start();
    const QString first = server_->accessToken();
    server_->stop();
    EXPECT_TRUE(server_->accessToken().isEmpty());
    start();
    EXPECT_NE(server_->accessToken(), first);
}

TEST_F(HttpServerTest, PathsReachNothingOutsideTheDocumentRoot)
{
    ASSERT_TRUE(writeFile(root_ + QStringLiteral("/inside.bin"), "INSIDE"));
    ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("secret.txt")), root_ + QStringLiteral("/link.txt")));
    ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/sub")));
    start();
    const QStringList paths = {
        QStringLiteral("/../secret.txt"),
        QStringLiteral("/%2e%2e/secret.txt"),
        QStringLiteral("/%2E%2E/secret.txt"),
        QStringLiteral("/..%2fsecret.txt"),
        QStringLiteral("/%2e%2e%2fsecret.txt"),
        QStringLiteral("/sub/../../secret.txt"),
        QStringLiteral("/sub/%2e%2e/%2e%2e/secret.txt"),
        QStringLiteral("/link.txt"),
        QStringLiteral("//") + dir_.filePath(QStringLiteral("secret.txt")),
        QStringLiteral("/sub"),
        QStringLiteral("/nothing-here"),
    };
    for (const QString& p : paths) {
        const CurlResult r = runCurl({QStringLiteral("--path-as-is"), url(p)});
        EXPECT_FALSE(r.body.contains("SECRET")) << p.toStdString();
        EXPECT_TRUE(r.body.startsWith("PAGE ") || r.status >= 400) << p.toStdString() << " " << r.status;
    }
    EXPECT_EQ(runCurl({url(QStringLiteral("/sub/../inside.bin")), QStringLiteral("--path-as-is")}).body,
              QByteArray("INSIDE"));
}

TEST_F(HttpServerTest, AFileDownloadsByteForByteUnderItsEncodedName)
{
    const QString name = QStringLiteral("Quilo Backup 2026-1-2 03-04-05 \u00e9.qlb");
    const QByteArray data = randomBytes(3 * 1024 * 1024 + 17);
    ASSERT_TRUE(writeFile(root_ + QLatin1Char('/') + name, data));
    start();
    const QString target = dir_.filePath(QStringLiteral("downloaded"));
    const CurlResult r = runCurl({QStringLiteral("-D"), dir_.filePath(QStringLiteral("head")),
                                  url(QString::fromLatin1(HttpServerDetail::encodePath(QLatin1Char('/') + name)))},
                                 target);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(readFile(target), data);
    const QByteArray head = readFile(dir_.filePath(QStringLiteral("head")));
    EXPECT_TRUE(head.contains("Content-Disposition: attachment")) << head.toStdString();
}

TEST_F(HttpServerTest, AnUploadAtALimitedRateArrivesWholeUnderANameOfOurOwn)
{
    start();
    const QByteArray data = randomBytes(300 * 1024);
    const QString source = dir_.filePath(QStringLiteral("source.qlb"));
    ASSERT_TRUE(writeFile(source, data));
    const CurlResult r = runCurl({QStringLiteral("--limit-rate"), QStringLiteral("200k"), QStringLiteral("-F"),
                                  QStringLiteral("file=@%1;filename=C:\\Users\\me\\My Backup.qlb").arg(source),
                                  QStringLiteral("-F"), QStringLiteral("button=Submit"), url(QStringLiteral("/"))});
    EXPECT_EQ(r.status, 200) << r.stderrText.toStdString();
    ASSERT_EQ(site_->uploadedFiles().size(), 1);
    EXPECT_EQ(site_->browserNames(), QStringList{QStringLiteral("My Backup.qlb")});
    const QString stored = site_->uploadedFiles().first();
    EXPECT_EQ(QFileInfo(stored).absolutePath(), QFileInfo(root_).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(stored).fileName().startsWith(QStringLiteral("upload-")));
    EXPECT_EQ(readFile(stored), data);
    EXPECT_EQ(r.body, QByteArray("GOT My Backup.qlb"));
}

TEST_F(HttpServerTest, APartHeaderSplitAcrossManySegmentsStillArrives)
{
    start();
    const QByteArray data = randomBytes(3000);
    const QByteArray body = multipartBody("----vqBoundary7MA4YWxk", "../../evil/name.qlb", data);
    const QByteArray request = "POST /" + tokenQuery() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: multipart/form-data; boundary=----vqBoundary7MA4YWxk\r\n"
        "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    // 7-byte pieces with pauses: every piece arrives on its own.
    const RawReply reply = rawExchange(server_->port(), request, 7, 1, -1);
    ASSERT_TRUE(reply.connected);
    EXPECT_EQ(reply.status, 200) << reply.headers.toStdString();
    ASSERT_EQ(site_->uploadedFiles().size(), 1);
    EXPECT_EQ(readFile(site_->uploadedFiles().first()), data);
    EXPECT_EQ(site_->browserNames(), QStringList{QStringLiteral("name.qlb")});
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("evil"))));
}

TEST_F(HttpServerTest, AnOversizeUploadIsRefusedAndLeavesNoFile)
{
    const qint64 cap = 100 * 1024;
    start(cap);
    struct Case {
        const char* what;
        qint64 size;
        QStringList extra;
    };
    const QList<Case> cases = {
        {"body far over the cap", 400 * 1024, {}},
        {"file just over the cap, body within the framing slack", cap + 10, {}},
        {"announced with Expect: 100-continue", 2 * 1024 * 1024, {QStringLiteral("-H"), QStringLiteral("Expect: 100-continue")}},
    };
    for (const Case& c : cases) {
        const QString source = dir_.filePath(QStringLiteral("big.qlb"));
        ASSERT_TRUE(writeFile(source, randomBytes(c.size)));
        QStringList args = c.extra;
        args << QStringLiteral("-F") << QStringLiteral("file=@") + source << url(QStringLiteral("/"));
        const CurlResult r = runCurl(args);
        EXPECT_EQ(r.status, 413) << c.what;
        ASSERT_EVENTUALLY(rootFiles().isEmpty());
    }
    EXPECT_TRUE(site_->uploadedFiles().isEmpty());
    // Exactly the cap is taken.
    const QString source = dir_.filePath(QStringLiteral("fits.qlb"));
    ASSERT_TRUE(writeFile(source, randomBytes(cap)));
    EXPECT_EQ(runCurl({QStringLiteral("-F"), QStringLiteral("file=@") + source, url(QStringLiteral("/"))}).status, 200);
    EXPECT_EQ(site_->uploadedFiles().size(), 1);
}

TEST_F(HttpServerTest, ACutOffUploadLeavesNoFile)
{
    start();
    const QByteArray body = multipartBody("b0undary", "x.qlb", randomBytes(200000));
    const QByteArray request = "POST /" + tokenQuery() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: multipart/form-data; boundary=b0undary\r\n"
        "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    rawExchange(server_->port(), request, 65536, 0, request.size() / 2);
    QTest::qWait(300);   // give the server time to see the close; nothing may appear meanwhile
    ASSERT_EVENTUALLY(rootFiles().isEmpty());
    EXPECT_TRUE(site_->uploadedFiles().isEmpty());
}

TEST_F(HttpServerTest, ASiteWithoutUploadsAnswersPostWith405AndAFormWithoutFileGetsThePage)
{
    start();
    const QString source = dir_.filePath(QStringLiteral("up.qlb"));
    ASSERT_TRUE(writeFile(source, "DATA"));
    site_->uploads = false;
    const CurlResult refused = runCurl({QStringLiteral("-F"), QStringLiteral("file=@") + source, url(QStringLiteral("/"))});
    EXPECT_EQ(refused.status, 405);
    EXPECT_TRUE(rootFiles().isEmpty());

    site_->uploads = true;
    const CurlResult empty = runCurl({QStringLiteral("-F"), QStringLiteral("file=;filename="), QStringLiteral("-F"),
                                      QStringLiteral("button=Submit"), url(QStringLiteral("/"))});
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body, QByteArray("PAGE /"));
    EXPECT_TRUE(site_->uploadedFiles().isEmpty());
    EXPECT_TRUE(rootFiles().isEmpty());
}

TEST_F(HttpServerTest, ATakenPortIsReportedAndAStoppedServerAnswersNothing)
{
    start();
    HttpServer second(site_);
    HttpServerConfig c;
    c.bindAddress = QStringLiteral("127.0.0.1");
    c.port = server_->port();
    c.documentRoot = root_;
    c.uploadFolder = root_;
    QString error;
    EXPECT_FALSE(second.start(c, &error));
    EXPECT_TRUE(error.contains(QString::number(c.port))) << error.toStdString();
    EXPECT_FALSE(second.isRunning());
    EXPECT_TRUE(second.accessToken().isEmpty());

    const QString address = url(QStringLiteral("/"));
    server_->stop();
    EXPECT_EQ(runCurl({address}).status, 0);
}

// A request under way when the server stops ends before the run's end lets
// the objects it uses go (the pages read the program's shared state).
TEST_F(HttpServerTest, TheRunsEndWaitsForARequestUnderWayAtStop)
{
    struct SlowSite : RecordingSite {
        HttpPage page(const QString& path) override
        {
            entered.release();
            open.acquire();
            HttpPage p = RecordingSite::page(path);
            left = true;
            return p;
        }
        QSemaphore entered, open;
        std::atomic<bool> left{false};
    };
    auto site = std::make_shared<SlowSite>();
    server_ = std::make_unique<HttpServer>(site);
    start();
    const QString address = url(QStringLiteral("/slow"));
    std::thread client([address] { (void)runCurl({address}); });
    ASSERT_TRUE(site->entered.tryAcquire(1, kEventuallyMs));
    server_->stop();
    EXPECT_FALSE(Background::stopAndWait(100));   // the page is still being made
    site->open.release();
    EXPECT_TRUE(Background::stopAndWait(kEventuallyMs));
    EXPECT_TRUE(site->left.load());
    Background::restart();
    client.join();
}

// The serving half is a module: the server loads it at its first start, and
// without it start() says why and nothing serves.
TEST_F(HttpServerTest, WithoutItsModuleTheServerDoesNotStartAndSaysWhy)
{
    ASSERT_NE(HttpServerModule::backend(), nullptr);
    HttpServerModule::replaceForTesting(nullptr);
    struct Restore {
        ~Restore() { HttpServerModule::restore(); }
    } restore;
    HttpServerConfig c;
    c.bindAddress = QStringLiteral("127.0.0.1");
    c.port = 0;
    c.documentRoot = root_;
    c.uploadFolder = root_;
    QString error;
    EXPECT_FALSE(server_->start(c, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("libvq_httpserver.so"))) << error.toStdString();
    EXPECT_FALSE(server_->isRunning());
    EXPECT_EQ(server_->port(), 0);
    EXPECT_TRUE(server_->accessToken().isEmpty());

    HttpServerModule::restore();
    start();
    EXPECT_TRUE(server_->isRunning());
    EXPECT_EQ(runCurl({url(QStringLiteral("/x"))}).body, QByteArray("PAGE /x"));
}

TEST(HttpServerDetailTest, TokenComparisonAndBrowserNames)
{
    using namespace HttpServerDetail;
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(constantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(constantTimeEquals("", "a"));
    EXPECT_EQ(baseOfBrowserName(QStringLiteral("C:\\dir\\b.qlb")), QStringLiteral("b.qlb"));
    EXPECT_EQ(baseOfBrowserName(QStringLiteral("/home/x/c.qlb")), QStringLiteral("c.qlb"));
    EXPECT_EQ(baseOfBrowserName(QStringLiteral("a/b\\c")), QStringLiteral("c"));
    EXPECT_EQ(baseOfBrowserName(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(encodePath(QStringLiteral("/a b/%.qlb")), QByteArray("/a%20b/%25.qlb"));
}

} // namespace
