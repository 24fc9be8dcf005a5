/*
 * Checks the date arithmetic for calendar events: default spans for new ones, the span after a
 * move to another day, and the choices offered when adding something on a day. Dates are seconds,
 * while moves are expected to follow the calendar and wall clock of the zone held by the
 * FunctionDates object passed in. Most tests therefore build the start, end and target from
 * calendar dates, call movedToDay, and compare with a span built from calendar dates again. Zones
 * with daylight saving make the two ways of counting differ, and Seoul serves where no change
 * should interfere.
 */
#include "list/events/EventDates.h"

#include "DaysWithoutMidnight.h"

#include <gtest/gtest.h>

namespace {

// The two kinds of event treat a given time differently: a quick event keeps 09:30 exactly, while
// a new event rounds it up to 10:00. Without a given time both take the next full hour after now,
// so 14:20 becomes 15:00.
TEST(EventDatesTest, QuickAndNewEventsStartOnTheHourAndLastOneHour)
{
    const FunctionDates dates(QStringLiteral("Asia/Seoul"), QStringLiteral("en_US"));
    const auto at = [&](int h, int m) { return *dates.getDateFromDay(2026, 12, 12, h, m); };
    EXPECT_EQ(EventDates::quickEventSpan(std::nullopt, at(14, 20), dates), (EventDates::Span{at(15, 0), at(16, 0)}));
    EXPECT_EQ(EventDates::quickEventSpan(at(9, 30), at(14, 20), dates), (EventDates::Span{at(9, 30), at(10, 30)}));
    EXPECT_EQ(EventDates::newEventSpan(std::nullopt, at(14, 20), dates), (EventDates::Span{at(15, 0), at(16, 0)}));
    EXPECT_EQ(EventDates::newEventSpan(at(9, 30), at(14, 20), dates), (EventDates::Span{at(10, 0), at(11, 0)}));
    // 23:40 rolls into the next day.
    EXPECT_EQ(EventDates::quickEventSpan(std::nullopt, at(23, 40), dates).start,
              *dates.getDateFromDay(2026, 12, 13, 0, 0));
}

// A timed event takes only the date from the target day. Its wall time of 10:00 stays, and its
// length of 5400 seconds is added to the new start.
TEST(EventDatesTest, AMovedEventKeepsItsTimeAndLengthAcrossADaylightSavingChange)
{
    const FunctionDates dates(QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
    // Friday 27 March 2026 10:00-11:30 (winter time) to Monday 30 March (summer time).
    const double start = *dates.getDateFromDay(2026, 3, 27, 10, 0);
    const double end = *dates.getDateFromDay(2026, 3, 27, 11, 30);
    const double day = *dates.getDateFromDay(2026, 3, 30, 0, 0);
    const EventDates::Span s = EventDates::movedToDay(start, end, false, day, dates);
    EXPECT_EQ(s.start, *dates.getDateFromDay(2026, 3, 30, 10, 0));
    EXPECT_EQ(s.end - s.start, 5400.0);
    EXPECT_EQ(s.end, *dates.getDateFromDay(2026, 3, 30, 11, 30));
    // Whole days in seconds would have given 11:00: the wall time is what moves.
    EXPECT_NE(s.start, start + 3 * 86400.0);
}

TEST(EventDatesTest, AllDayEventsMoveToTheDayItself)
{
    const FunctionDates dates(QStringLiteral("Asia/Seoul"), QStringLiteral("en_US"));
    const double start = *dates.getDateFromDay(2026, 12, 1, 0, 0);
    // The last second of the second day, so the span is 172799 seconds long.
    const double end = start + 2 * 86400 - 1;   // two days
    // The target is 13:00 on the 9th; an all-day event ignores that hour and starts at midnight.
    const EventDates::Span s = EventDates::movedToDay(start, end, true, *dates.getDateFromDay(2026, 12, 9, 13, 0), dates);
    EXPECT_EQ(s.start, *dates.getDateFromDay(2026, 12, 9, 0, 0));
    EXPECT_EQ(s.end - s.start, end - start);
}

// The number of days is what must stay, so the length in seconds may change. An event on 28 March
// in Berlin lasts 86399 seconds to its last second; on 29 March, a day of 23 hours, it must last
// 82799. Keeping the old length would end it at 00:59:59 on the 30th.
TEST(EventDatesTest, AnAllDayEventKeepsItsDaysAcrossADaylightSavingChange)
{
    struct Row {
        const char* zone;
        int fromMonth, fromDay, lastMonth, lastDay;   // the event's first and last day (2026)
        int toMonth, toDay;                           // dropped on
        int wantLastMonth, wantLastDay;
    };
    const Row rows[] = {
        {"Europe/London", 4, 10, 4, 12, 3, 27, 3, 29},    // summer back to winter time
        {"Europe/London", 3, 27, 3, 29, 4, 10, 4, 12},    // winter forward to summer time
        {"Europe/Berlin", 10, 23, 10, 26, 10, 30, 11, 2}, // back across the autumn change
        {"Europe/Berlin", 3, 28, 3, 28, 3, 29, 3, 29},    // one day onto the 23-hour day
        {"America/New_York", 11, 1, 11, 1, 10, 31, 10, 31}, // from the 25-hour day
        {"Asia/Seoul", 12, 1, 12, 2, 12, 9, 12, 10},      // no change between
    };
    for (const Row& r : rows) {
        const FunctionDates dates(QString::fromLatin1(r.zone), QStringLiteral("en_US"));
        const double start = *dates.getDateFromDay(2026, r.fromMonth, r.fromDay, 0, 0);
        // An hour in the middle of the day, to show that the drop's time has no effect on the
        // result.
        const double day = *dates.getDateFromDay(2026, r.toMonth, r.toDay, 13, 0);
        const double wantStart = *dates.getDateFromDay(2026, r.toMonth, r.toDay, 0, 0);
        // Both ways an all-day end is kept: the last second of the last day,
        // and the next day's midnight.
        const double lastSecond = dates.getDayEnd(*dates.getDateFromDay(2026, r.lastMonth, r.lastDay, 0, 0));
        const double wantLastSecond = dates.getDayEnd(*dates.getDateFromDay(2026, r.wantLastMonth, r.wantLastDay, 0, 0));
        const std::string at = std::string(r.zone) + " " + std::to_string(r.fromMonth) + "/" + std::to_string(r.fromDay);
        EXPECT_EQ(EventDates::movedToDay(start, lastSecond, true, day, dates),
                  (EventDates::Span{wantStart, wantLastSecond})) << at;
        // An end at the next midnight must stay at a midnight. Were it counted as part of the
        // following day, the event would grow by one day.
        EXPECT_EQ(EventDates::movedToDay(start, lastSecond + 1, true, day, dates),
                  (EventDates::Span{wantStart, wantLastSecond + 1})) << at;
    }
}

// A drop moves an all-day event by dates: it keeps its number of days across
// either daylight-saving change, forward and back (1, 2 and 3 days).
TEST(EventDatesTest, ADroppedAllDayEventKeepsItsNumberOfDays)
{
    const FunctionDates dates(QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
    struct Move {
        const char* name;
        QDate from, to;
    };
    // Spans of up to three days from these dates stop short of 29 March and 25 October, so each
    // day in them has 24 hours and only the distance moved crosses a change. From 26 to 31 March
    // is 119 hours instead of 120, and from 22 to 27 October 121.
    const Move moves[] = {
        {"across the spring change, forward", QDate(2026, 3, 26), QDate(2026, 3, 31)},
        {"across the spring change, back", QDate(2026, 3, 31), QDate(2026, 3, 26)},
        {"across the autumn change, forward", QDate(2026, 10, 22), QDate(2026, 10, 27)},
        {"across the autumn change, back", QDate(2026, 10, 27), QDate(2026, 10, 22)},
        {"no change, forward", QDate(2026, 6, 10), QDate(2026, 6, 15)},
        {"no change, back", QDate(2026, 6, 15), QDate(2026, 6, 10)},
    };
    const auto at = [&](const QDate& d, int hour) { return *dates.getDateFromDay(d.year(), d.month(), d.day(), hour, 0); };
    for (const Move& m : moves)
        for (const int length : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(length) + " day(s), " + m.name);
            // The first day counts too, so a length of 1 adds no days and ends on the first day
            // itself.
            const double lastSecond = dates.getDayEnd(at(m.from.addDays(length - 1), 0));
            const EventDates::Span s = EventDates::movedToDay(at(m.from, 0), lastSecond, true, at(m.to, 13), dates);
            EXPECT_EQ(s.start, at(m.to, 0));
            EXPECT_EQ(s.end, dates.getDayEnd(at(m.to.addDays(length - 1), 0)));
        }
}

// Dropped onto or off a day whose midnight never comes (every such zone of
// the system in 2026), an all-day event lands on the day it was dropped on
// and keeps its number of days.
TEST(EventDatesTest, ADroppedAllDayEventKeepsItsDaysWhereMidnightIsSkipped)
{
    const auto days = daysWithoutMidnight(2026);
    // The list comes from the system's zones; were it empty, the loops below would check nothing
    // and the test would pass.
    EXPECT_GE(days.size(), 4);
    for (const auto& [id, gap] : days)
        for (const int offset : {-1, 0, 1})
            for (const int length : {1, 2}) {
                const QDate first = gap.addDays(offset);
                // Offset -1 moves from the day before onto the day without midnight, 0 moves from
                // that day to the next, and 1 moves from the day after back onto it.
                const QDate to = first.addDays(offset == 1 ? -1 : 1);
                SCOPED_TRACE(id.toStdString() + " " + first.toString(Qt::ISODate).toStdString() + ", "
                             + std::to_string(length) + " day(s)");
                const FunctionDates dates(QString::fromLatin1(id), QStringLiteral("en_US"));
                const auto dayOf = [&](double t) {
                    const DateParts p = dates.getDateComponents(t);
                    return QDate(p.year, p.month, p.day);
                };
                // Days are named by their noon, because on the skipped day 00:00 does not exist
                // and can't serve as the input.
                const auto noon = [&](const QDate& d) { return *dates.getDateFromDay(d.year(), d.month(), d.day(), 12, 0); };
                const double start = dates.getDayBegin(noon(first));
                const double lastSecond = dates.getDayEnd(noon(first.addDays(length - 1)));
                // The start must lie on the intended day before the move means anything. On the
                // day without midnight it is the first moment that exists, which is later than
                // 00:00.
                ASSERT_EQ(dayOf(start), first);
                const EventDates::Span s = EventDates::movedToDay(start, lastSecond, true, noon(to), dates);
                EXPECT_EQ(dayOf(s.start), to);
                EXPECT_EQ(s.start, dates.getDayBegin(noon(to)));
                EXPECT_EQ(s.end, dates.getDayEnd(noon(to.addDays(length - 1))));
            }
}

TEST(EventDatesTest, RemindersMoveToTheDayAtTheirDueTime)
{
    const FunctionDates dates(QStringLiteral("Asia/Seoul"), QStringLiteral("en_US"));
    CalendarStore::DateComponents due;
    due.year = 2026; due.month = 12; due.day = 3; due.hour = 7; due.minute = 45;
    const double day = *dates.getDateFromDay(2026, 12, 20, 0, 0);
    // Only the hour and minute of the due date are used; its own day, the 3rd, is replaced by the
    // 20th.
    EXPECT_EQ(EventDates::reminderOnDay(due, day, dates), *dates.getDateFromDay(2026, 12, 20, 7, 45));
    // An hour and minute of -1 stand for a due date without a time, and the result is then the
    // given day itself.
    due.hour = due.minute = -1;
    EXPECT_EQ(EventDates::reminderOnDay(due, day, dates), day);
}

TEST(EventDatesTest, AddOnDayRowMask)
{
    // A to-do folder whose filter allows notes and to-dos.
    EXPECT_EQ(EventDates::addOnDayRowMask(0x1 | 0x10, 7.0, true, true), 0x1001);
    EXPECT_EQ(EventDates::addOnDayRowMask(0x1111 | 0x10000 | 0x1000000, 7.0, true, true), 0x111111);
    // The same filter bits as in the next check, but with both flags false no row is left.
    EXPECT_EQ(EventDates::addOnDayRowMask(0x10000 | 0x1000000, 7.0, false, false), 0);
    EXPECT_EQ(EventDates::addOnDayRowMask(0x10000 | 0x1000000, 5.0, true, true), 0x100000);
    // The kinds by row explain the masks: 0x1001 has hex digits 0 and 3 set, and rows 0 and 3 here
    // are kinds 0 and 1, the note and the to-do. Row 6 gives kind 0 again, like row 0.
    const int kinds[] = {0, 4, 3, 1, 7, 2, 0};
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(EventDates::addOnDayKind(row), kinds[row]);
}

// A date comes back only for folder -2 with tab 1, 2 or 3, and it must equal what
// getDuedateForTodayMode gives for that tab. Tabs 0 and 4 lie just outside the range, and folder 5
// gets no date even with a valid tab.
TEST(EventDatesTest, TodayTabDatesOnlyInTheTodayFolder)
{
    const FunctionDates dates(QStringLiteral("Asia/Seoul"), QStringLiteral("en_US"));
    for (int tab : {1, 2, 3})
        EXPECT_EQ(EventDates::todayTabDate(-2, tab, 1, dates), dates.getDuedateForTodayMode(tab, 1)) << tab;
    EXPECT_FALSE(EventDates::todayTabDate(-2, 0, 1, dates));
    EXPECT_FALSE(EventDates::todayTabDate(-2, 4, 1, dates));
    EXPECT_FALSE(EventDates::todayTabDate(5, 1, 1, dates));
}

} // namespace
