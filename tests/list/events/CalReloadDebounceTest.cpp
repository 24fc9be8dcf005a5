#include "list/events/CalReloadDebounce.h"
#include "list/events/CalendarReloadFlags.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Another program's change notices, however often they come: when the list
// reloads. The notices are seconds on the run's clock; a clock set back
// shows as a notice earlier than the one before.
struct NoticeRow {
    const char* name;
    std::vector<double> notices;
    std::vector<double> reloads;
};

std::vector<double> every(double step, double from, double until)
{
    std::vector<double> out;
    for (double t = from; t < until; t += step)
        out.push_back(t);
    return out;
}

std::vector<double> joined(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const NoticeRow kNoticeRows[] = {
    {"OneChange", {100}, {104}},
    {"EverySecondForAMinute", every(1, 0, 60), {10, 20, 30, 40, 50, 60}},
    {"EveryThreeSecondsForAMinute", every(3, 0, 60), {10, 22, 34, 46, 58}},
    {"EveryFiveSecondsForAMinute", every(5, 0, 60), {4, 9, 14, 19, 24, 29, 34, 39, 44, 49, 54, 59}},
    {"ABurstThenQuiet", {0, 0.2, 0.5, 1, 1.5, 2.5}, {6.5}},
    {"ABurstLongerThanTheBoundThenQuiet", every(0.5, 0, 12), {10, 15.5}},
    // At 100, 101, 102 the clock is set back an hour; the notices go on every second.
    {"TheClockSetBackMidBurst", joined({100, 101, 102}, every(1, -3500, -3480)), {-3490, -3480}},
};

class ForeignNotices : public CalReloadDebounceTest, public ::testing::WithParamInterface<NoticeRow> {};

TEST_P(ForeignNotices, AChangeIsShownWithinTheBoundAndNoMoreOftenThanTheDelay)
{
    const NoticeRow& row = GetParam();
    DebounceRun run;
    for (double t : row.notices)
        run.noticeAt(t);
    run.runUntil(row.notices.back() + 3600);
    EXPECT_EQ(run.reloads, row.reloads);

    // The rule whatever the timings: every notice is followed by a reload
    // within the bound (those before the clock went back by the first one
    // after), and reloads come at least the delay apart.
    size_t from = 0;
    for (size_t i = 1; i < row.notices.size(); ++i)
        if (row.notices[i] < row.notices[i - 1])
            from = i;
    for (size_t i = from; i < row.notices.size(); ++i) {
        const double t = row.notices[i];
        const bool shown = std::any_of(run.reloads.begin(), run.reloads.end(), [&](double r) {
            return r >= t && r <= t + CalReloadDebounce::kMaxWait;
        });
        EXPECT_TRUE(shown) << "the notice at " << t << " waits longer than the bound";
    }
    for (size_t i = 1; i < run.reloads.size(); ++i)
        EXPECT_GE(run.reloads[i] - run.reloads[i - 1], CalReloadDebounce::kDelay) << "reloads " << i - 1 << " and " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, ForeignNotices, ::testing::ValuesIn(kNoticeRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalReloadDebounceTest, AnyReloadClearsTheSkipOneFlag)
{
    CalReloadDebounce m;
    CalendarReloadFlags::setSkipOne(true);
    m.reloaded();
    EXPECT_FALSE(CalendarReloadFlags::skipOne());
}

} // namespace
