// The rate-limit wait: whole seconds in steps on the program's clock, a stop
// asked before each step, and the same call once the wait is over.

#include "ClientFixture.h"

#include "evernote/client/RateLimitWait.h"

#include "platform/core/Clock.h"

namespace {

// Runs on a fixed clock that the wait itself moves forward, which lets the tests read the time
// waited from Clock::now().
class RateLimitWait : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        Clock::setFixed(start);
    }
    // The clock is shared by the whole program, so a fixed time left behind would reach into later
    // tests.
    void TearDown() override { Clock::reset(); }
    const double start = 1700000000.0;
};

TEST_F(RateLimitWait, ThreeSecondsAreThreeStepsAndThenTheSameCall)
{
    NoteServiceClient c = client();
    service.injectFault("getFilteredSyncChunk", 1, {FakeNoteService::Fault::RateLimit, 0, "", 3, 0});
    int asked = 0;
    auto abortTest = [&asked] { ++asked; return false; };
    const auto chunk = callWaitingOutRateLimit(QStringLiteral("syncChunk"), abortTest,
                                               [&] { return c.getFilteredSyncChunk(0, 256, syncChunkFilter(true)); });
    ASSERT_TRUE(chunk.ok()) << chunk.error.describe().toStdString();
    // Asked once before each one-second step, and not again before the repeated call.
    EXPECT_EQ(asked, 3);
    EXPECT_DOUBLE_EQ(Clock::now(), start + 3);
    // Compares the complete list of calls, so this test must not make any other call first.
    EXPECT_EQ(service.calls(), (std::vector<std::string>{"getFilteredSyncChunk", "getFilteredSyncChunk"}));
}

TEST_F(RateLimitWait, AStopDuringTheWaitEndsItWithinOneStepWithoutCallingAgain)
{
    NoteServiceClient c = client();
    service.injectFault("getSyncState", 1, {FakeNoteService::Fault::RateLimit, 0, "", 30, 0});
    // The user stops the sync a second and a half into the wait.
    auto abortTest = [this] { return Clock::now() >= start + 1.5; };
    const auto state = callWaitingOutRateLimit(QStringLiteral("getSyncInfoFromServer"), abortTest,
                                               [&] { return c.getSyncState(); });
    EXPECT_TRUE(state.error.isRateLimit());
    // Asked at 0 and 1 second the stop is not yet due; at 2 it is, past 1.5, so the third step is
    // never taken.
    EXPECT_DOUBLE_EQ(Clock::now(), start + 2);
    EXPECT_EQ(service.callCount("getSyncState"), 1);
}

// Zero and negative waits succeed without asking, even though the stop would say yes. Only the
// wait of 5 asks, once, and fails before the clock moves.
TEST(RateLimitWaitSteps, NothingToWaitAnswersAtOnce)
{
    Clock::setFixed(100.0);
    int asked = 0;
    EXPECT_TRUE(delayRateLimited(0, QStringLiteral("getTag"), [&asked] { ++asked; return true; }));
    EXPECT_TRUE(delayRateLimited(-5, QStringLiteral("getTag"), [&asked] { ++asked; return true; }));
    EXPECT_FALSE(delayRateLimited(5, QStringLiteral("getTag"), [&asked] { ++asked; return true; }));
    EXPECT_EQ(asked, 1);
    EXPECT_DOUBLE_EQ(Clock::now(), 100.0);
    Clock::reset();
}

} // namespace
