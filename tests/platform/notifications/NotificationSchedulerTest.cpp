// The scheduler with a pinned clock: persistence, duplicates, zone changes,
// firing of due records and of alarms missed while the app was closed.

#include "TestTime.h"
#include "TempHome.h"
#include "Eventually.h"

#include "platform/core/Clock.h"
#include "platform/notifications/NotificationScheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Shared setup for the scheduler tests: a pinned zone, a temporary home holding the records file,
// and one list of fired records. A restart is played by opening another scheduler over the same
// path, so what it knows can only have come from the file.
class SchedulerTest : public ::testing::Test {
protected:
    // The pinned clock is global, not part of the fixture, so without this reset it would stay
    // fixed for the tests that follow.
    void TearDown() override { Clock::reset(); }

    QString path() const { return home_.file(QStringLiteral("Library/Preferences/local-notifications.json")); }

    // A scheduler over the test's file that records what fires.
    std::unique_ptr<NotificationScheduler> open()
    {
        // The handler captures the fixture, so the scheduler must not outlive it; held in a local
        // of the test body, it goes first. Nothing is started here: a test either calls checkDue()
        // itself or calls start().
        auto s = std::make_unique<NotificationScheduler>(path());
        s->setFiredHandler([this](const LocalNotification& n) { fired_.append(n); });
        return s;
    }

    QStringList firedEvents() const
    {
        // Events come in firing order, so a comparison with a list also checks the order of
        // ringing.
        QStringList out;
        for (const LocalNotification& n : fired_)
            out.append(n.todoEvent());
        return out;
    }

    ZoneGuard zone_{"UTC0"};
    TempHome home_;
    // Filled by every scheduler that open() returns, and so carries over a simulated restart until
    // a test clears it.
    QList<LocalNotification> fired_;
};

TEST_F(SchedulerTest, RecordsAndBadgeSurviveARestart)
{
    Clock::setFixed(localAt("2026-03-10 08:00"));
    LocalNotification daily = alarmAt("2026-03-10 09:00", QStringLiteral("Water plants"), 5);
    daily.repeatInterval = RepeatInterval::Week;
    daily.repeatEvery = 2;
    const LocalNotification once = alarmAt("2026-03-11 18:30", QStringLiteral("Call Mina"), 6);
    {
        // The scope ends this scheduler before the next one opens, leaving the file as the only
        // link between them.
        auto s = open();
        ASSERT_TRUE(s->scheduleLocalNotification(daily));
        ASSERT_TRUE(s->scheduleLocalNotification(once));
        s->setApplicationIconBadgeNumber(3);
    }
    auto s = open();
    EXPECT_TRUE(s->lastError().isEmpty()) << s->lastError().toStdString();
    const QList<LocalNotification> list = s->scheduledLocalNotifications();
    ASSERT_EQ(list.size(), 2);
    // The order of scheduling survives too, which lets the records be compared by position.
    EXPECT_EQ(list[0], daily);
    EXPECT_EQ(list[1], once);
    EXPECT_EQ(s->applicationIconBadgeNumber(), 3);
}

TEST_F(SchedulerTest, IdenticalRecordIsKeptOnceAndCancelMatchesByValue)
{
    Clock::setFixed(localAt("2026-03-10 08:00"));
    auto s = open();
    const LocalNotification a = alarmAt("2026-03-10 09:00", QStringLiteral("Dentist"), 9);
    LocalNotification moved = a;
    // Differs from `a` in its fire date alone, which is enough to make it another record: the
    // exact copy of `a` is refused, this one is accepted.
    moved.setFireDate(localAt("2026-03-10 09:30"));

    EXPECT_TRUE(s->scheduleLocalNotification(a));
    EXPECT_FALSE(s->scheduleLocalNotification(a));
    EXPECT_TRUE(s->scheduleLocalNotification(moved));
    EXPECT_EQ(s->scheduledLocalNotifications().size(), 2);

    // The first cancel takes out the equal record and reports true; the second finds none and
    // reports false, leaving `moved` alone.
    EXPECT_TRUE(s->cancelLocalNotification(a));
    EXPECT_FALSE(s->cancelLocalNotification(a));
    ASSERT_EQ(s->scheduledLocalNotifications().size(), 1);
    EXPECT_EQ(s->scheduledLocalNotifications()[0], moved);

    s->cancelAllLocalNotifications();
    EXPECT_TRUE(s->scheduledLocalNotifications().isEmpty());
    // A second scheduler reads the file while the first is still open, which shows that the cancel
    // was written at once and not at destruction.
    EXPECT_TRUE(open()->scheduledLocalNotifications().isEmpty());
}

TEST_F(SchedulerTest, RecordWithoutFireDateIsRefused)
{
    auto s = open();
    LocalNotification n;
    n.alertBody = QStringLiteral("no date");
    EXPECT_FALSE(s->scheduleLocalNotification(n));
    EXPECT_TRUE(s->scheduledLocalNotifications().isEmpty());
}

// A batch holds the file writes of its changes back and writes the file once
// at its end; nested batches write at the outermost end; a batch without a
// change writes nothing. The records themselves change at once.
TEST_F(SchedulerTest, AWriteBatchWritesTheFileOnceAtItsEnd)
{
    Clock::setFixed(localAt("2026-03-10 08:00"));
    const LocalNotification a = alarmAt("2026-03-10 09:00", QStringLiteral("Dentist"), 9);
    const LocalNotification b = alarmAt("2026-03-11 09:00", QStringLiteral("Market"), 10);
    struct Case {
        const char* name;
        std::function<void(NotificationScheduler&)> change;
        bool nested;
        int kept;   // records a restart finds after the batch
    };
    // The changes capture `a` and `b` by reference, so both must outlive this table. In the last
    // row `b` was never scheduled, so cancelling it changes nothing and must not create a file.
    const std::vector<Case> cases = {
        {"two scheduled", [&](NotificationScheduler& s) { s.scheduleLocalNotification(a); s.scheduleLocalNotification(b); }, false, 2},
        {"scheduled, one cancelled", [&](NotificationScheduler& s) { s.scheduleLocalNotification(a); s.scheduleLocalNotification(b); s.cancelLocalNotification(a); }, false, 1},
        {"nested", [&](NotificationScheduler& s) { s.scheduleLocalNotification(a); }, true, 1},
        {"badge only", [&](NotificationScheduler& s) { s.setApplicationIconBadgeNumber(4); }, false, 0},
        {"nothing changed", [&](NotificationScheduler& s) { s.cancelLocalNotification(b); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, so that the file's existence later tells whether the
        // batch wrote.
        QFile::remove(path());
        auto s = open();
        {
            NotificationScheduler::WriteBatch batch(*s);
            {
                // Optional so that the inner batch exists only in the nested case. It ends with
                // this block while the outer batch is still alive, and the check that follows
                // shows that ending it wrote nothing.
                std::optional<NotificationScheduler::WriteBatch> inner;
                if (c.nested)
                    inner.emplace(*s);
                c.change(*s);
                EXPECT_EQ(s->scheduledLocalNotifications().size(), c.kept) << "the records change at once";
            }
            EXPECT_FALSE(QFile::exists(path())) << "no write while the batch lives";
        }
        // Made a std::string because comparing two `const char*` would compare addresses, not the
        // text.
        EXPECT_EQ(QFile::exists(path()), std::string(c.name) != "nothing changed");
        // Read by a fresh scheduler, so this checks what the batch wrote, not what `s` holds in
        // memory.
        EXPECT_EQ(open()->scheduledLocalNotifications().size(), c.kept);
        s->cancelAllLocalNotifications();
    }
}

TEST_F(SchedulerTest, DueOneOffFiresOnceAndLeavesTheList)
{
    Clock::setFixed(localAt("2026-03-10 08:00"));
    auto s = open();
    s->scheduleLocalNotification(alarmAt("2026-03-10 09:00", QStringLiteral("Meeting"), 1));
    s->scheduleLocalNotification(alarmAt("2026-03-10 10:00", QStringLiteral("Lunch"), 2));

    // At 08:00 neither record is due, so this check must leave both in place.
    s->checkDue();
    EXPECT_TRUE(fired_.isEmpty());
    Clock::setFixed(localAt("2026-03-10 09:00"));
    s->checkDue();
    // The second check at the same instant must add nothing: the one-off left the list when it
    // fired. Its moment is inclusive, as a 09:00 record fires with the clock at exactly 09:00.
    s->checkDue();
    EXPECT_EQ(firedEvents(), QStringList{QStringLiteral("1")});
    ASSERT_EQ(s->scheduledLocalNotifications().size(), 1);
    EXPECT_EQ(s->scheduledLocalNotifications()[0].todoEvent(), QStringLiteral("2"));
    EXPECT_EQ(localText(s->nextFireDate()), QStringLiteral("2026-03-10 10:00"));
}

TEST_F(SchedulerTest, OneOffScheduledAfterItsTimeFiresAtTheNextCheck)
{
    Clock::setFixed(localAt("2026-03-10 12:00"));
    auto s = open();
    // Three hours late when scheduled, yet it is kept and rings at the next check. A one-off has
    // no later occurrence to wait for, unlike a repeating record.
    s->scheduleLocalNotification(alarmAt("2026-03-10 09:00", QStringLiteral("Late"), 4));
    s->checkDue();
    EXPECT_EQ(firedEvents(), QStringList{QStringLiteral("4")});
    EXPECT_TRUE(s->scheduledLocalNotifications().isEmpty());
}

TEST_F(SchedulerTest, RepeatingRecordStartsFromItsNextOccurrenceAndStays)
{
    // An overdue to-do whose alarm repeats every day: scheduled with last
    // week's moment, it rings at that time of day from now on.
    Clock::setFixed(localAt("2026-03-10 12:00"));
    auto s = open();
    LocalNotification n = alarmAt("2026-03-03 07:30", QStringLiteral("Overdue"), 8);
    n.repeatInterval = RepeatInterval::Day;
    s->scheduleLocalNotification(n);
    // Now is 12:00 on the 10th, so today's 07:30 has passed too. The missed rings since the 3rd
    // are dropped and the next one is 07:30 on the 11th.
    s->checkDue();
    EXPECT_TRUE(fired_.isEmpty());
    EXPECT_EQ(localText(s->nextFireDate()), QStringLiteral("2026-03-11 07:30"));

    Clock::setFixed(localAt("2026-03-11 07:30"));
    s->checkDue();
    // A repeating record stays in the list, so what stops a second ring at the same instant is
    // that its next date has already moved to the 12th.
    s->checkDue();
    EXPECT_EQ(fired_.size(), 1);
    EXPECT_EQ(s->scheduledLocalNotifications().size(), 1);
    EXPECT_EQ(localText(s->nextFireDate()), QStringLiteral("2026-03-12 07:30"));
}

// Walks the clock through days at the alarm's time and lists the days it rang.
QStringList ringDays(NotificationScheduler& s, const QList<LocalNotification>& fired, const char* firstDay, int days,
                     const char* time)
{
    QStringList out;
    QDate d = QDate::fromString(QString::fromLatin1(firstDay), Qt::ISODate);
    for (int i = 0; i < days; ++i, d = d.addDays(1)) {
        // `fired` refers to the list that the scheduler's handler appends to, so its growth across
        // checkDue() tells whether the day rang. Passing a copy would report no rings.
        const qsizetype before = fired.size();
        // Kept in a named variable because localAt() is given a pointer into its bytes, which must
        // stay valid during the call.
        const QByteArray at = (d.toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(time)).toLatin1();
        Clock::setFixed(localAt(at.constData()));
        s.checkDue();
        // A day is listed once however many records rang on it.
        if (fired.size() > before)
            out.append(d.toString(QStringLiteral("MM-dd ddd")));
    }
    return out;
}

TEST_F(SchedulerTest, EveryTwoWeeksAlarmRingsEveryOtherWeekOnly)
{
    // The clock starts a day before the first date, so that date is still ahead when the record is
    // scheduled.
    Clock::setFixed(localAt("2026-03-01 00:00"));
    auto s = open();
    LocalNotification n = alarmAt("2026-03-02 09:00", QStringLiteral("Bins"), 3);
    n.repeatInterval = RepeatInterval::Week;
    n.repeatEvery = 2;
    s->scheduleLocalNotification(n);
    // 35 days run from 1 March to 4 April: 2 March plus 14 is the 16th, plus 14 is the 30th, and
    // the next, 13 April, lies outside. Mondays 9 and 23 March are checked and must stay silent.
    EXPECT_EQ(ringDays(*s, fired_, "2026-03-01", 35, "09:00"),
              (QStringList{"03-02 Mon", "03-16 Mon", "03-30 Mon"}));
}

TEST_F(SchedulerTest, WeekdayAlarmRingsOnItsFlaggedDaysOnly)
{
    Clock::setFixed(localAt("2026-03-01 00:00"));
    auto s = open();
    LocalNotification n = alarmAt("2026-03-02 07:15", QStringLiteral("Gym"), 3);
    n.repeatInterval = RepeatInterval::Week;
    // The first date, 2 March, is itself a Monday, so the flagged days begin there. The 14 days
    // end on Saturday the 14th, after two Mondays and two Thursdays.
    n.repeatWeekdays = 0x01 | 0x08;   // Monday, Thursday
    s->scheduleLocalNotification(n);
    EXPECT_EQ(ringDays(*s, fired_, "2026-03-01", 14, "07:15"),
              (QStringList{"03-02 Mon", "03-05 Thu", "03-09 Mon", "03-12 Thu"}));
}

TEST_F(SchedulerTest, ZoneChangeReanchorsTheFloatingFireDate)
{
    // Replaces the fixture's UTC0 before the record is made, so its 09:00 is meant in this zone.
    ZoneGuard::set("AAA-1");   // 09:00 here is 08:00 UTC
    Clock::setFixed(utcAt("2026-03-10 06:00"));
    auto s = open();
    s->scheduleLocalNotification(alarmAt("2026-03-10 09:00", QStringLiteral("Flight"), 11));

    ZoneGuard::set("BBB+5");   // the traveller lands five hours west of UTC
    // This is the instant at which 09:00 came in the first zone. A scheduler still holding the
    // instant worked out there would ring now.
    Clock::setFixed(utcAt("2026-03-10 08:00"));
    s->checkDue();
    EXPECT_TRUE(fired_.isEmpty()) << "rang at 03:00 local time";
    // 09:00 on the wall five hours west of UTC is 14:00 UTC, so the alarm waits six hours more.
    EXPECT_DOUBLE_EQ(s->nextFireDate(), utcAt("2026-03-10 14:00"));
    Clock::setFixed(utcAt("2026-03-10 14:00"));
    s->checkDue();
    EXPECT_EQ(firedEvents(), QStringList{QStringLiteral("11")});
}

TEST_F(SchedulerTest, AlarmsMissedWhileClosedFireOnceAtTheNextStart)
{
    Clock::setFixed(localAt("2026-03-10 08:00"));
    {
        auto s = open();
        LocalNotification daily = alarmAt("2026-03-10 09:00", QStringLiteral("Pills"), 21);
        daily.repeatInterval = RepeatInterval::Day;
        s->scheduleLocalNotification(daily);
        s->scheduleLocalNotification(alarmAt("2026-03-11 12:00", QStringLiteral("Parcel"), 22));
        s->scheduleLocalNotification(alarmAt("2026-03-20 12:00", QStringLiteral("Later"), 23));
        // Started while nothing is due yet, so this first run rings nothing and the later rings
        // belong to the restart.
        s->start();
    }
    // Closed for three days: three daily occurrences and the parcel passed.
    Clock::setFixed(localAt("2026-03-13 10:00"));
    {
        auto s = open();
        EXPECT_TRUE(fired_.isEmpty()) << "nothing fires before start()";
        s->start();
        // The missed daily rings come as one, and each missed record is told once. The daily one
        // stays for tomorrow and 23 is still ahead, so two records remain; the parcel, a one-off,
        // is gone.
        EXPECT_EQ(firedEvents(), (QStringList{"21", "22"}));
        EXPECT_EQ(s->scheduledLocalNotifications().size(), 2);
    }
    // The list is shared by the schedulers of this test, so the earlier rings must go before the
    // next start is judged.
    fired_.clear();
    {
        auto s = open();   // a second start the same morning rings nothing again
        // This scheduler knows only the file, so silence here shows that the rings already made
        // were saved along with the record.
        s->start();
        EXPECT_TRUE(fired_.isEmpty());
    }
}

TEST_F(SchedulerTest, BadgeRecordSetsTheBadgeSilently)
{
    Clock::setFixed(localAt("2026-03-10 20:00"));
    auto s = open();
    QSignalSpy badgeSpy(s.get(), &NotificationScheduler::badgeNumberChanged);
    s->setApplicationIconBadgeNumber(2);
    LocalNotification tomorrow;
    tomorrow.setFireDate(localAt("2026-03-11 00:00"));
    tomorrow.applicationIconBadgeNumber = 4;
    // Copied before its own date and number are set, so the two records differ in just those.
    LocalNotification dayAfter = tomorrow;
    dayAfter.setFireDate(localAt("2026-03-12 00:00"));
    dayAfter.applicationIconBadgeNumber = 5;
    s->scheduleLocalNotification(tomorrow);
    s->scheduleLocalNotification(dayAfter);

    Clock::setFixed(localAt("2026-03-11 00:00"));
    s->checkDue();
    EXPECT_EQ(s->applicationIconBadgeNumber(), 4);
    // Both days passed at once (the app slept): the later number wins.
    s->setApplicationIconBadgeNumber(0);
    // The first ring removed this one-off, so it can be scheduled again. It now stands after
    // `dayAfter` in the list though its date is earlier; taking the numbers in list order would
    // leave the badge at 4.
    s->scheduleLocalNotification(tomorrow);
    Clock::setFixed(localAt("2026-03-12 08:00"));
    s->checkDue();
    EXPECT_EQ(s->applicationIconBadgeNumber(), 5);
    // The announced numbers are 2, 4, 0 and 5. The two records due together give one signal with
    // the final number; the passing 4 is not announced.
    ASSERT_EQ(badgeSpy.size(), 4);
    EXPECT_EQ(badgeSpy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(badgeSpy.at(3).at(0).toInt(), 5);
    EXPECT_EQ(open()->applicationIconBadgeNumber(), 5);
    EXPECT_EQ(NotificationScheduler::titleWithBadge(QStringLiteral("Velvet Quilo"), 5),
              QStringLiteral("Velvet Quilo (5)"));
    // A badge of 0 leaves the title bare instead of adding "(0)".
    EXPECT_EQ(NotificationScheduler::titleWithBadge(QStringLiteral("Velvet Quilo"), 0),
              QStringLiteral("Velvet Quilo"));
}

TEST_F(SchedulerTest, DamagedFileIsSetAsideAndSchedulingGoesOn)
{
    // QFile does not create folders, so the one for the records must exist before the damaged file
    // can be written by hand.
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Broken off in the middle of a record, so the text as a whole is not valid JSON and no single
    // record can be saved from it.
    f.write("{\"version\": 1, \"notifications\": [ {\"fireDay\": ");
    f.close();

    Clock::setFixed(localAt("2026-03-10 08:00"));
    auto s = open();
    EXPECT_FALSE(s->lastError().isEmpty());
    EXPECT_TRUE(s->scheduledLocalNotifications().isEmpty());
    // The unreadable file is kept under another name, which frees the path: the next record is
    // written to a new file that a restart can read.
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral(".corrupt")));
    EXPECT_TRUE(s->scheduleLocalNotification(alarmAt("2026-03-10 09:00", QStringLiteral("ok"), 1)));
    EXPECT_EQ(open()->scheduledLocalNotifications().size(), 1);
}

TEST_F(SchedulerTest, OneBadRecordIsSkippedAndTheRestKept)
{
    Clock::setFixed(localAt("2026-03-10 08:00"));
    // A temporary scheduler writes a well-formed file and is gone at the end of the statement,
    // before the test edits the file.
    open()->scheduleLocalNotification(alarmAt("2026-03-10 09:00", QStringLiteral("kept"), 1));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    // Depends on the exact spelling the scheduler writes, with one space after the colon. With
    // another layout nothing would be replaced, and the check for "1 unreadable" would fail.
    text.replace("\"notifications\": [", "\"notifications\": [ {\"fireDay\": \"garbage\"},");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();

    auto s = open();
    // One bad entry costs only itself: the file still loads, and the error text tells how many
    // entries were dropped.
    EXPECT_EQ(s->scheduledLocalNotifications().size(), 1);
    EXPECT_TRUE(s->lastError().contains(QStringLiteral("1 unreadable")));
}

TEST_F(SchedulerTest, SchedulingFromManyThreadsLosesNothing)
{
    Clock::setFixed(localAt("2026-03-10 08:00"));
    auto s = open();
    QSignalSpy badgeSpy(s.get(), &NotificationScheduler::badgeNumberChanged);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop goes on changing it while the thread runs; `s`
        // can be captured by reference as the threads are waited for before it goes. The indices
        // (0 to 24, 100 to 124, and so on) never repeat, so no record is refused as identical and
        // the total must be 4 times 25.
        threads.emplace_back(QThread::create([&s, t] {
            for (int i = 0; i < 25; ++i)
                s->scheduleLocalNotification(alarmAt("2026-03-11 09:00", QStringLiteral("n"), t * 100 + i));
            s->setApplicationIconBadgeNumber(t + 10);
        }));
        threads.back()->start();
    }
    // Every thread must have ended before the records are counted. The limit makes a deadlock fail
    // the test instead of hanging it.
    for (auto& t : threads)
        ASSERT_TRUE(t->wait(10000));
    EXPECT_EQ(s->scheduledLocalNotifications().size(), 100);
    EXPECT_EQ(open()->scheduledLocalNotifications().size(), 100);
    // The badge change is announced on the scheduler's own thread.
    EXPECT_TRUE(waitUntil([&] { return !badgeSpy.isEmpty(); }));
}

TEST_F(SchedulerTest, TimerFiresADueRecordWithoutBeingAsked)
{
    Clock::setFixed(localAt("2026-03-10 09:00"));
    auto s = open();
    s->start();
    // Scheduled after start() and already due, so the running timer must pick up a new record. The
    // test makes no checkDue() call; waiting is what lets the timer run.
    s->scheduleLocalNotification(alarmAt("2026-03-10 09:00", QStringLiteral("Now"), 31));
    ASSERT_TRUE(waitUntil([&] { return fired_.size() == 1; }));
    EXPECT_TRUE(s->scheduledLocalNotifications().isEmpty());
}

// The app's scheduler asked for first by a worker that then ends: it lives on
// the main thread all the same, where its timer rings the records.
TEST_F(SchedulerTest, TheSharedSchedulerFirstAskedForOnAWorkerRingsOnTheMainThread)
{
    NotificationScheduler* made = nullptr;
    std::unique_ptr<QThread> worker(QThread::create([&made] { made = &NotificationScheduler::shared(); }));
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    // Destroys the finished thread first, so the checks below use the scheduler when the thread
    // that asked for it no longer exists.
    worker.reset();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->thread(), QCoreApplication::instance()->thread());

    // The shared scheduler outlives this test while the handler captures the fixture, so the
    // handler must be taken off again before the test ends.
    made->setFiredHandler([this](const LocalNotification& n) { fired_.append(n); });
    made->start();
    LocalNotification soon;
    soon.alertBody = QStringLiteral("Soon");
    soon.userInfo.insert(QStringLiteral("todoEvent"), QStringLiteral("41"));
    // Fire dates are in seconds, so this is 50 ms ahead. The clock isn't pinned here: it must
    // really move on for the record to become due.
    soon.setFireDate(Clock::now() + 0.05);
    ASSERT_TRUE(made->scheduleLocalNotification(soon));
    ASSERT_EVENTUALLY(fired_.size() == 1);
    EXPECT_EQ(firedEvents(), QStringList{QStringLiteral("41")});
    made->setFiredHandler({});
    // Leaves no records behind in the shared scheduler for whatever uses it next in this process.
    made->cancelAllLocalNotifications();
}

} // namespace

namespace {

// "idx@HH:mm" of every record, in the order kept.
QStringList recordsOf(const NotificationScheduler& s)
{
    QStringList out;
    // The local text is "yyyy-MM-dd HH:mm", so dropping its first 11 characters leaves the time:
    // "2026-03-10 09:00" becomes "09:00".
    for (const LocalNotification& n : s.scheduledLocalNotifications())
        out << QStringLiteral("%1@%2").arg(n.todoEvent(), localText(n.fireDate()).mid(11));
    return out;
}

} // namespace

// Many notes' records changed at once: the notes cleared and the records
// cancelled go first, then the new ones are scheduled as one by one (an
// identical record or one without a date refused), with one file write when
// anything changed and none when nothing did; a restart finds the same.
TEST_F(SchedulerTest, ApplyChangesManyNotesInOneWrite)
{
    Clock::setFixed(localAt("2026-03-10 08:00"));
    const LocalNotification a9 = alarmAt("2026-03-10 09:00", QStringLiteral("Dentist"), 9);
    // Shares note 9 with the record above, so clearing that one note removes two records.
    const LocalNotification b9 = alarmAt("2026-03-10 10:00", QStringLiteral("Dentist again"), 9);
    const LocalNotification c10 = alarmAt("2026-03-10 11:00", QStringLiteral("Market"), 10);
    const LocalNotification d11 = alarmAt("2026-03-10 12:00", QStringLiteral("Lunch"), 11);
    LocalNotification c10Later = c10;
    c10Later.setFireDate(localAt("2026-03-10 11:30"));
    LocalNotification undated;
    // Has a note but no fire date, so the date alone is the reason it is refused.
    undated.userInfo.insert(QStringLiteral("todoEvent"), QStringLiteral("12"));
    const LocalNotification e12 = alarmAt("2026-03-10 13:00", QStringLiteral("Post"), 12);

    struct Case {
        const char* name;
        NotificationScheduler::Changes changes;
        QStringList records;
        int removed;
        int scheduled;
    };
    // The braces hold the notes to clear, the records to cancel and the records to schedule. In
    // "cleared and planned again" the old record of note 9 is gone before its equal is scheduled,
    // so it is accepted and lands at the end: 2 removed, 1 scheduled. Without a clearing, the
    // equal of a kept record is refused. Of the undated record and e12 given twice, one is
    // scheduled.
    const std::vector<Case> cases = {
        {"a note cleared", {{QStringLiteral("9")}, {}, {}}, {"10@11:00", "11@12:00"}, 2, 0},
        {"one cancelled, moved", {{}, {c10}, {c10Later}}, {"9@09:00", "9@10:00", "11@12:00", "10@11:30"}, 1, 1},
        {"cleared and planned again", {{QStringLiteral("9")}, {}, {a9}}, {"10@11:00", "11@12:00", "9@09:00"}, 2, 1},
        {"an identical one", {{}, {}, {d11}}, {"9@09:00", "9@10:00", "10@11:00", "11@12:00"}, 0, 0},
        {"a new note's, one undated, one twice",
         {{}, {}, {undated, e12, e12}},
         {"9@09:00", "9@10:00", "10@11:00", "11@12:00", "12@13:00"},
         0,
         1},
        {"an unknown note cleared", {{QStringLiteral("99")}, {}, {}}, {"9@09:00", "9@10:00", "10@11:00", "11@12:00"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        auto s = open();
        for (const LocalNotification& n : {a9, b9, c10, d11})
            ASSERT_TRUE(s->scheduleLocalNotification(n));
        // Setting up the four records may itself write the file, so the writes are counted from
        // here.
        const int writes = s->fileWrites();
        const NotificationScheduler::Outcome out = s->apply(c.changes);
        EXPECT_EQ(out.removed, c.removed);
        EXPECT_EQ(out.scheduled, c.scheduled);
        EXPECT_EQ(recordsOf(*s), c.records);
        // The sum is taken before the comparison: the moved record counts 1 + 1 changes and still
        // one write, an unknown note 0 and no write.
        EXPECT_EQ(s->fileWrites() - writes, c.removed + c.scheduled > 0 ? 1 : 0);
        EXPECT_EQ(recordsOf(*open()), c.records) << "as a restart finds them";
    }
}

// Records applied from a worker over a running scheduler: its timer, re-armed
// on its own thread from the records' noted instants, rings the due one and
// keeps the later one.
TEST_F(SchedulerTest, ApplyFromAWorkerRingsTheDueRecordOnTime)
{
    Clock::setFixed(localAt("2026-03-10 09:00"));
    auto s = open();
    s->start();
    NotificationScheduler::Changes changes;
    // The due record stands second, so a timer set from the first record alone would wait until
    // 18:00.
    changes.schedule = {alarmAt("2026-03-10 18:00", QStringLiteral("Later"), 32),
                        alarmAt("2026-03-10 09:00", QStringLiteral("Now"), 31)};
    // Captures by reference, which holds because the worker is waited for before `changes` and `s`
    // leave scope.
    std::unique_ptr<QThread> worker(QThread::create([&] { s->apply(changes); }));
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    // The worker has ended by now, so the ring can only come from the scheduler's timer, which
    // runs while this thread waits.
    ASSERT_TRUE(waitUntil([&] { return fired_.size() == 1; }));
    EXPECT_EQ(firedEvents(), QStringList{QStringLiteral("31")});
    EXPECT_EQ(recordsOf(*s), QStringList{QStringLiteral("32@18:00")});
}
