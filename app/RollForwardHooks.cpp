/*
 * Decides when checkRepeatTodo runs. Launch, activation and notification go through runOnce, which
 * does nothing while the mark is set; resigning calls run directly and leaves the mark alone.
 * atDayChange skips both and works on the store it is given.
 */
#include "app/RollForwardHooks.h"

#include "app/AppHooks.h"

#include "calendar/todo/TodoManager.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"

namespace RollForwardHooks {

namespace {

// Set once a roll-forward ran since launch or the last return to the foreground.
bool g_ranSinceForeground = false;
std::function<void()> g_runner;
int g_changedRuns = 0;

// True when the run stored a change (a rolled or cleared repeat).
bool rollOn(DBAccess& store)
{
    if (!gFunction)
        return false;
    const TodoManager::Report report = TodoManager(store, *gFunction).checkRepeatTodo();
    return report.notesRolled + report.repeatsCleared + report.notesFailed > 0;
}

void run()
{
    if (g_runner) {
        g_runner();
        return;
    }
    if (gDBAccess && rollOn(*gDBAccess))
        ++g_changedRuns;
}

bool runOnce()
{
    if (g_ranSinceForeground)
        return false;
    run();
    g_ranSinceForeground = true;
    return true;
}

} // namespace

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    AppHooks::add(AppHookPoint::Launch, [] { atLaunch(); });
    AppHooks::add(AppHookPoint::ActivationAfterBackground, [] {
        // Must come before atActivation: with the mark still set from launch, runOnce would return
        // false and nothing would roll forward.
        enteredForeground();
        atActivation();
    });
    AppHooks::add(AppHookPoint::Resign, [] { atResignOrTerminate(); });
    AppHooks::add(AppHookPoint::Notification, [] { atLocalNotification(); });
}

bool atLaunch() { return runOnce(); }

int changedRuns() { return g_changedRuns; }

void enteredForeground() { g_ranSinceForeground = false; }

bool atActivation() { return runOnce(); }

void atResignOrTerminate() { run(); }

bool atLocalNotification() { return runOnce(); }

// Leaves g_changedRuns alone, since that plain int belongs to the main thread and this runs on the
// writer thread; the result goes back to the caller instead.
bool atDayChange(DBAccess& store) { return rollOn(store); }

void setRunnerForTesting(std::function<void()> runner)
{
    g_runner = std::move(runner);
    g_ranSinceForeground = false;
}

} // namespace RollForwardHooks
