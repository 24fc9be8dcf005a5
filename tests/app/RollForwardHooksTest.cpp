// When the application rolls repeating notes forward: at launch, on
// activation after the background, before resigning, and on a notification
// only when none ran since launch or the last return to the foreground.

#include "app/RollForwardHooks.h"

#include <gtest/gtest.h>

#include <functional>

// The steps share the state kept behind RollForwardHooks, so their order matters and runsAfter is
// a running total. The early notification runs the roll (1), so launch adds nothing; resigning
// runs it regardless (2). After the return to the foreground the first event runs it: a
// notification (3) silences the activation after it, and in the next round the activation (5)
// silences the notification.
TEST(RollForwardHooks, RunOnLifeCycleEventsAndNotificationsOnlyWhenNoneRan)
{
    int runs = 0;
    // The runner holds a reference to the local counter, so it must be replaced at the end, before
    // the counter goes out of scope.
    RollForwardHooks::setRunnerForTesting([&] { ++runs; });
    struct Step {
        const char* event;
        std::function<void()> call;
        int runsAfter;
    };
    const Step steps[] = {
        {"notification before launch", [] { RollForwardHooks::atLocalNotification(); }, 1},
        {"launch after a notification ran", [] { RollForwardHooks::atLaunch(); }, 1},
        {"notification", [] { RollForwardHooks::atLocalNotification(); }, 1},
        {"resign", [] { RollForwardHooks::atResignOrTerminate(); }, 2},
        {"notification in the background", [] { RollForwardHooks::atLocalNotification(); }, 2},
        {"back in the foreground", [] { RollForwardHooks::enteredForeground(); }, 2},
        {"notification first", [] { RollForwardHooks::atLocalNotification(); }, 3},
        {"activation after it", [] { RollForwardHooks::atActivation(); }, 3},
        {"resign again", [] { RollForwardHooks::atResignOrTerminate(); }, 4},
        {"foreground", [] { RollForwardHooks::enteredForeground(); }, 4},
        {"activation", [] { RollForwardHooks::atActivation(); }, 5},
        {"notification", [] { RollForwardHooks::atLocalNotification(); }, 5},
        {"terminate", [] { RollForwardHooks::atResignOrTerminate(); }, 6},
    };
    for (const Step& s : steps) {
        s.call();
        EXPECT_EQ(runs, s.runsAfter) << s.event;
    }
    RollForwardHooks::setRunnerForTesting({});
}

// The return value tells whether the call rolled: launch gives true, and the activation right
// after it gives false because that run still counts.
TEST(RollForwardHooks, LaunchRunsOnce)
{
    int runs = 0;
    RollForwardHooks::setRunnerForTesting([&] { ++runs; });
    EXPECT_TRUE(RollForwardHooks::atLaunch());
    EXPECT_FALSE(RollForwardHooks::atActivation());
    EXPECT_EQ(runs, 1);
    RollForwardHooks::setRunnerForTesting({});
}
