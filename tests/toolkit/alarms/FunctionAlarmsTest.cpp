// The alarms family over a real scheduler (a file in a temporary home) and a
// store stand-in, with the clock pinned and the local zone UTC unless a test
// moves it.

#include "TempHome.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/notifications/NotificationScheduler.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/alarms/AlarmQueries.h"
#include "toolkit/alarms/FunctionAlarms.h"
#include "toolkit/dates/FunctionDates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <algorithm>
#include <ctime>
#include <memory>
#include <ostream>

// Readable failures of text lists.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

double utc(const char* text)
{
    // setTimeZone keeps the parsed date and time and only changes the zone they are read in, so
    // the result is the same whatever TZ holds. The zone-change test relies on this to state
    // instants in UTC after the local zone has moved.
    QDateTime dt = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    dt.setTimeZone(QTimeZone::utc());
    return dt.toMSecsSinceEpoch() / 1000.0;
}

// seconds -> "yyyy-MM-dd HH:mm" in the current local zone.
QString local(double t)
{
    // True only for NaN, which would otherwise reach the integer cast below.
    if (t != t)
        return QStringLiteral("none");
    return QDateTime::fromMSecsSinceEpoch(qint64(t * 1000.0)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Changing the variable is not enough: tzset makes the C library read TZ again, so that later
// local-time conversions use the new zone.
void setZone(const char* tz)
{
    qputenv("TZ", tz);
    tzset();
}

// The store's side: fixed lists, and the two notices posted at once (or from
// another thread, as reminder completions do).
class FakeQueries : public AlarmQueries {
public:
    QList<Data_Note> fromNow;
    QList<Data_Note> overdue;
    QSet<int> alarmed;
    int badge = 0;
    // Due dates handed out for the badge updates. The order is free, and one test passes them
    // unsorted.
    QList<double> window;
    bool postFromThread = false;
    int releases = 0;
    // Thread on which the due dates were last asked for. It shows where the badge chain ran.
    Qt::HANDLE badgeChainThread = nullptr;

    QList<Data_Note> getNoteListForAlarmFromNow() override { return fromNow; }
    QList<Data_Note> getNoteListForOverdueAlarm() override { return overdue; }
    QSet<int> getAlarmNoteIdxList() override { return alarmed; }
    // The 4 travels in the notice only. The tests expect the badge to show getBadgeOverdueCount()
    // instead, for example 2 in the badge mode test.
    void requestOverdueCountIncludeToday() override { post("NOTI_LOADBADGEOVERDUENOTELIST", 4); }
    int getBadgeOverdueCount() override { return badge; }
    void requestUpdateBadgeCount() override { post("NOTI_LOADBADGENOTELIST", {}); }
    QList<double> getBadgeUpdateDueDates() override
    {
        badgeChainThread = QThread::currentThreadId();
        return window;
    }
    void releaseArrayBadgeUpdate() override { ++releases; }

private:
    void post(const char* name, const QVariant& object)
    {
        const QString n = QString::fromLatin1(name);
        if (!postFromThread) {
            NotificationCenter::defaultCenter().postNotification(n, object);
            return;
        }
        // The lambda copies the name and the payload, so the worker shares no data with this call.
        std::unique_ptr<QThread> t(QThread::create([n, object] {
            NotificationCenter::defaultCenter().postNotification(n, object);
        }));
        t->start();
        // Waiting makes the post finish before the request returns, so a test can assert right
        // after resetAllAlarmAndBadge(). It also lets the QThread be deleted, which must not
        // happen while it runs.
        t->wait();
    }
};

// Each test fills store_, calls alarms_, then reads the result back from scheduler_, either as the
// records still scheduled or, after the clock is moved, as the times collected in fired_. Time
// passes only through Clock::setFixed, so nothing rings until a test calls checkDue() or start().
class FunctionAlarmsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // qgetenv gives an empty array both for an unset and for an empty variable, so whether TZ
        // was set is kept separately for TearDown.
        hadTz_ = qEnvironmentVariableIsSet("TZ");
        oldTz_ = qgetenv("TZ");
        // The zone and the clock are pinned before the formatter, the scheduler and the alarms
        // object are set up, so none of them starts from the machine's own time.
        setZone("UTC0");
        gSettings.clear();
        Clock::setFixed(utc("2026-03-10 12:00"));
        dates_.resetYearTimeCount();
        dates_.initDateFormatter();
        scheduler_ = openScheduler();
        alarms_ = std::make_unique<FunctionAlarms>(dates_);
        alarms_->setNotificationScheduler(scheduler_.get());
        alarms_->setAlarmQueries(&store_);
    }
    void TearDown() override
    {
        // alarms_ was given a plain pointer to the scheduler, so it goes first and never outlives
        // what it points to.
        alarms_.reset();
        scheduler_.reset();
        Clock::reset();
        gSettings.clear();
        if (hadTz_)
            qputenv("TZ", oldTz_);
        else
            qunsetenv("TZ");
        tzset();
    }

    std::unique_ptr<NotificationScheduler> openScheduler()
    {
        // The same file is used on every call, so a second scheduler opened in one test finds the
        // records the first one left.
        auto s = std::make_unique<NotificationScheduler>(home_.file(QStringLiteral("notifications.json")));
        // The moment it rang (the clock moves in whole hours in these tests).
        s->setFiredHandler([this](const LocalNotification&) { fired_.append(local(Clock::now())); });
        return s;
    }

    // A dated to-do with its alarm on. The default unit 1 with count 0 rings at the due time
    // itself. The tests change single fields from here to reach their case.
    static Data_Note todo(int idx, const char* due, int unit = 1, int count = 0)
    {
        Data_Note n;
        n.setNodate(0);
        n.setIdx(idx);
        n.setNotetypeOnly(1);
        n.setAlarm(true);
        n.setDuedate(utc(due));
        n.setAlarmvalunit(unit);
        n.setAlarmvalcount(count);
        n.setTitle(QStringLiteral("Task %1").arg(idx));
        return n;
    }

    QList<LocalNotification> scheduled() const { return scheduler_->scheduledLocalNotifications(); }
    QList<LocalNotification> alarmsOf(int idx) const
    {
        QList<LocalNotification> out;
        for (const LocalNotification& n : scheduled())
            if (n.todoEvent() == QString::number(idx))
                out.append(n);
        return out;
    }
    // "time=number" of every silent badge record, earliest first.
    QStringList badgeRecords() const
    {
        QList<LocalNotification> badges;
        for (const LocalNotification& n : scheduled())
            if (n.todoEvent().isEmpty())
                badges.append(n);
        // Sorted here so that the expected lists don't depend on the order in which the scheduler
        // keeps its records.
        std::sort(badges.begin(), badges.end(),
                  [](const LocalNotification& a, const LocalNotification& b) { return a.fireDate() < b.fireDate(); });
        QStringList out;
        for (const LocalNotification& n : badges)
            out << QStringLiteral("%1=%2").arg(local(n.fireDate())).arg(n.applicationIconBadgeNumber);
        return out;
    }
    // Moves the clock to each time and lets the scheduler fire what came due.
    void runUntil(const char* end, double step = 3600)
    {
        for (double t = Clock::now(); t <= utc(end); t += step) {
            Clock::setFixed(t);
            scheduler_->checkDue();
        }
    }

    // Declared before scheduler_, so the folder is removed only after the scheduler that uses a
    // file in it is gone.
    TempHome home_;
    FunctionDates dates_{QStringLiteral("UTC"), QStringLiteral("en_US")};
    FakeQueries store_;
    std::unique_ptr<NotificationScheduler> scheduler_;
    std::unique_ptr<FunctionAlarms> alarms_;
    QStringList fired_;
    bool hadTz_ = false;
    QByteArray oldTz_;
};

TEST_F(FunctionAlarmsTest, FireTimeOfEveryUnit)
{
    // For timed notes the count starts at zero: unit 3 with count 2 means three hours, so 10:00
    // becomes 07:00. For all-day notes the unit is the number of days before the due day and the
    // count is minutes after midnight: unit 3 with count 1439 gives the 17th at 23:59, since 1439
    // = 23 * 60 + 59.
    const struct {
        bool allDay;
        int unit, count;
        const char* fires;
    } cases[] = {
        {false, 1, 0, "2026-03-20 10:00"},   // at the due time
        {false, 2, 14, "2026-03-20 09:45"},  // 15 minutes before
        {false, 2, 0, "2026-03-20 09:59"},
        {false, 3, 0, "2026-03-20 09:00"},   // 1 hour before
        {false, 3, 2, "2026-03-20 07:00"},
        {false, 4, 1, "2026-03-18 10:00"},   // 2 days before
        {true, 0, 0, "2026-03-20 00:00"},    // the due day at 00:00
        {true, 1, 540, "2026-03-19 09:00"},  // the day before at 09:00
        {true, 3, 1439, "2026-03-17 23:59"},
    };
    int idx = 1;
    for (const auto& c : cases) {
        // Every case has its own index, so alarmsOf finds this case's record alone, whatever the
        // earlier cases left scheduled.
        Data_Note n = todo(idx, "2026-03-20 10:00", c.unit, c.count);
        // extraint1 marks the note as all-day, and the time of day in the due date then no longer
        // counts.
        n.setExtraint1(c.allDay ? 1 : 0);
        store_.fromNow = {n};
        alarms_->resetAllAlarmAndBadge();
        const QList<LocalNotification> mine = alarmsOf(idx);
        ASSERT_EQ(mine.size(), 1) << "case " << idx;
        EXPECT_EQ(local(mine[0].fireDate()), c.fires) << "case " << idx;
        EXPECT_EQ(mine[0].repeatInterval, RepeatInterval::None);
        ++idx;
    }
}

TEST_F(FunctionAlarmsTest, RecordCarriesTextSoundAndNoteIndex)
{
    Data_Note n = todo(42, "2026-03-20 10:00");
    n.setTitle(QStringLiteral("Dentist"));
    n.setExtraint3(2);
    store_.fromNow = {n};
    alarms_->resetAllAlarmAndBadge();
    const QList<LocalNotification> mine = alarmsOf(42);
    ASSERT_EQ(mine.size(), 1);
    // Only the title and the blank line after it are fixed here. The text that follows is left
    // open.
    EXPECT_TRUE(mine[0].alertBody.startsWith(QStringLiteral("Dentist\n\n")));
    EXPECT_EQ(mine[0].alertAction, QStringLiteral("Open"));
    EXPECT_EQ(mine[0].soundName, QStringLiteral("birdSound.aif"));
    EXPECT_EQ(mine[0].userInfo.value(QStringLiteral("todoEvent")).toString(), QStringLiteral("42"));
    EXPECT_EQ(mine[0].applicationIconBadgeNumber, 0);
}

TEST_F(FunctionAlarmsTest, UnknownUnitSwitchesTheAlarmOff)
{
    Data_Note n = todo(5, "2026-03-20 10:00", 7, 0);
    // The note is passed by reference and changed in place, so the caller's own object shows the
    // alarm switched off.
    alarms_->rescheduleAlarmForNote(n);
    EXPECT_FALSE(n.alarm());
    EXPECT_TRUE(scheduled().isEmpty());
}

TEST_F(FunctionAlarmsTest, NotesWithoutAnAlarmGetNone)
{
    // Each of the five notes differs from a ringing to-do in one point: its type (0 or 4), being
    // checked, having no date, or a due time 26 hours in the past with no repeat.
    Data_Note plain = todo(1, "2026-03-20 10:00");
    plain.setNotetypeOnly(0);
    Data_Note diary = todo(2, "2026-03-20 10:00");
    diary.setNotetypeOnly(4);
    Data_Note done = todo(3, "2026-03-20 10:00");
    done.setChecked(1);
    Data_Note undated = todo(4, "2026-03-20 10:00");
    undated.setNodate(1);
    Data_Note passed = todo(5, "2026-03-09 10:00");
    store_.fromNow = {plain, diary, done, undated, passed};
    alarms_->resetAllAlarmAndBadge();
    EXPECT_TRUE(alarmsOf(1).isEmpty() && alarmsOf(2).isEmpty() && alarmsOf(3).isEmpty());
    EXPECT_TRUE(alarmsOf(4).isEmpty() && alarmsOf(5).isEmpty());
}

TEST_F(FunctionAlarmsTest, PassedDailyAlarmShiftsToItsNextTimeOfDay)
{
    // Now 12:00. A daily to-do whose 08:00 alarm passed yesterday rings
    // tomorrow at 08:00; one at 14:00 still rings today; then every day.
    Data_Note morning = todo(1, "2026-03-09 08:00");
    // Mode 1 repeats by unit and count: unit 0 with count 1 is every day, and unit 1 counts in
    // weeks.
    morning.setRepeatmode(1);
    morning.setRepeatunit(0);
    morning.setRepeatcount(1);
    Data_Note afternoon = todo(2, "2026-03-09 14:00");
    afternoon.setRepeatmode(1);
    afternoon.setRepeatunit(0);
    afternoon.setRepeatcount(1);
    store_.overdue = {morning, afternoon};
    alarms_->resetAllAlarmAndBadge();
    ASSERT_EQ(alarmsOf(1).size(), 1);
    ASSERT_EQ(alarmsOf(2).size(), 1);
    EXPECT_EQ(local(alarmsOf(1)[0].fireDate()), "2026-03-11 08:00");
    EXPECT_EQ(local(alarmsOf(2)[0].fireDate()), "2026-03-10 14:00");
    EXPECT_EQ(alarmsOf(1)[0].repeatInterval, RepeatInterval::Day);

    // The run covers 48 hours with both ends included, so each note rings twice: the 08:00 one on
    // the 11th and 12th, the 14:00 one on the 10th and 11th. Its ring on the 12th lies two hours
    // past the end.
    runUntil("2026-03-12 12:00");
    EXPECT_EQ(fired_, QStringList({"2026-03-10 14:00", "2026-03-11 08:00", "2026-03-11 14:00", "2026-03-12 08:00"}));
}

TEST_F(FunctionAlarmsTest, OverdueEveryDayAlarmKeepsRingingDaily)
{
    Data_Note n = todo(3, "2026-03-03 07:30");
    n.setAlarmeveryday(1);
    store_.overdue = {n};
    alarms_->resetAllAlarmAndBadge();
    ASSERT_EQ(alarmsOf(3).size(), 1);
    // Unlike a repeating to-do, this note keeps its original fire date, a week in the past. The
    // daily interval checked next carries the later rings.
    EXPECT_EQ(local(alarmsOf(3)[0].fireDate()), "2026-03-03 07:30");
    EXPECT_EQ(alarmsOf(3)[0].repeatInterval, RepeatInterval::Day);
}

TEST_F(FunctionAlarmsTest, EveryTwoWeeksAlarmRingsEveryOtherWeek)
{
    Data_Note n = todo(4, "2026-03-11 09:00");   // a Wednesday
    n.setRepeatmode(1);
    n.setRepeatunit(1);
    n.setRepeatcount(2);
    store_.fromNow = {n};
    alarms_->resetAllAlarmAndBadge();
    // Thirty-one days of hourly checks would also log a wrong ring on the weeks between, such as
    // the 18th. The right ones are 14 days apart: March 11, March 25, April 8.
    runUntil("2026-04-10 12:00");
    EXPECT_EQ(fired_, QStringList({"2026-03-11 09:00", "2026-03-25 09:00", "2026-04-08 09:00"}));
}

TEST_F(FunctionAlarmsTest, WeekdayRepeatRingsOnItsFlaggedDaysOnly)
{
    Data_Note n = todo(6, "2026-03-11 09:00");   // Wednesday; flagged Monday, Wednesday, Friday
    n.setRepeatmode(2);
    // Day flags count from Monday as 0, so 0, 2 and 4 are Monday, Wednesday and Friday. From
    // Wednesday the 11th that gives the 11th, 13th, 16th, 18th and 20th.
    for (int day : {0, 2, 4})
        n.setRepeatdayofweek(day, true);
    store_.fromNow = {n};
    alarms_->resetAllAlarmAndBadge();
    runUntil("2026-03-21 12:00");
    EXPECT_EQ(fired_, QStringList({"2026-03-11 09:00", "2026-03-13 09:00", "2026-03-16 09:00", "2026-03-18 09:00",
                                   "2026-03-20 09:00"}));
}

TEST_F(FunctionAlarmsTest, NoDuplicatesAndAMovedDueDateReplacesTheRecord)
{
    store_.fromNow = {todo(1, "2026-03-20 10:00"), todo(2, "2026-03-21 10:00")};
    store_.overdue = {};
    alarms_->resetAllAlarmAndBadge();
    // The second full pass meets the records of the first and must not add to them.
    alarms_->resetAllAlarmAndBadge();
    EXPECT_EQ(alarmsOf(1).size(), 1);
    EXPECT_EQ(alarmsOf(2).size(), 1);

    Data_Note saved = todo(1, "2026-03-20 10:00");
    alarms_->rescheduleAlarmForNote(saved);
    alarms_->rescheduleAlarmForNote(saved);
    EXPECT_EQ(alarmsOf(1).size(), 1);

    saved.setDuedate(utc("2026-03-22 16:00"));
    // The old record has to be found by note index, because its fire date no longer equals the
    // note's due date.
    alarms_->rescheduleAlarmForNote(saved);
    ASSERT_EQ(alarmsOf(1).size(), 1);
    EXPECT_EQ(local(alarmsOf(1)[0].fireDate()), "2026-03-22 16:00");

    // A full reschedule alone replaces a record whose fire date changed.
    store_.fromNow = {todo(2, "2026-03-23 10:00")};
    alarms_->resetAllAlarmAndBadge();
    ASSERT_EQ(alarmsOf(2).size(), 1);
    EXPECT_EQ(local(alarmsOf(2)[0].fireDate()), "2026-03-23 10:00");
}

TEST_F(FunctionAlarmsTest, FullRescheduleGivesARenamedNoteItsNewText)
{
    Data_Note n = todo(7, "2026-03-20 10:00");
    n.setTitle(QStringLiteral("Call Mina"));
    store_.fromNow = {n};
    alarms_->resetAllAlarmAndBadge();
    n.setTitle(QStringLiteral("Call Mina and Jun"));
    // The due date stays the same while title and sound change, so a pass that compared fire dates
    // alone would keep the outdated record.
    n.setExtraint3(3);
    store_.fromNow = {n};
    alarms_->resetAllAlarmAndBadge();
    const QList<LocalNotification> mine = alarmsOf(7);
    ASSERT_EQ(mine.size(), 1);
    EXPECT_TRUE(mine[0].alertBody.startsWith(QStringLiteral("Call Mina and Jun\n\n")));
    EXPECT_EQ(mine[0].soundName, QStringLiteral("alarmclock.aif"));
}

TEST_F(FunctionAlarmsTest, PruningKeepsOnlyAlarmsOfAlarmedNotes)
{
    store_.fromNow = {todo(1, "2026-03-20 10:00"), todo(2, "2026-03-21 10:00")};
    alarms_->resetAllAlarmAndBadge();
    alarms_->setBadgeForNote(utc("2026-03-12 00:00"), 3);
    // Two alarms and one badge record.
    ASSERT_EQ(scheduled().size(), 3);

    // Index 9 has no record, and being in the set creates none. Note 2 and the badge record both
    // go, so pruning does not spare silent records.
    store_.alarmed = {1, 9};
    alarms_->resetAlarms();
    ASSERT_EQ(scheduled().size(), 1);
    EXPECT_EQ(scheduled()[0].todoEvent(), "1");

    alarms_->setBadgeForNote(utc("2026-03-12 00:00"), 3);
    // An empty set means no note has an alarm, so everything is removed. It is not taken as
    // "nothing to do".
    store_.alarmed = {};
    alarms_->resetAlarms();
    EXPECT_TRUE(scheduled().isEmpty());
}

TEST_F(FunctionAlarmsTest, ClearingOneNoteLeavesOthersAndBadges)
{
    store_.fromNow = {todo(1, "2026-03-20 10:00"), todo(2, "2026-03-21 10:00")};
    alarms_->resetAllAlarmAndBadge();
    alarms_->setBadgeForNote(utc("2026-03-12 00:00"), 3);
    alarms_->clearAlarmForNote(1);
    EXPECT_TRUE(alarmsOf(1).isEmpty());
    EXPECT_EQ(alarmsOf(2).size(), 1);
    EXPECT_EQ(badgeRecords(), QStringList({"2026-03-12 00:00=3"}));
}

TEST_F(FunctionAlarmsTest, BadgeChainPerBadgeMode)
{
    // Now 2026-03-10 12:00; the store's count is 2.
    const struct {
        // Record numbers are running totals on top of the store's 2. In the first case two notes
        // fall on the 11th, giving 4, and one on the 12th makes 5. Several notes of one day share
        // a single record.
        int mode;
        QList<double> window;
        QStringList records;
    } cases[] = {
        // Due tomorrow (twice) and the day after: counted from their due day.
        {0, {utc("2026-03-11 09:00"), utc("2026-03-12 18:00"), utc("2026-03-11 17:00")},
         {"2026-03-11 00:00=4", "2026-03-12 00:00=5"}},
        // Overdue only: counted from the day after the due day.
        {2, {utc("2026-03-10 15:00")}, {"2026-03-11 00:00=3"}},
        // Up to the end of tomorrow: counted from the day before.
        {1, {utc("2026-03-12 10:00"), utc("2026-03-14 10:00")}, {"2026-03-11 00:00=3", "2026-03-13 00:00=4"}},
        // A due date whose day has begun already is passed over.
        {1, {utc("2026-03-11 10:00")}, {}},
        // Any other value acts as 0.
        {7, {utc("2026-03-13 10:00")}, {"2026-03-13 00:00=3"}},
    };
    for (const auto& c : cases) {
        // All cases run in one fixture, so records, badge and release counter are put back before
        // each, or the previous case would show through.
        scheduler_->cancelAllLocalNotifications();
        scheduler_->setApplicationIconBadgeNumber(0);
        gSettings.OPT_BADGEMODE = c.mode;
        store_.badge = 2;
        store_.window = c.window;
        store_.releases = 0;
        alarms_->resetAllAlarmAndBadge();
        EXPECT_EQ(alarms_->badgeCount(), 2) << "mode " << c.mode;
        EXPECT_EQ(scheduler_->applicationIconBadgeNumber(), 2) << "mode " << c.mode;
        EXPECT_EQ(badgeRecords(), c.records) << "mode " << c.mode;
        EXPECT_EQ(store_.releases, 1) << "mode " << c.mode;
    }
}

TEST_F(FunctionAlarmsTest, BadgeChainAnswersOnThePostingThread)
{
    store_.postFromThread = true;
    store_.badge = 5;
    store_.window = {utc("2026-03-11 09:00")};
    alarms_->resetAllAlarmAndBadge();
    // The notice is answered directly on the worker and not handed back to the test thread, which
    // runs no event loop here. The results can therefore be checked at once.
    EXPECT_NE(store_.badgeChainThread, QThread::currentThreadId());
    EXPECT_EQ(scheduler_->applicationIconBadgeNumber(), 5);
    EXPECT_EQ(badgeRecords(), QStringList({"2026-03-11 00:00=6"}));
}

TEST_F(FunctionAlarmsTest, BadgeUpdateFiresAndSetsTheBadge)
{
    store_.badge = 1;
    store_.window = {utc("2026-03-11 09:00")};
    alarms_->resetAllAlarmAndBadge();
    // The record at midnight carries 1 + 1 = 2. The hourly steps pass 00:00, where firing it
    // replaces the badge of 1.
    runUntil("2026-03-11 01:00");
    EXPECT_EQ(scheduler_->applicationIconBadgeNumber(), 2);
}

TEST_F(FunctionAlarmsTest, ScheduledAlarmSurvivesARestart)
{
    store_.fromNow = {todo(8, "2026-03-10 18:00")};
    alarms_->resetAllAlarmAndBadge();
    // The alarms object must let go of the scheduler before it is destroyed in the next line.
    alarms_->setNotificationScheduler(nullptr);
    scheduler_.reset();

    // The app is closed past the alarm; the next start fires it once.
    Clock::setFixed(utc("2026-03-10 20:00"));
    scheduler_ = openScheduler();
    alarms_->setNotificationScheduler(scheduler_.get());
    // Opening the file only loads the record. Although it is two hours late, it doesn't fire
    // before start().
    ASSERT_EQ(alarmsOf(8).size(), 1);
    scheduler_->start();
    // The handler logs the clock, not the planned time, hence 20:00 and not 18:00.
    EXPECT_EQ(fired_, QStringList({"2026-03-10 20:00"}));   // once, at the start
    EXPECT_TRUE(alarmsOf(8).isEmpty());
}

TEST_F(FunctionAlarmsTest, AlarmKeepsItsWallClockTimeAcrossAZoneChange)
{
    store_.fromNow = {todo(9, "2026-03-11 09:00")};
    alarms_->resetAllAlarmAndBadge();
    // POSIX zone strings count westward, so KST-9 is nine hours ahead of UTC.
    setZone("KST-9");
    // This check lets the scheduler notice the new zone and move the record. Unmoved, 09:00 UTC
    // would read as 18:00 local time in the line below.
    scheduler_->checkDue();
    ASSERT_EQ(alarmsOf(9).size(), 1);
    EXPECT_EQ(local(alarmsOf(9)[0].fireDate()), "2026-03-11 09:00");
    // 09:00 in the new zone is 00:00 UTC.
    Clock::setFixed(utc("2026-03-10 23:59"));
    scheduler_->checkDue();
    EXPECT_TRUE(fired_.isEmpty());
    Clock::setFixed(utc("2026-03-11 00:00"));
    scheduler_->checkDue();
    EXPECT_EQ(fired_, QStringList({"2026-03-11 09:00"}));
}

TEST_F(FunctionAlarmsTest, WithoutTheStoreNothingHappens)
{
    alarms_->setAlarmQueries(nullptr);
    alarms_->resetAllAlarmAndBadge();
    alarms_->resetAlarms();
    // With no store attached nobody posts the two notices, so the test posts them itself to show
    // that they are ignored.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_LOADBADGEOVERDUENOTELIST"), 4);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_LOADBADGENOTELIST"));
    EXPECT_TRUE(scheduled().isEmpty());
}

TEST_F(FunctionAlarmsTest, PictureFilesGoWithTheirThumbnails)
{
    const QString image = home_.path() + QStringLiteral("/Library/QuiloFolder/image");
    const QString draw = home_.path() + QStringLiteral("/Library/QuiloFolder/draw");
    ASSERT_TRUE(QDir().mkpath(image));
    ASSERT_TRUE(QDir().mkpath(draw));
    // Creates an empty file. It is closed when f goes out of scope.
    auto touch = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    };
    for (const QString& p : {image + "/a.jpg", image + "/thumb_a.jpg", draw + "/d.png", draw + "/thumb_d.png",
                             home_.path() + "/Library/QuiloFolder/keep.jpg"})
        ASSERT_TRUE(touch(p));

    alarms_->deleteImageFromFile(QString());
    // Seen from the image folder this name leads to keep.jpg one level up, which exists, so a
    // deletion outside the folder would be noticed below.
    alarms_->deleteImageFromFile(QStringLiteral("../keep.jpg"));
    alarms_->deleteImageFromFile(QStringLiteral("missing.jpg"));
    EXPECT_TRUE(QFile::exists(home_.path() + "/Library/QuiloFolder/keep.jpg"));
    // Only the picture is named. Its partner with the thumb_ prefix has to go with it.
    alarms_->deleteImageFromFile(QStringLiteral("a.jpg"));
    alarms_->deleteDrawFromFile(QStringLiteral("d.png"));
    EXPECT_FALSE(QFile::exists(image + "/a.jpg") || QFile::exists(image + "/thumb_a.jpg"));
    EXPECT_FALSE(QFile::exists(draw + "/d.png") || QFile::exists(draw + "/thumb_d.png"));
}

} // namespace
