// A daily to-do whose alarm is planned, rolled forward where the app rolls
// (at a launch after the app was closed, at the return to the app, at
// midnight with the window open), one day or several later: afterwards only
// the copy that carries the rule has an alarm planned, once, for today; the
// rows left behind ring no more.

#include "AppFixture.h"
#include "DailyTodo.h"
#include "Eventually.h"
#include "PinnedClock.h"

#include "app/RollForwardHooks.h"
#include "model/Data_Note.h"
#include "platform/core/Clock.h"
#include "platform/notifications/LocalNotification.h"
#include "platform/notifications/NotificationScheduler.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"
#include "toolkit/dates/DayChangeWatcher.h"

#include <QDateTime>
#include <QTest>

namespace {

const QDate kDay(2031, 3, 12);

double at(const QDate& day, const QTime& time) { return double(QDateTime(day, time).toSecsSinceEpoch()); }

enum class Roll { Launch, ReturnToTheApp, Midnight };

struct Case {
    const char* name;
    Roll roll;
    int daysLater;   // the newest copy is the daysLater-th
};

class RolledTodoAlarms : public AppFixture, public ::testing::WithParamInterface<Case> {
protected:
    PinnedClock pinned{kDay};

    // Every alarm planned for the to-do and its copies: none but the
    // newest copy's, and that one once.
    static bool onlyTheNewestRings(int idx, int newest)
    {
        for (int i = idx; i < newest; ++i)
            if (!alarmsOf(i).isEmpty())
                return false;
        return alarmsOf(newest).size() == 1;
    }
};

} // namespace

TEST_P(RolledTodoAlarms, TheRowsLeftBehindRingNoMore)
{
    const Case c = GetParam();
    // A new home plans nothing yet; the process's scheduler still holds the
    // rows of the homes before it.
    gFunction->notificationScheduler().cancelAllLocalNotifications();
    const int idx = storeDailyTodo(typedItem(1, QStringLiteral("feed the cat")), kDay, QStringLiteral("feed the cat"));
    ASSERT_GT(idx, 0);
    ASSERT_EQ(alarmsOf(idx).size(), 1);
    const int newest = idx + c.daysLater;
    const QDate today = kDay.addDays(c.daysLater);
    const double pastMidnight = at(today, QTime(0, 0, 30));

    switch (c.roll) {
    case Roll::Launch:
        app.reset();   // closed overnight
        // A new run has not rolled forward yet (the mark lives per process).
        RollForwardHooks::setRunnerForTesting({});
        Clock::setFixed(pastMidnight);
        ASSERT_NO_FATAL_FAILURE(startAgain());
        break;
    case Roll::ReturnToTheApp:
        app->applicationWillResignActive();
        app->applicationDidEnterBackground();
        QCoreApplication::processEvents();
        Clock::setFixed(pastMidnight);
        app->applicationWillEnterForeground();
        app->applicationDidBecomeActive();
        break;
    case Roll::Midnight:
        Clock::setFixed(pastMidnight);
        app->dayChangeWatcher()->setLongestWait(20);
        break;
    }
    ASSERT_EVENTUALLY(gDBAccess->getNoteWithIdx(newest).has_value());
    const std::optional<Data_Note> copy = gDBAccess->getNoteWithIdx(newest);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->repeatmode(), 1);
    EXPECT_TRUE(copy->alarm());

    ASSERT_EVENTUALLY(onlyTheNewestRings(idx, newest));
    const LocalNotification a = alarmsOf(newest).first();
    EXPECT_EQ(a.fireDay, today);
    EXPECT_EQ(a.fireTime, QTime(9, 0));
    EXPECT_EQ(int(a.repeatInterval), int(RepeatInterval::Day));
    // And it stays so once the work the roll started has settled.
    QTest::qWait(200);
    EXPECT_TRUE(onlyTheNewestRings(idx, newest));
}

INSTANTIATE_TEST_SUITE_P(
    Rolls, RolledTodoAlarms,
    ::testing::Values(Case{"Launch_NextDay", Roll::Launch, 1}, Case{"Launch_ThreeDaysLater", Roll::Launch, 3},
                      Case{"ReturnToTheApp_NextDay", Roll::ReturnToTheApp, 1},
                      Case{"ReturnToTheApp_ThreeDaysLater", Roll::ReturnToTheApp, 3},
                      Case{"Midnight", Roll::Midnight, 1}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
