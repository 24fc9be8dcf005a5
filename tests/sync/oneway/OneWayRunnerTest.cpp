// The shared runner of the one-way imports and exports: every ending stops
// the timer, lets the machine sleep and hands back one result; the progress
// reaches the main thread; a stop keeps what was done; each start clears the
// job's failure code.

#include "sync/oneway/OneWayOverlay.h"
#include "sync/oneway/OneWayRunner.h"

#include "platform/core/SleepInhibit.h"
#include "platform/core/Strings.h"

#include "Eventually.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// Puts counting hooks in place of the real sleep control. The hooks hold this object's address, so
// it has to outlive the runner. The tests therefore declare it first, and the destructor installs
// empty hooks before the counters go.
struct SleepCounter {
    int disabled = 0;
    int enabled = 0;
    SleepCounter()
    {
        SleepInhibit::install([this] { ++disabled; }, [this] { ++enabled; });
    }
    ~SleepCounter() { SleepInhibit::install({}, {}); }
    // True while sleep has been disabled once more than it was enabled: 1 > 0 during a job, 1 > 1
    // fails after it.
    bool awake() const { return disabled > enabled; }
};

// A gate the job waits at until the test opens it (or a stop is asked).
struct Gate {
    std::atomic<bool> open{false};
    void waitAt(const OneWayProgress& p) const
    {
        // Spins on both flags, so a stop releases the job even if the gate stays shut. Two tests
        // below never open their gate and would not end without the second condition.
        while (!open.load() && !p.stopRequested())
            std::this_thread::yield();
    }
};

// Collects what the runner reports. The vectors have no lock and the tests read them while a job
// may still run, so both callbacks must arrive on the test's own thread. The callbacks keep a
// pointer to this recorder, which must outlive their use.
struct Recorder {
    std::vector<double> progress;
    std::vector<OneWayResult> endings;
    OneWayRunner::ProgressFn progressFn()
    {
        return [this](double f) { progress.push_back(f); };
    }
    OneWayRunner::EndFn endFn()
    {
        return [this](const OneWayResult& r) { endings.push_back(r); };
    }
};

struct EndingCase {
    const char* name;
    OneWayEnding ending;
};

class EveryEnding : public ::testing::TestWithParam<EndingCase> {};

// Runs one short job per ending value. Whatever the job reports, the runner must clean up in the
// same way, and the overlay must reach a closing layout with neither indicator nor bar.
TEST_P(EveryEnding, StopsTimerLetsSleepAndShowsAClosingState)
{
    SleepCounter sleep;
    Recorder rec;
    OneWayRunner runner;
    const OneWayEnding ending = GetParam().ending;
    ASSERT_TRUE(runner.start(
        [ending](OneWayProgress& p) {
            // One item of two begun makes the last progress 1 / 2 = 0.5, whether or not the timer
            // fired in between.
            p.addTotal(2);
            p.beginItem();
            OneWayResult r;
            r.ending = ending;
            return r;
        },
        rec.progressFn(), rec.endFn()));
    // The job has no gate and may already have returned on its thread. The runner still has to
    // count as running here, because the ending is handed over only during the wait below.
    EXPECT_TRUE(runner.running());
    EXPECT_TRUE(runner.timerActive());
    EXPECT_TRUE(sleep.awake());
    ASSERT_FALSE(rec.progress.empty());
    EXPECT_EQ(rec.progress.front(), 0.0);   // reported at once

    ASSERT_EVENTUALLY_EQ(rec.endings.size(), size_t(1));
    EXPECT_EQ(rec.endings.front().ending, ending);
    EXPECT_FALSE(runner.running());
    EXPECT_FALSE(runner.timerActive());
    EXPECT_EQ(sleep.disabled, 1);
    EXPECT_EQ(sleep.enabled, 1);
    EXPECT_EQ(rec.progress.back(), 0.5);    // the last count, reported before the end

    // The keys are made up, since only the layout matters here. The empty ones leave the sign-in
    // and notebook endings without words of their own.
    const OneWayTexts texts{"t_loading", "t_running", "t_done", "t_failed", "t_detail", "", "", ""};
    const OneWayOverlayState shown = OneWayOverlay::ended(rec.endings.front(), texts);
    EXPECT_TRUE(shown.visible);
    EXPECT_TRUE(shown.finalLayout);
    EXPECT_FALSE(shown.indicator);
    EXPECT_FALSE(shown.bar);
    EXPECT_NE(shown, OneWayOverlay::running(texts));
}

INSTANTIATE_TEST_SUITE_P(OneWayRunner, EveryEnding,
                         ::testing::Values(EndingCase{"Finished", OneWayEnding::Finished},
                                           EndingCase{"Failed", OneWayEnding::Failed},
                                           EndingCase{"Stopped", OneWayEnding::Stopped},
                                           EndingCase{"SignInFailed", OneWayEnding::SignInFailed},
                                           EndingCase{"NoDefaultNotebook", OneWayEnding::NoDefaultNotebook},
                                           EndingCase{"QuotaReached", OneWayEnding::QuotaReached}),
                         [](const auto& info) { return std::string(info.param.name); });

// The gate holds the job halfway, so progress must arrive while no ending has been reported.
TEST(OneWayRunner, TimerReportsProgressWhileTheJobRuns)
{
    SleepCounter sleep;
    Recorder rec;
    OneWayRunner runner;
    runner.setIntervalMs(10);
    // Shared with the job, which runs on another thread: its copy keeps the gate alive even if a
    // failed assertion leaves the test early.
    auto gate = std::make_shared<Gate>();
    runner.start(
        [gate](OneWayProgress& p) {
            p.addTotal(4);
            p.beginItem();
            p.beginItem();
            gate->waitAt(p);
            p.beginItem();
            p.beginItem();
            OneWayResult r;
            r.done = 4;
            return r;
        },
        rec.progressFn(), rec.endFn());
    // Two of four items are begun when the job reaches the gate, 2 / 4 = 0.5. The start reports 0
    // and the ending has not come, so this value needs the timer.
    ASSERT_EVENTUALLY(!rec.progress.empty() && rec.progress.back() == 0.5);
    EXPECT_TRUE(rec.endings.empty());
    gate->open = true;
    ASSERT_EVENTUALLY_EQ(rec.endings.size(), size_t(1));
    EXPECT_EQ(rec.progress.back(), 1.0);
    EXPECT_EQ(rec.endings.front().ending, OneWayEnding::Finished);
}

// Items 0 and 1 are counted, then the job waits. The stop releases the gate and the loop condition
// fails before item 2, so done and stored both stay at 2.
TEST(OneWayRunner, AStopMidwayEndsStoppedWithTheItemsDoneKept)
{
    SleepCounter sleep;
    Recorder rec;
    OneWayRunner runner;
    auto gate = std::make_shared<Gate>();
    auto stored = std::make_shared<std::atomic<int>>(0);
    runner.start(
        [gate, stored](OneWayProgress& p) {
            p.addTotal(5);
            OneWayResult r;
            for (int i = 0; i < 5 && !p.stopRequested(); ++i) {
                p.beginItem();
                stored->fetch_add(1);
                ++r.done;
                if (i == 1)
                    gate->waitAt(p);   // the user leaves here
            }
            return r;                  // the job itself says Finished
        },
        rec.progressFn(), rec.endFn());
    // Waits for the second item before stopping. A stop sent earlier could end the loop with fewer
    // than two items.
    ASSERT_EVENTUALLY(stored->load() == 2);
    runner.stop();
    ASSERT_EVENTUALLY_EQ(rec.endings.size(), size_t(1));
    // The job returned the default ending, so Stopped comes from the runner, which must leave the
    // count in done as it was.
    EXPECT_EQ(rec.endings.front().ending, OneWayEnding::Stopped);
    EXPECT_EQ(rec.endings.front().done, 2);
    EXPECT_EQ(stored->load(), 2);
    EXPECT_FALSE(sleep.awake());
    EXPECT_FALSE(runner.timerActive());
}

TEST(OneWayRunner, EachStartClearsTheFailureCodeAndASecondStartWaitsItsTurn)
{
    SleepCounter sleep;
    Recorder rec;
    OneWayRunner runner;
    auto gate = std::make_shared<Gate>();
    runner.start(
        [gate](OneWayProgress& p) {
            p.setUploadError(5);
            gate->waitAt(p);
            OneWayResult r;
            r.ending = OneWayEnding::QuotaReached;
            return r;
        },
        rec.progressFn(), rec.endFn());
    // Refused while the first job waits at its gate. The refusal must also leave that job's
    // failure code alone, as the check for 5 after its end shows.
    EXPECT_FALSE(runner.start([](OneWayProgress&) { return OneWayResult{}; }, {}, {}));
    gate->open = true;
    ASSERT_EVENTUALLY_EQ(rec.endings.size(), size_t(1));
    EXPECT_EQ(runner.progress().uploadError(), 5);

    // Starts at -1 so that a job that never ran cannot pass for one that saw a cleared code of 0.
    auto seen = std::make_shared<std::atomic<int>>(-1);
    ASSERT_TRUE(runner.start(
        [seen](OneWayProgress& p) {
            // Read inside the job, so the code has to be cleared before the job begins, not when
            // it ends.
            seen->store(p.uploadError());
            return OneWayResult{};
        },
        rec.progressFn(), rec.endFn()));
    ASSERT_EVENTUALLY_EQ(rec.endings.size(), size_t(2));
    EXPECT_EQ(seen->load(), 0);
    EXPECT_EQ(rec.endings.back().ending, OneWayEnding::Finished);
    // Two accepted starts give two calls each way; the refused start in between must not touch the
    // sleep control.
    EXPECT_EQ(sleep.disabled, 2);
    EXPECT_EQ(sleep.enabled, 2);
}

// The gate is never opened, so the job can leave only through the stop request that the runner's
// destructor makes.
TEST(OneWayRunner, DestroyedWhileRunningStopsTheJobAndDropsItsEnding)
{
    SleepCounter sleep;
    Recorder rec;
    auto gate = std::make_shared<Gate>();
    auto sawStop = std::make_shared<std::atomic<bool>>(false);
    {
        OneWayRunner runner;
        runner.start(
            [gate, sawStop](OneWayProgress& p) {
                gate->waitAt(p);
                sawStop->store(p.stopRequested());
                return OneWayResult{};
            },
            rec.progressFn(), rec.endFn());
        EXPECT_TRUE(sleep.awake());
    }
    // Checked before events are processed again, so the release of sleep cannot depend on an
    // ending being delivered.
    EXPECT_FALSE(sleep.awake());
    ASSERT_EVENTUALLY(sawStop->load());
    // Gives a queued ending its chance to arrive; without this the empty list would prove little.
    QCoreApplication::processEvents();
    EXPECT_TRUE(rec.endings.empty());
}

// The runner must count as free before it calls the ending callback, or the start made inside it
// would be refused. Only the second job reports to the recorder, so one recorded ending means the
// second job is over.
TEST(OneWayRunner, EndingCallbackMayStartTheNextJob)
{
    SleepCounter sleep;
    Recorder rec;
    OneWayRunner runner;
    bool second = false;
    runner.start([](OneWayProgress&) { return OneWayResult{}; }, {},
                 [&](const OneWayResult&) {
                     second = runner.start([](OneWayProgress&) { return OneWayResult{}; }, {}, rec.endFn());
                 });
    ASSERT_EVENTUALLY_EQ(rec.endings.size(), size_t(1));
    EXPECT_TRUE(second);
    EXPECT_FALSE(sleep.awake());
}

TEST(OneWayOverlay, StatesByEnding)
{
    // The order of the keys matters: loading, running, done, failed, failure detail, sign-in
    // failed, no default notebook, listing failed.
    const OneWayTexts texts{"26_10x", "26_10", "26_12", "26_11", "18_03_e", "30_08_e", "ow_no_notebook",
                            "ow_listing_failed"};
    // A failure shows two lines, the general one and its detail. Stopped and QuotaReached share it
    // with Failed.
    const QString failed = LocalizedString("26_11") + "\n" + LocalizedString("18_03_e");
    struct Row {
        OneWayEnding ending;
        QString info;
    };
    const Row rows[] = {
        {OneWayEnding::Finished, LocalizedString("26_12")},
        {OneWayEnding::Failed, failed},
        {OneWayEnding::Stopped, failed},
        {OneWayEnding::QuotaReached, failed},
        {OneWayEnding::SignInFailed, LocalizedString("30_08_e")},
        {OneWayEnding::NoDefaultNotebook, LocalizedString("ow_no_notebook")},
    };
    for (const Row& row : rows) {
        OneWayResult r;
        r.ending = row.ending;
        EXPECT_EQ(OneWayOverlay::ended(r, texts).info, row.info) << int(row.ending);
    }
    // A failure the service answered says so where the screen has words for it.
    OneWayTexts answeredTexts = texts;
    // With this key set, an answered failure replaces only the second line. The first stays, and
    // unanswered failures keep the usual detail.
    answeredTexts.answeredDetail = QStringLiteral("104_40");
    for (const auto& [ending, answered] : {std::pair{OneWayEnding::Failed, false}, std::pair{OneWayEnding::Failed, true},
                                           std::pair{OneWayEnding::QuotaReached, false},
                                           std::pair{OneWayEnding::QuotaReached, true}}) {
        OneWayResult failedRun;
        failedRun.ending = ending;
        failedRun.answered = answered;
        EXPECT_EQ(OneWayOverlay::ended(failedRun, answeredTexts).info,
                  answered ? LocalizedString("26_11") + "\n" + LocalizedString("104_40") : failed);
        EXPECT_EQ(OneWayOverlay::ended(failedRun, texts).info, failed) << "no words of its own: the failure";
    }
    // Without their own keys, sign-in and notebook problems show the failure.
    const OneWayTexts plain{"a", "b", "26_12", "26_11", "18_03_e", "", "", ""};
    OneWayResult r;
    r.ending = OneWayEnding::SignInFailed;
    EXPECT_EQ(OneWayOverlay::ended(r, plain).info, failed);

    const OneWayOverlayState run = OneWayOverlay::running(texts);
    EXPECT_TRUE(run.visible && run.indicator && run.bar && !run.finalLayout);
    EXPECT_EQ(run.info, LocalizedString("26_10"));
    EXPECT_FALSE(OneWayOverlay::hidden().visible);
    EXPECT_TRUE(OneWayOverlay::loading(texts).indicator);
    EXPECT_EQ(OneWayOverlay::listingFailed(texts).info, LocalizedString("ow_listing_failed"));
    EXPECT_TRUE(OneWayOverlay::listingFailed(texts).finalLayout);
}

} // namespace
