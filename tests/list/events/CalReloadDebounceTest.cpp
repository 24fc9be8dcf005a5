#include "list/events/CalReloadDebounce.h"
#include "list/events/CalendarReloadFlags.h"

#include <gtest/gtest.h>

namespace {

// Drives the machine on a clock of its own: notices at given seconds, the
// timer firing when its time comes; counts the reloads.
class DebounceRun {
public:
    void noticeAt(double t)
    {
        runUntil(t);
        apply(m.noticeChanged(t));
    }
    void runUntil(double t)
    {
        while (m.fireAt() && *m.fireAt() <= t) {
            const double at = *m.fireAt();
            if (m.timerFired(at).reloadNow)
                reloads.push_back(at);
        }
    }
    void apply(const CalReloadDebounce::Step& s)
    {
        if (s.reloadNow)
            reloads.push_back(-1);   // at once
    }
    CalReloadDebounce m;
    std::vector<double> reloads;
};

class CalReloadDebounceTest : public ::testing::Test {
protected:
    void SetUp() override { CalendarReloadFlags::clear(); }
    void TearDown() override { CalendarReloadFlags::clear(); }
};

TEST_F(CalReloadDebounceTest, ABurstOfForeignNoticesReloadsOnceAfterTheLast)
{
    DebounceRun run;
    run.noticeAt(100);
    run.noticeAt(101);
    run.noticeAt(102);
    run.runUntil(200);
    ASSERT_EQ(run.reloads.size(), 1u);
    EXPECT_EQ(run.reloads[0], 106.0);
}

TEST_F(CalReloadDebounceTest, OwnSaveReloadsAtOnceAndAForeignChangeLaterStillReloads)
{
    DebounceRun run;
    CalendarReloadFlags::setBoth();   // the list saves an event
    run.noticeAt(100);
    ASSERT_EQ(run.reloads.size(), 1u);
    EXPECT_EQ(run.reloads[0], -1.0);
    EXPECT_FALSE(CalendarReloadFlags::reloadAtOnce());
    EXPECT_FALSE(CalendarReloadFlags::skipOne());   // the immediate reload showed our change

    run.noticeAt(110);   // another program, ten seconds later
    run.runUntil(200);
    ASSERT_EQ(run.reloads.size(), 2u);
    EXPECT_EQ(run.reloads[1], 114.0);
}

TEST_F(CalReloadDebounceTest, ASaveWithoutReloadAtOnceSwallowsOneTimedReload)
{
    DebounceRun run;
    CalendarReloadFlags::setSkipOne(true);   // a reminder saved without an immediate reload
    run.noticeAt(100);
    run.runUntil(104.5);
    EXPECT_TRUE(run.reloads.empty());
    EXPECT_FALSE(CalendarReloadFlags::skipOne());
    EXPECT_FALSE(run.m.isPending());

    run.noticeAt(120);
    run.runUntil(200);
    ASSERT_EQ(run.reloads.size(), 1u);
    EXPECT_EQ(run.reloads[0], 124.0);
}

TEST_F(CalReloadDebounceTest, ReloadAtOnceWhileATimerIsPendingDropsIt)
{
    DebounceRun run;
    run.noticeAt(100);
    EXPECT_TRUE(run.m.isPending());
    CalendarReloadFlags::setBoth();
    run.noticeAt(101);
    EXPECT_FALSE(run.m.isPending());
    run.runUntil(200);
    EXPECT_EQ(run.reloads, std::vector<double>{-1.0});
}

TEST_F(CalReloadDebounceTest, AnyReloadClearsTheSkipOneFlag)
{
    CalReloadDebounce m;
    CalendarReloadFlags::setSkipOne(true);
    m.reloaded();
    EXPECT_FALSE(CalendarReloadFlags::skipOne());
}

} // namespace
