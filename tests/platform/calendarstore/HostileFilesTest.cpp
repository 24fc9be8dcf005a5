// Calendar files written to hurt: dates libical quietly moves elsewhere, rules
// that never match, and rules that would expand millions of occurrences. Each
// is refused or bounded with one warning, and the rest of its folder loads.

#include "CalendarFixture.h"

#include <QFile>

using namespace CalendarStore;
using namespace CalendarStoreTest;

namespace {

const QString kWeekly = QStringLiteral("weekly-standup@example.com");

QByteArray hostile(const char* name)
{
    // Read from the source data, not from the copied tree: SetUp copies just the vdir folder, so
    // each test places the hostile files it wants in work itself.
    return readAll(QStringLiteral(VQ_CALSTORE_DATA "/hostile/") + QLatin1String(name));
}

QStringList mentioning(const QStringList& warnings, const QString& name)
{
    QStringList out;
    for (const QString& w : warnings)
        if (w.contains(name))
            out.append(w);
    return out;
}

double utc(int y, int mo, int d)
{
    // Whole seconds are exact in a double, so the tests may compare start times with EXPECT_EQ.
    return double(QDateTime(QDate(y, mo, d), QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
}

// Occurrences of uid in [from, to).
QList<EventItem> occurrences(EventStore& store, const QString& uid, double from, double to)
{
    QList<EventItem> out;
    for (const EventItem& e : store.eventsMatchingPredicate(EventStore::predicateForEvents(from, to, std::nullopt)))
        if (e.eventIdentifier == uid)
            out.append(e);
    return out;
}

} // namespace

TEST_F(StoreTest, FilesWithDatesThatDoNotExistAreRefusedWithOneWarning)
{
    // Each holds uid "a" or "x" with a start such as 2026-01-56 that libical
    // accepts and normalises; the store must not keep a NaN start.
    const char* const files[] = {"ics_nan_key.ics", "ics_nan_allday.ics", "ics_nan_duration.ics"};
    for (const char* name : files)
        writeFile(path(QStringLiteral("work/") + QLatin1String(name)), hostile(name));

    // Has to exist before the store is opened, because the files are read and warned about from
    // then on.
    WarningCollector collector;
    auto store = openStore();
    // Makes the store read its folders again; the count of one below therefore also shows that an
    // unchanged bad file is not reported twice.
    store->reset();
    for (const char* name : files)
        EXPECT_EQ(mentioning(collector.warnings(), QLatin1String(name)).size(), 1) << name;
    EXPECT_FALSE(store->eventWithIdentifier(QStringLiteral("a")).has_value());
    EXPECT_FALSE(store->eventWithIdentifier(QStringLiteral("x")).has_value());
    // The weekly series lives in the same work folder as the bad files, so finding it shows that a
    // refused file does not take its neighbours with it.
    EXPECT_TRUE(store->eventWithIdentifier(kWeekly).has_value());
    EXPECT_FALSE(occurrences(*store, kWeekly, local(2026, 11, 1), local(2026, 12, 31)).isEmpty());
}

TEST_F(StoreTest, OtherDatesThatLibicalWouldMoveAreRefusedToo)
{
    struct Case { const char* name; const char* lines; };
    // Each entry has one impossible part: hour 25, 29 February in 2027 (not a leap year), month
    // 13, then day 32, 40 or 99 in DTEND, EXDATE or UNTIL. In the last three DTSTART itself is
    // valid, yet the whole event must be refused, not just the bad property.
    const Case cases[] = {
        {"hour25.ics", "DTSTART:20261201T250000Z\n"},
        {"feb29.ics", "DTSTART;VALUE=DATE:20270229\n"},
        {"month13.ics", "DTSTART:20261301T100000\n"},
        {"badend.ics", "DTSTART:20261201T100000Z\nDTEND:20261232T100000Z\n"},
        {"badexdate.ics", "DTSTART:20261201T100000Z\nRRULE:FREQ=DAILY\nEXDATE:20261240T100000Z\n"},
        {"baduntil.ics", "DTSTART:20261201T100000Z\nRRULE:FREQ=DAILY;UNTIL=20261299T000000Z\n"},
    };
    // The file name doubles as the UID, so one string finds both the warning and the event.
    for (const Case& c : cases)
        writeFile(path(QStringLiteral("work/") + QLatin1String(c.name)),
                  QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:") + c.name + "\n" + c.lines
                      + "END:VEVENT\nEND:VCALENDAR\n");
    WarningCollector collector;
    auto store = openStore();
    for (const Case& c : cases) {
        EXPECT_EQ(mentioning(collector.warnings(), QLatin1String(c.name)).size(), 1) << c.name;
        EXPECT_FALSE(store->eventWithIdentifier(QLatin1String(c.name)).has_value()) << c.name;
    }
    EXPECT_TRUE(store->eventWithIdentifier(kWeekly).has_value());
}

TEST_F(StoreTest, ARuleThatCanNeverMatchKeepsItsFirstOccurrenceOnly)
{
    // FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30 from 2026-01-01 00:00 UTC.
    writeFile(path(QStringLiteral("work/ics_secondly_feb30.ics")), hostile("ics_secondly_feb30.ics"));
    WarningCollector collector;
    auto store = openStore();
    // The window takes in the whole of 2026, so a 30 February moved into March would show up as a
    // second occurrence.
    const QList<EventItem> found = occurrences(*store, QStringLiteral("a"), utc(2025, 12, 1), utc(2027, 1, 1));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].startDate, utc(2026, 1, 1));
    // The result is dropped on purpose: a second query over February itself must not add another
    // warning to the one counted next.
    occurrences(*store, QStringLiteral("a"), utc(2026, 2, 1), utc(2026, 3, 1));
    EXPECT_EQ(mentioning(collector.warnings(), QStringLiteral("ics_secondly_feb30.ics")).size(), 1);
    EXPECT_FALSE(occurrences(*store, kWeekly, local(2026, 11, 1), local(2026, 12, 31)).isEmpty());
}

TEST_F(StoreTest, RulesThatCouldStepForYearsInsideOneStepAreCutOff)
{
    struct Case { const char* name; const char* rule; };
    // The first two rules have no match at all, as April and June have no 31st day counted from
    // the end either. The leap rule first matches on 2028-02-29, 789 days or 1,136,160 minutes
    // after the start. The last two do match inside the window, for example on Monday 2026-01-05,
    // but are still expected to give their first occurrence alone.
    const Case cases[] = {
        {"feb31-daily.ics", "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=31"},
        {"apr31-yearly.ics", "FREQ=YEARLY;BYMONTH=4,6;BYMONTHDAY=-31"},
        {"minutely-leap.ics", "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=29"},
        {"hourly-mondays.ics", "FREQ=HOURLY;BYDAY=MO"},
        {"secondly-at-3.ics", "FREQ=SECONDLY;BYHOUR=3"},
    };
    for (const Case& c : cases)
        writeFile(path(QStringLiteral("work/") + QLatin1String(c.name)),
                  QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:") + c.name
                      + "\nDTSTART:20260101T000000Z\nRRULE:" + c.rule + "\nEND:VEVENT\nEND:VCALENDAR\n");
    WarningCollector collector;
    auto store = openStore();
    for (const Case& c : cases) {
        // Counted ahead of the query for this series; for the first entry no query has run yet, so
        // its warning must come while the store opens.
        EXPECT_EQ(mentioning(collector.warnings(), QLatin1String(c.name)).size(), 1) << c.name;
        const QList<EventItem> found = occurrences(*store, QLatin1String(c.name), utc(2025, 12, 1), utc(2026, 6, 1));
        ASSERT_EQ(found.size(), 1) << c.name;
        EXPECT_EQ(found[0].startDate, utc(2026, 1, 1)) << c.name;
    }
}

TEST_F(StoreTest, ASeriesOfAHundredSecondlyRulesIsCutOffOnceWithItsFirstOccurrence)
{
    writeFile(path(QStringLiteral("work/ics_100_secondly_rrules.ics")), hostile("ics_100_secondly_rrules.ics"));
    WarningCollector collector;
    auto store = openStore();
    // The same window is asked for three times: the answer must stay the same, and the single
    // warning expected after the loop covers all three queries.
    for (int query = 0; query < 3; ++query) {
        const QList<EventItem> found = occurrences(*store, QStringLiteral("a"), utc(2026, 1, 1), utc(2026, 2, 1));
        ASSERT_EQ(found.size(), 1) << query;
        EXPECT_EQ(found[0].startDate, utc(2026, 1, 1));
    }
    EXPECT_EQ(mentioning(collector.warnings(), QStringLiteral("ics_100_secondly_rrules.ics")).size(), 1);
    EXPECT_FALSE(occurrences(*store, kWeekly, local(2026, 11, 1), local(2026, 12, 31)).isEmpty());
}

TEST_F(StoreTest, OrdinaryFrequentSeriesStayWithinTheirBudget)
{
    // Hourly for the calendar's whole 720-day view, and daily with a count:
    // both expand in full, and nothing is cut off.
    writeFile(path(QStringLiteral("work/hourly.ics")),
              "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:hourly\nDTSTART:20260101T000000Z\nDTEND:20260101T001000Z\n"
              "RRULE:FREQ=HOURLY\nEND:VEVENT\nEND:VCALENDAR\n");
    writeFile(path(QStringLiteral("work/daily.ics")),
              "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:daily\nDTSTART:19900101T090000Z\n"
              "RRULE:FREQ=DAILY;COUNT=15000\nEND:VEVENT\nEND:VCALENDAR\n");
    WarningCollector collector;
    auto store = openStore();
    const double from = utc(2026, 1, 1);
    // 720 days of 24 hours make 17,280 starts. The occurrence that begins exactly at the end of
    // the window is not counted, otherwise there would be 17,281.
    EXPECT_EQ(occurrences(*store, QStringLiteral("hourly"), from, from + 720 * 86400.0).size(), 720 * 24);
    // 15,000 days from 1990-01-01 end in 2031.
    EXPECT_EQ(occurrences(*store, QStringLiteral("daily"), utc(2026, 1, 1), utc(2026, 2, 1)).size(), 31);
    // Looks for the words of the cut-off warning, since the list itself need not be empty:
    // broken.ics in the copied work folder is still reported.
    EXPECT_TRUE(mentioning(collector.warnings(), QStringLiteral("cut off")).isEmpty())
        << collector.warnings().join(QLatin1Char('\n')).toStdString();
}
