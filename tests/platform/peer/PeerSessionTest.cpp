// Two peers in one process over loopback: the introduction, the other side's
// question, messages both ways with their boundaries kept, refusals, hostile
// dialers and the picker's rules.

#include "platform/net/NetBackend.h"
#include "platform/peer/PeerFraming.h"
#include "platform/peer/PeerHost.h"
#include "platform/peer/PeerPicker.h"
#include "platform/peer/PeerSession.h"

#include "Eventually.h"

#include <QPointer>
#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Both ends have to present the same session id; the tests dial with this one unless they want to
// be turned away.
const QString kSession = QStringLiteral("VelvetQuilo Transport");

// One question the host put to its user, kept so that the test can play the user and answer later,
// or too late.
struct Asked {
    QString name;
    QString address;
    QPointer<QObject> asking;   // gone once the peer left
    std::function<void(bool)> answer;
};

// Runs a listening host whose questions pile up in asked and whose accepted session lands in
// answering. Nothing is accepted until a test calls an answer, which lets it look at the waiting
// state for as long as it needs.
class PeerSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<PeerHost>(kSession);
        // Only records the question. Since answer is not called here, the caller is left waiting.
        host->setAsker([this](const QString& name, const QString& address, QObject* asking,
                              std::function<void(bool)> answer) {
            asked.push_back({name, address, asking, std::move(answer)});
        });
        ASSERT_TRUE(host->listen(QStringLiteral("127.0.0.1")));
        QObject::connect(host.get(), &PeerHost::incoming, [this](PeerSession* s) {
            // Taken from its QObject parent so that the unique_ptr is the sole owner; with a
            // parent as well, the session could be deleted twice.
            s->setParent(nullptr);
            answering.reset(s);
        });
    }

    // The session comes back as a bare pointer that the calling test owns and wraps in a
    // unique_ptr. The port is read from the host, as listen() was given none.
    PeerSession* dial(const QString& session = kSession)
    {
        return PeerSession::dial(QStringLiteral("127.0.0.1"), host->port(), session, QStringLiteral("Desk one"));
    }

    // Members are destroyed from the last to the first: the accepted session, then the stored
    // answers, then the host they came from.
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
    // The host has the introduction by now, but the dialer must not count as connected before the
    // user has said yes.
    EXPECT_FALSE(dialerConnected);
    EXPECT_FALSE(dialer->send("too early"));
    asked[0].answer(true);
    // The two ends learn of the acceptance separately, so both are waited for.
    ASSERT_EVENTUALLY(dialerConnected && answering);
    EXPECT_TRUE(answering->isConnected());

    // Nothing has been sent yet, so handlers attached only now miss no message.
    QList<QByteArray> atHost, atDialer;
    QObject::connect(answering.get(), &PeerSession::received, [&](const QByteArray& m) { atHost << m; });
    QObject::connect(dialer.get(), &PeerSession::received, [&](const QByteArray& m) { atDialer << m; });
    // Three sizes sent back to back, which TCP may merge or cut; comparing the whole list shows
    // that each arrives as one message and in order.
    const QList<QByteArray> sent = {QByteArray(288, 'h'), QByteArray(1024, 'b'), QByteArray(1, 'z')};
    for (const QByteArray& m : sent)
        ASSERT_TRUE(dialer->send(m));
    ASSERT_TRUE(answering->send(QByteArray(8, '\0')));
    ASSERT_EVENTUALLY(atHost.size() == 3 && atDialer.size() == 1);
    EXPECT_EQ(atHost, sent);
    EXPECT_EQ(atDialer[0].size(), 8);
    // One byte over the frame limit is refused at the sender, before the other side would have to
    // drop the connection.
    EXPECT_FALSE(dialer->send(QByteArray(PeerFraming::kMaxFrameBytes + 1, 'x')));

    bool hostEnded = false;
    QObject::connect(answering.get(), &PeerSession::ended, [&] { hostEnded = true; });
    dialer->end();
    // Ending one side is enough: the other hears of it through its own ended signal.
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
    // A refused caller never reaches the incoming signal, so no session was handed over.
    EXPECT_FALSE(answering);
    // The host asks the next one again.
    std::unique_ptr<PeerSession> again(dial());
    // The count goes to 2 because asked is never cleared; a refusal leaves the host ready for the
    // next caller.
    ASSERT_EVENTUALLY(asked.size() == 2);
}

TEST_F(PeerSessionTest, AWrongSessionIdIsNeverAskedAbout)
{
    std::unique_ptr<PeerSession> dialer(dial(QStringLiteral("Some other game")));
    bool ended = false;
    QObject::connect(dialer.get(), &PeerSession::ended, [&] { ended = true; });
    // The dialer is simply ended; the empty list below shows that the user was not bothered with a
    // question.
    ASSERT_EVENTUALLY(ended);
    EXPECT_TRUE(asked.empty());
}

TEST_F(PeerSessionTest, ARawDialerThatSendsAnOversizedFrameIsDropped)
{
    QTcpSocket raw;
    raw.connectToHost(QStringLiteral("127.0.0.1"), host->port());
    ASSERT_TRUE(raw.waitForConnected(5000));
    // Announces 2147483647 bytes and sends 100. The host has to hang up on the length alone, or it
    // would wait for the rest and the socket would stay connected.
    const quint32 n = 0x7fffffff;
    raw.write(reinterpret_cast<const char*>(&n), 4);
    raw.write(QByteArray(100, 'x'));
    ASSERT_EVENTUALLY(raw.state() == QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(asked.empty());
}

TEST_F(PeerSessionTest, ABusyHostRefusesWithoutAsking)
{
    // Same dial as in the accepted case, so the busy flag is the only reason for the refusal.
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
    // The entry without a name is left out and the rest is sorted without regard to case: by plain
    // character codes "Zeta" would come before "alpha".
    picker.setPeers({{"Zeta", "127.0.0.1", host->port()}, {"", "127.0.0.1", 1}, {"alpha", "127.0.0.1", host->port()}});
    ASSERT_EQ(picker.peers().size(), 2);
    EXPECT_EQ(picker.peers()[0].name, "alpha");
    EXPECT_EQ(picker.peers()[1].name, "Zeta");

    QString refusedBy;
    QObject::connect(&picker, &PeerPicker::refused, [&](const QString& n) { refusedBy = n; });
    // The index counts in the sorted list, so 1 is "Zeta" although it was given first.
    ASSERT_TRUE(picker.choose(1));
    EXPECT_EQ(picker.state(), PeerPicker::State::Waiting);
    EXPECT_EQ(picker.waitingFor(), "Zeta");
    // While one dial waits for its answer, a second choice is turned down and the state stays as
    // it was.
    EXPECT_FALSE(picker.choose(0));
    ASSERT_EVENTUALLY(asked.size() == 1);
    // The host is asked about the picker's own name, not the name of the row that was chosen.
    EXPECT_EQ(asked[0].name, "Desk one");
    asked[0].answer(false);
    ASSERT_EVENTUALLY(refusedBy == "Zeta");
    // A refusal leads back to the list, so the same picker can be used for the next try.
    EXPECT_EQ(picker.state(), PeerPicker::State::Choosing);

    PeerSession* got = nullptr;
    QObject::connect(&picker, &PeerPicker::connected, [&](PeerSession* s) { got = s; });
    // Both rows lead to the same host; what differs is the name the picker shows and the second
    // entry in asked.
    ASSERT_TRUE(picker.choose(0));
    ASSERT_EVENTUALLY(asked.size() == 2);
    asked[1].answer(true);
    ASSERT_EVENTUALLY(got != nullptr);
    EXPECT_TRUE(got->isConnected());
    // The session carries the name from the chosen row, as the host in this test was never given
    // one.
    EXPECT_EQ(got->peerName(), "alpha");
    EXPECT_EQ(picker.state(), PeerPicker::State::Done);
    // The connected signal hands the session over, and the receiver has to delete it.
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
    // Checked without a wait: cancel() emits its signal before it returns.
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(picker.state(), PeerPicker::State::Done);
    // Accepting late leaves nothing connected.
    asked[0].answer(true);
    // Either outcome will do: no session at all, or one that has already ended, since the answer
    // may reach the host before it notices the hang-up.
    ASSERT_EVENTUALLY(!answering || !answering->isConnected());
}

// The question about a caller lasts while the caller waits: once it left
// (it gave up, its connection dropped, it dialed again) its subject is gone,
// and the screen's question goes with it. One question per caller: a retry
// takes the earlier one's place; another caller meanwhile is refused unasked.
enum class Leaving { GivesUp, ConnectionDrops, DialsAgain, AnotherCallerDials, StaysWaiting };

// One way of leaving per row; the name becomes the suffix of the test.
struct LeavingCase {
    const char* name;
    Leaving leaving;
};

// Adds the parameter through WithParamInterface because PeerSessionTest already derives from Test;
// TestWithParam would bring in a second Test base.
class AskedCaller : public PeerSessionTest, public ::testing::WithParamInterface<LeavingCase> {
protected:
    // A raw caller from a loopback address of its own (another computer on
    // the network as far as the host can tell), introducing itself.
    std::unique_ptr<QTcpSocket> rawCaller(const QString& from, const QString& name)
    {
        auto raw = std::make_unique<QTcpSocket>();
        // Binding before connecting fixes the source address, which is what the host sees as the
        // caller's address. Null is returned if the address cannot be used.
        if (!raw->bind(QHostAddress(from)))
            return nullptr;
        raw->connectToHost(QStringLiteral("127.0.0.1"), host->port());
        if (!raw->waitForConnected(5000))
            return nullptr;
        // The introduction written by hand: a greeting line, the session id and the name, parted
        // by line breaks and sent as one frame. The socket then stays open and silent, like a
        // caller waiting for an answer.
        raw->write(PeerFraming::frame(QByteArrayLiteral("VQPEER1 HELLO\n") + kSession.toUtf8() + '\n' + name.toUtf8()));
        raw->flush();
        return raw;
    }
    // The questions whose caller still waits.
    int live() const
    {
        int n = 0;
        // Entries stay in asked for good; a QPointer turns null once its object is destroyed, so a
        // null one marks a question whose caller has left.
        for (const Asked& a : asked)
            n += a.asking ? 1 : 0;
        return n;
    }
};

TEST_P(AskedCaller, TheQuestionLastsWhileTheCallerWaitsOnePerCaller)
{
    std::unique_ptr<QTcpSocket> first = rawCaller(QStringLiteral("127.0.0.1"), QStringLiteral("Desk one"));
    ASSERT_TRUE(first);
    // Each case starts from one open question, with its caller known to be waiting.
    ASSERT_EVENTUALLY(asked.size() == 1 && asked[0].asking);
    EXPECT_EQ(asked[0].address, "127.0.0.1");

    std::unique_ptr<QTcpSocket> second;
    // This switch makes the caller leave, or not; the one after it checks what became of the
    // question.
    switch (GetParam().leaving) {
    case Leaving::GivesUp:
        // An orderly close, while the abort() in the next case drops the connection at once; the
        // host has to notice both.
        first->disconnectFromHost();
        break;
    case Leaving::ConnectionDrops:
        first->abort();
        break;
    case Leaving::DialsAgain:
        // The first connection still open: the caller thinks it gave up.
        second = rawCaller(QStringLiteral("127.0.0.1"), QStringLiteral("Desk one"));
        ASSERT_TRUE(second);
        ASSERT_EVENTUALLY(asked.size() == 2);
        break;
    case Leaving::AnotherCallerDials:
        // The different source address makes this another caller; the name alone would not, as any
        // caller can pick its own.
        second = rawCaller(QStringLiteral("127.0.0.2"), QStringLiteral("Desk two"));
        ASSERT_TRUE(second);
        ASSERT_EVENTUALLY(second->state() == QAbstractSocket::UnconnectedState);
        break;
    case Leaving::StaysWaiting:
        break;
    }
    switch (GetParam().leaving) {
    case Leaving::GivesUp:
    case Leaving::ConnectionDrops:
        // The asking object has to vanish without the user doing anything, which is the cue to
        // take the question off the screen.
        ASSERT_EVENTUALLY(!asked[0].asking);
        EXPECT_EQ(asked.size(), 1u);
        // Accepting the withdrawn question does nothing.
        asked[0].answer(true);
        EXPECT_FALSE(answering);
        break;
    case Leaving::DialsAgain:
        ASSERT_EVENTUALLY(!asked[0].asking);
        // The test never closes the first socket, so it is the host that drops the earlier
        // connection when the retry takes over.
        ASSERT_EVENTUALLY(first->state() == QAbstractSocket::UnconnectedState);
        // Two questions were put, but only the newer one still has a caller.
        EXPECT_EQ(live(), 1);
        EXPECT_TRUE(asked[1].asking);
        // The latest question is the one that connects.
        asked[0].answer(true);
        EXPECT_FALSE(answering);
        asked[1].answer(true);
        ASSERT_EVENTUALLY(answering && answering->isConnected());
        break;
    case Leaving::AnotherCallerDials:
    case Leaving::StaysWaiting:
        // Both cases end alike: a second caller was refused without a question, and the first
        // one's question is untouched and can still be accepted.
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].asking);
        asked[0].answer(true);
        ASSERT_EVENTUALLY(answering && answering->isConnected());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(EachWayOfLeaving, AskedCaller,
                         ::testing::Values(LeavingCase{"GivesUp", Leaving::GivesUp},
                                           LeavingCase{"ConnectionDrops", Leaving::ConnectionDrops},
                                           LeavingCase{"DialsAgain", Leaving::DialsAgain},
                                           LeavingCase{"AnotherCallerDials", Leaving::AnotherCallerDials},
                                           LeavingCase{"StaysWaiting", Leaving::StaysWaiting}),
                         [](const ::testing::TestParamInfo<LeavingCase>& info) { return std::string(info.param.name); });

// Without the networking module nothing listens and a dial ends at once:
// the transfer screen reports it instead of waiting.
TEST(PeerWithoutNetwork, NothingListensAndADialEnds)
{
    // Takes the networking away before the host and the session are made, so both meet its absence
    // from the start.
    NetModule::replaceForTesting(nullptr);
    PeerHost host(kSession);
    host.setAsker([](const QString&, const QString&, QObject*, std::function<void(bool)>) {});
    EXPECT_FALSE(host.listen(QStringLiteral("127.0.0.1")));
    std::unique_ptr<PeerSession> dialer(
        PeerSession::dial(QStringLiteral("127.0.0.1"), 9, kSession, QStringLiteral("Desk one")));
    bool ended = false;
    // Attached after dial() has returned, so the test passes only if the end is reported later,
    // from the event loop, and not inside dial() where nobody could hear it yet.
    QObject::connect(dialer.get(), &PeerSession::ended, [&] { ended = true; });
    ASSERT_EVENTUALLY(ended);
    EXPECT_EQ(dialer->state(), PeerSession::State::Ended);
    // The replacement outlasts this test's objects, so it is undone for the tests that run
    // afterwards.
    NetModule::restore();
}

} // namespace
