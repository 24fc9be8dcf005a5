// The notification record: repeat occurrences, the floating fire date, JSON.

#include "TestTime.h"

#include "platform/notifications/LocalNotification.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Every time here is wall-clock text, so a row reads the same in whatever zone the test pins. The
// row runs as: given `fire` and the rule, the first occurrence strictly later than `after` is
// `expected`.
struct OccurrenceCase {
    const char* name;
    const char* fire;          // first fire date, local
    RepeatInterval interval;
    int every;
    quint8 weekdays;           // bit 0 Monday
    const char* after;         // local
    const char* expected;      // local, or "none"
};

constexpr quint8 kMon = 0x01, kTue = 0x02, kThu = 0x08, kSun = 0x40;

// `after` is exclusive: the one-off asked about at its own 09:00 gives "none". Steps count from
// the first date, and a step landing on a day the month lacks is passed over, not moved: 31 Jan
// 2013 plus 13 months is February 2014, which has no 31st, so the answer is plus 26 months, 31
// March 2015. The first date itself counts even off the weekday rule: 3 March 2026 is a Tuesday,
// yet it rings under Monday and Thursday.
const OccurrenceCase kCases[] = {
    {"one-off before", "2026-03-10 09:00", RepeatInterval::None, 1, 0, "2026-03-10 08:59", "2026-03-10 09:00"},
    {"one-off passed", "2026-03-10 09:00", RepeatInterval::None, 1, 0, "2026-03-10 09:00", "none"},
    {"daily", "2026-03-10 09:00", RepeatInterval::Day, 1, 0, "2026-03-12 10:00", "2026-03-13 09:00"},
    {"daily same day", "2026-03-10 09:00", RepeatInterval::Day, 1, 0, "2026-03-12 08:00", "2026-03-12 09:00"},
    {"every 2 days", "2026-03-10 10:00", RepeatInterval::Day, 2, 0, "2026-03-13 11:00", "2026-03-14 10:00"},
    {"every 2 weeks skips odd week", "2026-03-02 09:00", RepeatInterval::Week, 2, 0, "2026-03-02 09:00",
     "2026-03-16 09:00"},
    {"weekly", "2026-03-02 09:00", RepeatInterval::Week, 1, 0, "2026-03-02 09:00", "2026-03-09 09:00"},
    {"weekdays Mon Thu from Mon", "2026-03-02 08:30", RepeatInterval::Week, 1, kMon | kThu, "2026-03-02 09:00",
     "2026-03-05 08:30"},
    {"weekdays Mon Thu from Thu", "2026-03-02 08:30", RepeatInterval::Week, 1, kMon | kThu, "2026-03-05 08:30",
     "2026-03-09 08:30"},
    {"weekdays first date off-rule", "2026-03-03 08:30", RepeatInterval::Week, 1, kMon | kThu,
     "2026-03-03 07:00", "2026-03-03 08:30"},
    {"weekdays Sunday only", "2026-03-02 07:00", RepeatInterval::Week, 1, kSun, "2026-03-02 07:00",
     "2026-03-08 07:00"},
    {"weekdays ignore the interval", "2026-03-02 07:00", RepeatInterval::Day, 3, kTue, "2026-03-02 07:00",
     "2026-03-03 07:00"},
    {"monthly on the 31st skips short months", "2026-01-31 10:00", RepeatInterval::Month, 1, 0,
     "2026-02-01 00:00", "2026-03-31 10:00"},
    {"every 13 months from 31 Jan", "2013-01-31 10:00", RepeatInterval::Month, 13, 0, "2013-02-01 00:00",
     "2015-03-31 10:00"},
    {"yearly on 29 Feb", "2012-02-29 09:00", RepeatInterval::Year, 1, 0, "2013-01-01 00:00", "2016-02-29 09:00"},
    {"every 2 years", "2020-05-05 12:00", RepeatInterval::Year, 2, 0, "2021-06-01 00:00", "2022-05-05 12:00"},
    {"daily anchor decades back", "2000-01-01 07:30", RepeatInterval::Day, 1, 0, "2026-06-15 12:00",
     "2026-06-16 07:30"},
};

class OccurrenceTest : public ::testing::TestWithParam<OccurrenceCase> {
protected:
    // Pinned before the test body parses a row; UTC0 has no clock changes, so the results don't
    // depend on the machine's zone.
    ZoneGuard zone_{"UTC0"};
};

TEST_P(OccurrenceTest, NextOccurrence)
{
    const OccurrenceCase& c = GetParam();
    LocalNotification n;
    n.setFireDate(localAt(c.fire));
    n.repeatInterval = c.interval;
    n.repeatEvery = c.every;
    n.repeatWeekdays = c.weekdays;
    // Compared as text so that the "none" rows go through the same check as the dated ones.
    EXPECT_EQ(localText(nextOccurrenceAfter(n, localAt(c.after))), QString::fromLatin1(c.expected)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rules, OccurrenceTest, ::testing::ValuesIn(kCases));

TEST(LocalNotification, FloatingFireDateKeepsWallClockWhenTheZoneChanges)
{
    // POSIX zone strings count west as positive, so the minus sign means east.
    ZoneGuard zone("AAA-1");   // one hour east of UTC
    LocalNotification floating;
    floating.setFireDate(localAt("2026-03-10 09:00"));
    LocalNotification fixed;
    fixed.floating = false;
    fixed.setFireDate(localAt("2026-03-10 09:00"));
    EXPECT_DOUBLE_EQ(floating.fireDate(), utcAt("2026-03-10 08:00"));
    EXPECT_DOUBLE_EQ(fixed.fireDate(), utcAt("2026-03-10 08:00"));

    ZoneGuard::set("BBB+5");   // five hours west
    // The floating record keeps 09:00 on the wall, which five hours west is 14:00 UTC; the fixed
    // one keeps its instant, 08:00 UTC.
    EXPECT_DOUBLE_EQ(floating.fireDate(), utcAt("2026-03-10 14:00"));
    EXPECT_EQ(localText(floating.fireDate()), QStringLiteral("2026-03-10 09:00"));
    EXPECT_DOUBLE_EQ(fixed.fireDate(), utcAt("2026-03-10 08:00"));
}

TEST(LocalNotification, DailyAlarmInTheSpringGapRingsAfterTheClockJumps)
{
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");   // 29 March 2026: 02:00 jumps to 03:00
    LocalNotification n;
    n.setFireDate(localAt("2026-03-27 02:30"));
    n.repeatInterval = RepeatInterval::Day;
    // 02:30 doesn't exist on the 29th. Taken at the winter offset of one hour it is 01:30 UTC,
    // which the clock then shows as 03:30.
    EXPECT_DOUBLE_EQ(nextOccurrenceAfter(n, localAt("2026-03-28 03:00")), utcAt("2026-03-29 01:30"));
    // The shift lasts one day: the next ring is back at 02:30, as the rule works from the stored
    // time of day and not from the previous ring.
    EXPECT_EQ(localText(nextOccurrenceAfter(n, utcAt("2026-03-29 01:30"))), QStringLiteral("2026-03-30 02:30"));
}

TEST(LocalNotification, JsonRoundTripKeepsEveryField)
{
    ZoneGuard zone("UTC0");
    LocalNotification n = alarmAt("2026-03-10 09:15", QStringLiteral("Pay rent"), 42);
    // Seconds and milliseconds are set to show that JSON keeps the time finer than the minute.
    n.fireTime = QTime(9, 15, 30, 250);
    n.repeatInterval = RepeatInterval::Month;
    n.repeatEvery = 3;
    n.repeatWeekdays = kMon | kThu;
    n.applicationIconBadgeNumber = 7;
    LocalNotification back;
    ASSERT_TRUE(LocalNotification::fromJson(n.toJson(), &back));
    EXPECT_EQ(back, n);
    EXPECT_EQ(back.todoEvent(), QStringLiteral("42"));
}

TEST(LocalNotification, JsonWithBadValuesIsRefused)
{
    const LocalNotification good = alarmAt("2026-03-10 09:00", QStringLiteral("x"), 1);
    // 0x80 is bit 7, one past Sunday's bit 6; a repeat of 0 would never advance.
    const struct { const char* key; QJsonValue value; } bad[] = {
        {"fireDay", QStringLiteral("2026-02-30")},
        {"fireTime", QStringLiteral("25:00")},
        {"repeatInterval", 3},
        {"repeatEvery", 0},
        {"repeatWeekdays", 0x80},
    };
    for (const auto& b : bad) {
        // Each round starts from a good record and replaces one value, so a refusal can only come
        // from that key.
        QJsonObject o = good.toJson();
        o.insert(QLatin1String(b.key), b.value);
        LocalNotification out;
        EXPECT_FALSE(LocalNotification::fromJson(o, &out)) << b.key;
    }
}

} // namespace
