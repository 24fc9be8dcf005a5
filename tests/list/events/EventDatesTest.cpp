#include "list/events/EventDates.h"

#include <gtest/gtest.h>

namespace {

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
    const double end = start + 2 * 86400 - 1;   // two days
    const EventDates::Span s = EventDates::movedToDay(start, end, true, *dates.getDateFromDay(2026, 12, 9, 13, 0), dates);
    EXPECT_EQ(s.start, *dates.getDateFromDay(2026, 12, 9, 0, 0));
    EXPECT_EQ(s.end - s.start, end - start);
}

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
        const double day = *dates.getDateFromDay(2026, r.toMonth, r.toDay, 13, 0);
        const double wantStart = *dates.getDateFromDay(2026, r.toMonth, r.toDay, 0, 0);
        // Both ways an all-day end is kept: the last second of the last day,
        // and the next day's midnight.
        const double lastSecond = dates.getDayEnd(*dates.getDateFromDay(2026, r.lastMonth, r.lastDay, 0, 0));
        const double wantLastSecond = dates.getDayEnd(*dates.getDateFromDay(2026, r.wantLastMonth, r.wantLastDay, 0, 0));
        const std::string at = std::string(r.zone) + " " + std::to_string(r.fromMonth) + "/" + std::to_string(r.fromDay);
        EXPECT_EQ(EventDates::movedToDay(start, lastSecond, true, day, dates),
                  (EventDates::Span{wantStart, wantLastSecond})) << at;
        EXPECT_EQ(EventDates::movedToDay(start, lastSecond + 1, true, day, dates),
                  (EventDates::Span{wantStart, wantLastSecond + 1})) << at;
    }
}

TEST(EventDatesTest, RemindersMoveToTheDayAtTheirDueTime)
{
    const FunctionDates dates(QStringLiteral("Asia/Seoul"), QStringLiteral("en_US"));
    CalendarStore::DateComponents due;
    due.year = 2026; due.month = 12; due.day = 3; due.hour = 7; due.minute = 45;
    const double day = *dates.getDateFromDay(2026, 12, 20, 0, 0);
    EXPECT_EQ(EventDates::reminderOnDay(due, day, dates), *dates.getDateFromDay(2026, 12, 20, 7, 45));
    due.hour = due.minute = -1;
    EXPECT_EQ(EventDates::reminderOnDay(due, day, dates), day);
}

TEST(EventDatesTest, AddOnDayRowMask)
{
    // A to-do folder whose filter allows notes and to-dos.
    EXPECT_EQ(EventDates::addOnDayRowMask(0x1 | 0x10, 7.0, true, true), 0x1001);
    EXPECT_EQ(EventDates::addOnDayRowMask(0x1111 | 0x10000 | 0x1000000, 7.0, true, true), 0x111111);
    EXPECT_EQ(EventDates::addOnDayRowMask(0x10000 | 0x1000000, 7.0, false, false), 0);
    EXPECT_EQ(EventDates::addOnDayRowMask(0x10000 | 0x1000000, 5.0, true, true), 0x100000);
    const int kinds[] = {0, 4, 3, 1, 7, 2, 0};
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(EventDates::addOnDayKind(row), kinds[row]);
}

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
