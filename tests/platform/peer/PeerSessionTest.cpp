// Two peers in one process over loopback: the introduction, the other side's
// question, messages both ways with their boundaries kept, refusals, hostile
// dialers and the picker's rules.

#include "platform/net/NetBackend.h"
#include "platform/peer/PeerHost.h"
#include "platform/peer/PeerPicker.h"
#include "platform/peer/PeerSession.h"

#include "Eventually.h"

#include <QPointer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

const QString kSession = QStringLiteral("VelvetQuilo Transport");

struct Asked {
    QString name;
    QString address;
    std::function<void(bool)> answer;
};

class PeerSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<PeerHost>(kSession);
        host->setAsker([this](const QString& name, const QString& address, std::function<void(bool)> answer) {
            asked.push_back({name, address, std::move(answer)});
        });
        ASSERT_TRUE(host->listen(QStringLiteral("127.0.0.1")));
        QObject::connect(host.get(), &PeerHost::incoming, [this](PeerSession* s) {
            s->setParent(nullptr);
            answering.reset(s);
        });
    }

    PeerSession* dial(const QString& session = kSession)
    {
        return PeerSession::dial(QStringLiteral("127.0.0.1"), host->port(), session, QStringLiteral("Desk one"));
    }

    std::unique_ptr<PeerHost> host;
    std::vector<Asked> asked;
    std::unique_ptr<PeerSession> answering;
};

TEST_F(PeerSessionTest, AnAcceptedPeerIsConnectedAndMessagesKeepTheirBoundaries)
{
    std::unique_ptr<PeerSession> dialer(dial());
    bool dialerConnected = false;
    QObject::connect(dialer.get(), &PeerSession::connected, [&] { dialerConnected = true; });
    ASSERT_EVENTUALLY(asked.size() == 1);
    EXPECT_EQ(asked[0].name, "Desk one");
    EXPECT_EQ(asked[0].address, "127.0.0.1");   // where it dials from, whatever name it gives
    EXPECT_FALSE(dialerConnected);
    EXPECT_FALSE(dialer->send("too early"));
    asked[0].answer(true);
    ASSERT_EVENTUALLY(dialerConnected && answering);
    EXPECT_TRUE(answering->isConnected());

    QList<QByteArray> atHost, atDialer;
    QObject::connect(answering.get(), &PeerSession::received, [&](const QByteArray& m) { atHost << m; });
    QObject::connect(dialer.get(), &PeerSession::received, [&](const QByteArray& m) { atDialer << m; });
    const QList<QByteArray> sent = {QByteArray(288, 'h'), QByteArray(1024, 'b'), QByteArray(1, 'z')};
    for (const QByteArray& m : sent)
        ASSERT_TRUE(dialer->send(m));
    ASSERT_TRUE(answering->send(QByteArray(8, '\0')));
    ASSERT_EVENTUALLY(atHost.size() == 3 && atDialer.size() == 1);
    EXPECT_EQ(atHost, sent);
    EXPECT_EQ(atDialer[0].size(), 8);
    EXPECT_FALSE(dialer->send(QByteArray(PeerFraming::kMaxFrameBytes + 1, 'x')));

    bool hostEnded = false;
    QObject::connect(answering.get(), &PeerSession::ended, [&] { hostEnded = true; });
    dialer->end();
    ASSERT_EVENTUALLY(hostEnded);
    EXPECT_FALSE(answering->isConnected());
}

TEST_F(PeerSessionTest, ARefusedPeerEndsUnconnectedOnBothSides)
{
    std::unique_ptr<PeerSession> dialer(dial());
    bool ended = false, connected = false;
    QObject::connect(dialer.get(), &PeerSession::ended, [&] { ended = true; });
    QObject::connect(dialer.get(), &PeerSession::connected, [&] { connected = true; });
    ASSERT_EVENTUALLY(asked.size() == 1);
    asked[0].answer(false);
    ASSERT_EVENTUALLY(ended);
    EXPECT_FALSE(connected);
    EXPECT_FALSE(answering);
    // The host asks the next one again.
    std::unique_ptr<PeerSession> again(dial());
    ASSERT_EVENTUALLY(asked.size() == 2);
}

TEST_F(PeerSessionTest, AWrongSessionIdIsNeverAskedAbout)
{
    std::unique_ptr<PeerSession> dialer(dial(QStringLiteral("Some other game")));
    bool ended = false;
    QObject::connect(dialer.get(), &PeerSession::ended, [&] { ended = true; });
    ASSERT_EVENTUALLY(ended);
    EXPECT_TRUE(asked.empty());
}

TEST_F(PeerSessionTest, ARawDialerThatSendsAnOversizedFrameIsDropped)
{
    QTcpSocket raw;
    raw.connectToHost(QStringLiteral("127.0.0.1"), host->port());
    ASSERT_TRUE(raw.waitForConnected(5000));
    const quint32 n = 0x7fffffff;
    raw.write(reinterpret_cast<const char*>(&n), 4);
    raw.write(QByteArray(100, 'x'));
    ASSERT_EVENTUALLY(raw.state() == QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(asked.empty());
}

TEST_F(PeerSessionTest, ABusyHostRefusesWithoutAsking)
{
    host->setBusy(true);
    std::unique_ptr<PeerSession> dialer(dial());
    bool ended = false;
    QObject::connect(dialer.get(), &PeerSession::ended, [&] { ended = true; });
    ASSERT_EVENTUALLY(ended);
    EXPECT_TRUE(asked.empty());
}

TEST_F(PeerSessionTest, ThePickerListsPeersByNameDialsAndFallsBackOnRefusal)
{
    PeerPicker picker(kSession, QStringLiteral("Desk one"));
    picker.setPeers({{"Zeta", "127.0.0.1", host->port()}, {"", "127.0.0.1", 1}, {"alpha", "127.0.0.1", host->port()}});
    ASSERT_EQ(picker.peers().size(), 2);
    EXPECT_EQ(picker.peers()[0].name, "alpha");
    EXPECT_EQ(picker.peers()[1].name, "Zeta");

    QString refusedBy;
    QObject::connect(&picker, &PeerPicker::refused, [&](const QString& n) { refusedBy = n; });
    ASSERT_TRUE(picker.choose(1));
    EXPECT_EQ(picker.state(), PeerPicker::State::Waiting);
    EXPECT_EQ(picker.waitingFor(), "Zeta");
    EXPECT_FALSE(picker.choose(0));
    ASSERT_EVENTUALLY(asked.size() == 1);
    EXPECT_EQ(asked[0].name, "Desk one");
    asked[0].answer(false);
    ASSERT_EVENTUALLY(refusedBy == "Zeta");
    EXPECT_EQ(picker.state(), PeerPicker::State::Choosing);

    PeerSession* got = nullptr;
    QObject::connect(&picker, &PeerPicker::connected, [&](PeerSession* s) { got = s; });
    ASSERT_TRUE(picker.choose(0));
    ASSERT_EVENTUALLY(asked.size() == 2);
    asked[1].answer(true);
    ASSERT_EVENTUALLY(got != nullptr);
    EXPECT_TRUE(got->isConnected());
    EXPECT_EQ(got->peerName(), "alpha");
    EXPECT_EQ(picker.state(), PeerPicker::State::Done);
    delete got;
}

TEST_F(PeerSessionTest, CancellingThePickerEndsTheDialUnderWay)
{
    PeerPicker picker(kSession, QStringLiteral("Desk one"));
    picker.setPeers({{"Other", "127.0.0.1", host->port()}});
    bool cancelled = false;
    QObject::connect(&picker, &PeerPicker::cancelled, [&] { cancelled = true; });
    ASSERT_TRUE(picker.choose(0));
    ASSERT_EVENTUALLY(asked.size() == 1);
    picker.cancel();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(picker.state(), PeerPicker::State::Done);
    // Accepting late leaves nothing connected.
    asked[0].answer(true);
    ASSERT_EVENTUALLY(!answering || !answering->isConnected());
}

// Without the networking module nothing listens and a dial ends at once:
// the transfer screen reports it instead of waiting.
TEST(PeerWithoutNetwork, NothingListensAndADialEnds)
{
    NetModule::replaceForTesting(nullptr);
    PeerHost host(kSession);
    host.setAsker([](const QString&, const QString&, std::function<void(bool)>) {});
    EXPECT_FALSE(host.listen(QStringLiteral("127.0.0.1")));
    std::unique_ptr<PeerSession> dialer(
        PeerSession::dial(QStringLiteral("127.0.0.1"), 9, kSession, QStringLiteral("Desk one")));
    bool ended = false;
    QObject::connect(dialer.get(), &PeerSession::ended, [&] { ended = true; });
    ASSERT_EVENTUALLY(ended);
    EXPECT_EQ(dialer->state(), PeerSession::State::Ended);
    NetModule::restore();
}

} // namespace
