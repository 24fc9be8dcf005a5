// Planning a note's alarm notification and the badge days, at fixed dates in UTC.

#include "platform/core/Clock.h"
#include "toolkit/alarms/AlarmPlan.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/dates/LunarCal.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <ctime>

namespace {

// Seconds since 1970 for a date and time read as UTC. The parsed value starts out in the local
// zone, and setTimeZone keeps its clock reading while changing the zone, so the result doesn't
// depend on the machine.
double utc(const char* text)
{
    QDateTime dt = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    dt.setTimeZone(QTimeZone::utc());
    return dt.toMSecsSinceEpoch() / 1000.0;
}

// The way back from utc(), cut to the minute, so seconds never show in a comparison.
QString text(double t)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(t * 1000.0), QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Time stands still at noon UTC on Tuesday 10 March 2026 unless a test moves it with
// Clock::setFixed. plan() passes that moment on as now.
class AlarmPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept apart from the value because an unset TZ and an empty one both read as empty, and
        // TearDown has to restore the right one.
        hadTz_ = qEnvironmentVariableIsSet("TZ");
        oldTz_ = qgetenv("TZ");
        qputenv("TZ", "UTC0");   // the notification records read wall-clock time in the local zone
        // The C library takes up a changed TZ for certain only after this call, so TearDown makes
        // it again.
        tzset();
        Clock::setFixed(utc("2026-03-10 12:00"));
        dates_.resetYearTimeCount();
        dates_.initDateFormatter();
    }
    void TearDown() override
    {
        Clock::reset();
        if (hadTz_)
            qputenv("TZ", oldTz_);
        else
            qunsetenv("TZ");
        tzset();
    }

    // A to-do that plan() accepts as it stands if its alarm is still ahead. Tests change single
    // fields of it to see what each one does.
    static Data_Note todo(const char* due, int unit, int count)
    {
        Data_Note n;
        n.setNodate(0);
        n.setIdx(12);
        n.setNotetypeOnly(1);
        n.setAlarm(true);
        n.setDuedate(utc(due));
        n.setAlarmvalunit(unit);
        n.setAlarmvalcount(count);
        n.setTitle(QStringLiteral("Dentist"));
        return n;
    }

    std::optional<LocalNotification> plan(const Data_Note& n, bool* bad = nullptr)
    {
        return AlarmPlan::notificationForNote(dates_, n, Clock::now(), QStringLiteral("Open"), bad);
    }

    FunctionDates dates_{QStringLiteral("UTC"), QStringLiteral("en_US")};
    bool hadTz_ = false;
    QByteArray oldTz_;
};

TEST_F(AlarmPlanTest, AlarmMomentOfTimedAndAllDayNotes)
{
    // Units 2, 3 and 4 are minutes, hours and days, with the count stored one below the lead: {2,
    // 14} is 14 + 1 = 15 minutes before 10:00, so 09:45, and {4, 1} is 2 days before. Unit 1 with
    // count 0 rings at the due time. For an all-day note, {1, 540} means 540 minutes into the day
    // before, 09:00 on the 19th, and {0, 0} is the start of the day itself.
    const struct { bool allDay; int unit, count; const char* expected; } cases[] = {
        {false, 2, 14, "2026-03-20 09:45"},
        {false, 3, 0, "2026-03-20 09:00"},
        {false, 4, 1, "2026-03-18 10:00"},
        {false, 1, 0, "2026-03-20 10:00"},
        {true, 1, 540, "2026-03-19 09:00"},
        {true, 0, 0, "2026-03-20 00:00"},
    };
    for (const auto& c : cases) {
        Data_Note n = todo("2026-03-20 10:00", c.unit, c.count);
        // On an all-day note the 10:00 of the due date plays no part; the alarm is counted from
        // the start of a day.
        n.setExtraint1(c.allDay ? 1 : 0);
        const auto m = AlarmPlan::alarmMoment(dates_, n);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(text(*m), QString::fromLatin1(c.expected)) << c.unit << " " << c.count;
    }
}

TEST_F(AlarmPlanTest, NotificationCarriesTitleDateSoundAndNoteIndex)
{
    Data_Note n = todo("2026-03-20 10:00", 2, 14);
    n.setExtraint3(2);
    const auto r = plan(n);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(text(r->fireDate()), QStringLiteral("2026-03-20 09:45"));
    // The body carries the due date, not the 09:45 alarm time. The same formatter builds the
    // expected text, so the check doesn't fix its wording.
    EXPECT_EQ(r->alertBody, QStringLiteral("Dentist\n\n") + dates_.getDateStrFromDate(n.duedate().value_or(0.0), false));
    EXPECT_EQ(r->alertAction, QStringLiteral("Open"));
    EXPECT_EQ(r->soundName, QStringLiteral("birdSound.aif"));
    EXPECT_EQ(r->todoEvent(), QStringLiteral("12"));
    EXPECT_EQ(r->repeatInterval, RepeatInterval::None);
    EXPECT_EQ(r->applicationIconBadgeNumber, 0);
}

TEST_F(AlarmPlanTest, NotesWithoutAnAlarmGetNone)
{
    // The base note would get an alarm. Each copy differs from it in one field, so a missing
    // notification can be put down to that field; the passed one is due a day before the fixed
    // clock and doesn't repeat.
    const Data_Note base = todo("2026-03-20 10:00", 1, 0);
    Data_Note checked = base; checked.setChecked(1);
    Data_Note diary = base; diary.setNotetypeOnly(4);
    Data_Note plain = base; plain.setNotetypeOnly(0);
    Data_Note undated = base; undated.setNodate(1);
    Data_Note off = base; off.setAlarm(false);
    Data_Note passed = todo("2026-03-09 10:00", 1, 0);
    for (const Data_Note& n : {checked, diary, plain, undated, off, passed})
        EXPECT_FALSE(plan(n).has_value());

    // Unit 5 is not a known lead unit. The flag tells such a note from one that simply has nothing
    // to ring for.
    bool bad = false;
    EXPECT_FALSE(plan(todo("2026-03-20 10:00", 5, 0), &bad).has_value());
    EXPECT_TRUE(bad);
}

TEST_F(AlarmPlanTest, PassedDailyAlarmMovesToItsNextTimeOfDay)
{
    Data_Note n = todo("2026-03-09 08:00", 1, 0);
    n.setRepeatmode(1);
    n.setRepeatunit(0);
    n.setRepeatcount(1);
    // At 07:00 the day's 08:00 is still ahead, so the alarm lands on the 10th. At 09:00, below, it
    // has gone by and the 11th is next.
    Clock::setFixed(utc("2026-03-10 07:00"));
    auto r = plan(n);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(text(r->fireDate()), QStringLiteral("2026-03-10 08:00"));
    EXPECT_EQ(r->repeatInterval, RepeatInterval::Day);
    Clock::setFixed(utc("2026-03-10 09:00"));
    r = plan(n);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(text(r->fireDate()), QStringLiteral("2026-03-11 08:00"));
}

TEST_F(AlarmPlanTest, EveryDayAlarmOfAnOverdueToDo)
{
    Data_Note once = todo("2026-03-03 07:30", 1, 0);
    once.setAlarmeveryday(1);
    auto r = plan(once);
    ASSERT_TRUE(r.has_value());
    // The fire date stays a week in the past instead of moving forward; the daily interval is what
    // keeps the alarm ringing.
    EXPECT_EQ(text(r->fireDate()), QStringLiteral("2026-03-03 07:30"));
    EXPECT_EQ(r->repeatInterval, RepeatInterval::Day);

    Data_Note weekly = todo("2026-03-20 10:00", 1, 0);
    // The every-day flag wins over the note's own rule: repeat unit 1 alone would give a weekly
    // interval.
    weekly.setAlarmeveryday(1);
    weekly.setRepeatmode(1);
    weekly.setRepeatunit(1);
    r = plan(weekly);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->repeatInterval, RepeatInterval::Day);
    EXPECT_EQ(r->repeatEvery, 1);
}

TEST_F(AlarmPlanTest, AlarmKeepsTheWholeRepeatRule)
{
    Data_Note fortnightly = todo("2026-03-16 10:00", 1, 0);
    fortnightly.setRepeatmode(1);
    fortnightly.setRepeatunit(1);
    fortnightly.setRepeatcount(2);
    auto r = plan(fortnightly);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->repeatInterval, RepeatInterval::Week);
    EXPECT_EQ(r->repeatEvery, 2);
    // The 16th plus two weeks is the 30th. With the interval alone, and repeatEvery lost, it would
    // come out as the 23rd.
    EXPECT_EQ(text(nextOccurrenceAfter(*r, r->fireDate())), QStringLiteral("2026-03-30 10:00"));

    // Monday and Thursday, the alarm a day ahead: it rings on Sundays and Wednesdays.
    Data_Note weekdays = todo("2026-03-16 10:00", 4, 0);
    weekdays.setRepeatmode(2);
    // Day flags count from Monday as 0, so 3 is Thursday.
    weekdays.setRepeatdayofweek(0, true);
    weekdays.setRepeatdayofweek(3, true);
    r = plan(weekdays);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(text(r->fireDate()), QStringLiteral("2026-03-15 10:00"));
    // The mask has Monday in bit 0, and the one-day lead moves each flag back a day: Thursday, bit
    // 3, becomes Wednesday, bit 2 or 0x04, while Monday wraps round to Sunday, bit 6 or 0x40.
    EXPECT_EQ(r->repeatWeekdays, quint8(0x40 | 0x04));
    EXPECT_EQ(text(nextOccurrenceAfter(*r, r->fireDate())), QStringLiteral("2026-03-18 10:00"));
}

TEST_F(AlarmPlanTest, PassedEveryThreeDaysAlarmKeepsItsRhythm)
{
    Data_Note n = todo("2026-03-08 08:00", 1, 0);   // rings 8th, 11th, 14th ...
    n.setRepeatmode(1);
    n.setRepeatunit(0);
    n.setRepeatcount(3);
    const auto r = plan(n);
    ASSERT_TRUE(r.has_value());
    // The 8th has passed, and 8 + 3 = 11 is the first step after noon on the 10th.
    EXPECT_EQ(text(r->fireDate()), QStringLiteral("2026-03-11 08:00"));
    EXPECT_EQ(r->repeatEvery, 3);
}

TEST_F(AlarmPlanTest, PassedWeekdayAlarmMovesToTheNextFlaggedDay)
{
    Data_Note n = todo("2026-03-02 08:00", 1, 0);   // a Monday; Monday and Friday flagged
    n.setRepeatmode(2);
    n.setRepeatdayofweek(0, true);
    n.setRepeatdayofweek(4, true);
    const auto r = plan(n);   // now: Tuesday 10 March, 12:00
    ASSERT_TRUE(r.has_value());
    // Monday the 9th is already over, so Friday the 13th is the next flagged day.
    EXPECT_EQ(text(r->fireDate()), QStringLiteral("2026-03-13 08:00"));
    EXPECT_EQ(r->repeatInterval, RepeatInterval::Week);
}

TEST_F(AlarmPlanTest, SoundNames)
{
    // The second number is read within the first: 1 is alert_24.aif under 1 but
    // pianoAccentMelody.aif under 3.
    EXPECT_EQ(AlarmPlan::soundName(1, 1), QStringLiteral("alert_24.aif"));
    EXPECT_EQ(AlarmPlan::soundName(1, 3), QStringLiteral("alarmclock.aif"));
    EXPECT_EQ(AlarmPlan::soundName(1, 4), QStringLiteral("trumpet.aif"));
    EXPECT_EQ(AlarmPlan::soundName(1, 9), QStringLiteral("alert_43.aif"));
    EXPECT_EQ(AlarmPlan::soundName(3, 1), QStringLiteral("pianoAccentMelody.aif"));
    EXPECT_EQ(AlarmPlan::soundName(3, 2), QStringLiteral("happyBirthday.aif"));
    EXPECT_EQ(AlarmPlan::soundName(3, 0), QStringLiteral("musicalStringsChimes.aif"));
    // No sound for a first number of 4, the note type that gets no alarm either. QString() equals
    // any empty string, null or not.
    EXPECT_EQ(AlarmPlan::soundName(4, 1), QString());
}

TEST_F(AlarmPlanTest, ScheduleStepAvoidsDuplicatesAndReplacesAMovedAlarm)
{
    // Both plans come from notes with index 12, so the second counts as the same note's alarm at
    // another time.
    const auto first = plan(todo("2026-03-20 10:00", 1, 0));
    const auto moved = plan(todo("2026-03-21 10:00", 1, 0));
    ASSERT_TRUE(first && moved);
    // An equal notification is already in the list, so there is nothing to add and nothing to
    // cancel.
    auto step = AlarmPlan::planSchedule(*first, {*first});
    EXPECT_TRUE(step.alreadyScheduled);
    EXPECT_TRUE(step.toCancel.isEmpty());
    // The same note at a new time: the old entry has to be cancelled, or the note would ring
    // twice.
    step = AlarmPlan::planSchedule(*moved, {*first});
    EXPECT_FALSE(step.alreadyScheduled);
    ASSERT_EQ(step.toCancel.size(), 1);
    EXPECT_EQ(step.toCancel.first(), *first);
}

TEST_F(AlarmPlanTest, PruneKeepsOnlyAlarmsOfAlarmedNotes)
{
    Data_Note five = todo("2026-03-20 10:00", 1, 0);
    five.setIdx(5);
    Data_Note seven = five;
    seven.setIdx(7);
    const auto badge = AlarmPlan::badgeNotification(utc("2026-03-11 00:00"), 3, Clock::now());
    ASSERT_TRUE(badge.has_value());
    const QList<LocalNotification> scheduled{*plan(five), *plan(seven), *badge};
    // With no alarmed notes everything is stale, the badge notification included.
    EXPECT_EQ(AlarmPlan::stalePrune(scheduled, {}).size(), 3);
    // Note 5 keeps its alarm. The other two come back in the order of the scheduled list, which
    // the indexes below rely on.
    const QList<LocalNotification> stale = AlarmPlan::stalePrune(scheduled, {5});
    ASSERT_EQ(stale.size(), 2);
    EXPECT_EQ(stale[0].todoEvent(), QStringLiteral("7"));
    EXPECT_EQ(stale[1].applicationIconBadgeNumber, 3);
}

TEST_F(AlarmPlanTest, BadgeStepsCountEachComingDay)
{
    // Mode 0, badge 2: two to-dos due tomorrow, one the day after (given out of order).
    auto steps = AlarmPlan::badgeSteps(dates_, {utc("2026-03-12 09:00"), utc("2026-03-11 18:00"), utc("2026-03-11 08:00")},
                                       2, 0, Clock::now());
    // One step per day, in date order, each with a running total: 2 + 2 = 4 at the start of the
    // 11th, then 4 + 1 = 5 on the 12th.
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(text(steps[0].moment), QStringLiteral("2026-03-11 00:00"));
    EXPECT_EQ(steps[0].number, 4);
    EXPECT_EQ(text(steps[1].moment), QStringLiteral("2026-03-12 00:00"));
    EXPECT_EQ(steps[1].number, 5);

    // Mode 2: a to-do due today becomes overdue tomorrow.
    steps = AlarmPlan::badgeSteps(dates_, {utc("2026-03-10 18:00")}, 1, 2, Clock::now());
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(text(steps[0].moment), QStringLiteral("2026-03-11 00:00"));
    // The badge of 1 plus the one to-do that turns overdue at midnight.
    EXPECT_EQ(steps[0].number, 2);

    // Mode 1: counted the day before; a day already begun is left out.
    steps = AlarmPlan::badgeSteps(dates_, {utc("2026-03-11 10:00"), utc("2026-03-14 10:00")}, 0, 1, Clock::now());
    // The to-do of the 11th would count from the start of the 10th, already past at noon, so it
    // gets no step and adds nothing to later numbers. The one of the 14th counts from the 13th: 0
    // + 1 = 1.
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(text(steps[0].moment), QStringLiteral("2026-03-13 00:00"));
    EXPECT_EQ(steps[0].number, 1);

    // Without coming due dates there is no step, even with a badge of 3, and a moment that is past
    // or 0 gives no notification.
    EXPECT_TRUE(AlarmPlan::badgeSteps(dates_, {}, 3, 0, Clock::now()).isEmpty());
    EXPECT_FALSE(AlarmPlan::badgeNotification(utc("2026-03-09 00:00"), 2, Clock::now()).has_value());
    EXPECT_FALSE(AlarmPlan::badgeNotification(0, 2, Clock::now()).has_value());
}

} // namespace

// A lunar anniversary whose day-before alarm has passed (one made on the day)
// rings the day before its next lunar occurrence, in a year that has its
// month (its leap month for a leap-month day), and not every solar year.
TEST_F(AlarmPlanTest, PassedLunarAnniversaryAlarmRingsBeforeItsNextLunarDay)
{
    struct Case {
        const char* now;   // made on this solar day, at 12:00
        bool leap;
    };
    const Case cases[] = {
        {"2026-03-10 12:00", false},
        {"2026-02-17 12:00", false},   // lunar 1/1
        {"2020-06-01 12:00", true},    // leap month 4 of 2020: none after it up to 2042
        {"2023-04-01 12:00", true},    // leap month 2 of 2023, again in 2042
        {"2025-08-01 12:00", true},    // leap month 6 of 2025, again in 2036
    };
    int found = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        Clock::setFixed(utc(c.now));
        const double today = dates_.getDayBegin(Clock::now());
        const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(today * 1000.0), QTimeZone::utc()).date();
        LunarCal lunar;
        // These two checks guard the table itself: if the calendar disagreed about a leap month,
        // the expected date below would mean nothing.
        ASSERT_TRUE(lunar.SolarToLunar(day.year(), day.month(), day.day()));
        ASSERT_EQ(lunar.isYoondal(), c.leap);
        QString expected;
        // The expected day is searched for with the calendar alone. It starts a year on, because
        // this year's alarm was due yesterday at 11:00, and stops at the first year that fits.
        for (int year = lunar.lunarYear() + 1; year <= 2042 && expected.isEmpty(); ++year) {
            LunarCal there;
            // An ordinary day may use any year, a leap-month day only a year in which that month
            // is doubled. If LunarToSolar fails for a year, the search goes on to the next.
            if ((!c.leap || LunarCal::isYoondal(year, lunar.lunarMonth()))
                && there.LunarToSolar(year, lunar.lunarMonth(), lunar.lunarDay(), c.leap))
                expected = QDate(there.sunYear(), there.sunMonth(), there.sunDay()).addDays(-1).toString(Qt::ISODate)
                           + QStringLiteral(" 11:00");
        }

        Data_Note n;
        n.setIdx(7);
        n.setNoteType(3);   // all day, yearly, the alarm a day before at 11:00
        n.setTitle(QStringLiteral("grandfather's day"));
        n.setExtraint2(1);
        // The due date stays the solar day; its lunar counterpart is stored beside it as text.
        n.setExtratext3(dates_.changeSolarToLunar(today));
        n.setDuedate(today);
        const auto r = plan(n);
        if (expected.isEmpty()) {
            // A leap month that does not come back within the calendar's
            // years: nothing left to ring for.
            EXPECT_FALSE(r.has_value());
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(text(r->fireDate()), expected);
        // The lunar day falls on a different solar date from year to year, so no fixed interval
        // could repeat it and only the next ring is planned.
        EXPECT_EQ(r->repeatInterval, RepeatInterval::None);
        ++found;
    }
    // Keeps the test from passing on empty expectations alone: at least three of the five cases
    // must have produced a real date.
    EXPECT_GE(found, 3);
}
