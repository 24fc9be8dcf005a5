/*
 * Turns a time window and a country code into calendar items. loadHoliday() takes the years of the
 * window's two ends and runs one country's table, which feeds a Builder. The Builder resolves each
 * entry to a moment, and the two CreateHolidayNote functions drop what lies outside the window and
 * fill the rest through makeItem(). The tables can therefore propose a whole year without looking
 * at the window.
 */
#include "store/holidays/Holidays.h"

#include "toolkit/dates/FunctionDates.h"
#include "toolkit/dates/LunarCal.h"

#include <QColor>
#include <QLocale>

namespace Holidays {

namespace {

// Weekdays as the calendar numbers them.
constexpr int kSunday = 1;
constexpr int kMonday = 2;
constexpr int kThursday = 5;

// The two moments may lie anywhere in their days: they are widened to the start of firstDay and
// the end of lastDay.
Data_Note makeItem(const FunctionDates& dates, const QString& name, double firstDay, double lastDay,
                   bool isHoliday)
{
    Data_Note note;
    note.setNoteType(8);
    note.setTitle(name);
    note.setDuedate(dates.getDayBegin(firstDay));
    note.setCreatedate(dates.getDateEnd(lastDay));
    note.setExtraint1(1);
    note.setExtraint2(isHoliday ? 1 : 0);
    note.setCalColor(isHoliday ? QColor(Qt::red) : QColor(Qt::gray));
    note.setNodate(0);
    return note;
}

// Collects the items of one call, in the order they are made.
class Builder {
public:
    Builder(const FunctionDates& dates, double begin, double end)
        : dates_(dates), begin_(begin), end_(end) {}

    void day(const char* name, std::optional<double> date, bool isHoliday)
    {
        // A missing date, such as a lunar day outside the table, drops this entry alone, so one
        // failed conversion does not cost the rest of the list.
        if (!date)
            return;
        if (auto item = CreateHolidayNote(dates_, QString::fromUtf8(name), *date, isHoliday, begin_, end_))
            items_ << *item;
    }
    void fixed(const char* name, int year, int month, int d, bool isHoliday)
    {
        day(name, dates_.getDateFromDay(year, month, d, 0, 0), isHoliday);
    }
    // Weekdays count from Sunday as 1, so month 5, ordinal 3 and kMonday ask for the third Monday
    // of May: 20 May in 2024.
    void nthWeekday(const char* name, int year, int month, int ordinal, int weekday, bool isHoliday)
    {
        day(name, dates_.getDateFromDay(year, month, ordinal, weekday), isHoliday);
    }
    // A lunar day (never the leap month); skipped outside the lunar table.
    std::optional<double> lunar(int year, int month, int d)
    {
        // A conversion leaves its solar date inside lunar_, so it must be read before the next one
        // overwrites it.
        if (!lunar_.LunarToSolar(year, month, d, false))
            return std::nullopt;
        return dates_.getDateFromDay(lunar_.sunYear(), lunar_.sunMonth(), lunar_.sunDay(), 0, 0);
    }
    // Three days: the day before the lunar day, the day itself and the day after.
    void lunarThreeDays(const char* name, int year, int month, int d)
    {
        const auto date = lunar(year, month, d);
        if (!date)
            return;
        // With the lunar new year of 2024 on 10 February, first is 9 February and the item runs to
        // the end of 11 February.
        const double first = dates_.getDateFromOffsetDay(*date, -1);
        if (auto item = CreateHolidayNoteForMultipleDays(dates_, QString::fromUtf8(name), first, 3, true,
                                                         begin_, end_))
            items_ << *item;
    }

    const FunctionDates& dates() const { return dates_; }
    QList<Data_Note> items() const { return items_; }

private:
    const FunctionDates& dates_;
    double begin_;
    double end_;
    LunarCal lunar_;   // one converter for the whole call
    QList<Data_Note> items_;
};

// Items come out in the order of these calls, not by date: 1 March stands before 1 January.
void korea(Builder& b, int y, int e)
{
    const bool twoYears = e != y;
    b.fixed("삼일절", y, 3, 1, true);
    b.fixed("만우절", y, 4, 1, false);
    b.fixed("광복절", y, 8, 15, true);
    b.fixed("개천절", y, 10, 3, true);
    b.fixed("어린이날", y, 5, 5, true);
    b.fixed("신정", y, 1, 1, true);
    b.fixed("성탄절", y, 12, 25, true);
    // Of the later year only the entries repeated under twoYears are made, so the tables suit a
    // window of about a month, not one of a full year.
    if (twoYears) {
        b.fixed("신정", e, 1, 1, true);
        b.fixed("성탄절", e, 12, 25, true);
    }
    b.fixed("현충일", y, 6, 6, true);
    b.fixed("한글날", y, 10, 9, true);
    b.fixed("제헌절", y, 7, 17, false);
    b.fixed("어버이 날", y, 5, 8, false);
    b.fixed("근로자의 날", y, 5, 1, false);
    b.fixed("스승의 날", y, 5, 15, false);
    b.nthWeekday("성년의 날", y, 5, 3, kMonday, false);
    b.fixed("발렌타인데이", y, 2, 14, false);
    b.lunarThreeDays("설날", y, 1, 1);
    if (twoYears)
        b.lunarThreeDays("설날", e, 1, 1);
    b.day("석가탄신일", b.lunar(y, 4, 8), true);
    b.lunarThreeDays("추석", y, 8, 15);
}

// The last Monday of May: the highest ordinal that still lies in May.
std::optional<double> memorialDay(const FunctionDates& dates, int year)
{
    // Counts down from more Mondays than a month can hold; the month check passes over dates that
    // have run into June. In 2024 the answer is 27 May.
    for (int ordinal = 6; ordinal >= 1; --ordinal) {
        const auto d = dates.getDateFromDay(year, 5, ordinal, kMonday);
        if (d && dates.getMonthInt(*d) == 5)
            return d;
    }
    return std::nullopt;
}

void unitedStates(Builder& b, int y, int e)
{
    const bool twoYears = e != y;
    const FunctionDates& dates = b.dates();
    b.fixed("New Year's Day", y, 1, 1, true);
    b.fixed("Epiphany", y, 1, 6, false);
    b.nthWeekday("Martin Luther King's Birthday", y, 1, 3, kMonday, true);
    if (twoYears) {
        b.fixed("New Year's Day", e, 1, 1, true);
        b.fixed("Epiphany", e, 1, 6, false);
        b.nthWeekday("Martin Luther King's Birthday", e, 1, 3, kMonday, true);
    }
    b.fixed("Lincoln's Birthday", y, 2, 12, false);
    b.fixed("Valentine's Day", y, 2, 14, false);
    b.fixed("St. Patrick's Day", y, 3, 17, false);
    b.fixed("April Fools' Day", y, 4, 1, false);
    b.fixed("May Day", y, 5, 1, false);
    b.fixed("Flag Day", y, 6, 14, false);
    b.fixed("Independence Day", y, 7, 4, true);
    b.fixed("Woman Suffrage", y, 8, 26, false);
    b.fixed("Halloween", y, 10, 31, false);
    b.fixed("Veterans Day", y, 11, 11, true);
    b.fixed("Human Right Day", y, 12, 10, false);
    b.fixed("Christmas", y, 12, 25, true);
    b.nthWeekday("President's Day", y, 2, 3, kMonday, true);
    if (twoYears) {
        b.fixed("Human Right Day", e, 12, 10, false);
        b.fixed("Christmas", e, 12, 25, true);
        b.nthWeekday("President's Day", e, 2, 3, kMonday, true);
    }
    b.fixed("Washington's Birthday", y, 2, 22, false);
    b.nthWeekday("Mother's Day", y, 5, 2, kSunday, false);
    b.nthWeekday("Father's Day", y, 6, 3, kSunday, false);
    b.nthWeekday("Labor Day", y, 9, 1, kMonday, true);
    b.nthWeekday("Columbus Day", y, 10, 2, kMonday, true);
    // The Tuesday after the first Monday need not be the first Tuesday: November 2022 began on a
    // Tuesday, its first Monday was the 7th, and so the day is the 8th.
    if (const auto firstMonday = dates.getDateFromDay(y, 11, 1, kMonday))
        b.day("Election Day", dates.getDateFromOffsetDay(*firstMonday, 1), false);
    b.nthWeekday("Thanks Giving Day", y, 11, 4, kThursday, true);
    b.day("Memorial Day", memorialDay(dates, y), true);
}

} // namespace

QString currentCountry()
{
    return QLocale::territoryToCode(QLocale::system().territory());
}

std::optional<Data_Note> CreateHolidayNote(const FunctionDates& dates, const QString& name, double day,
                                           bool isHoliday, double windowBegin, double windowEnd)
{
    // Only the starting moment is compared: a window that opens at noon leaves out that day's
    // holiday, so windows should begin at midnight.
    if (day < windowBegin || day > windowEnd)
        return std::nullopt;
    return makeItem(dates, name, day, day, isHoliday);
}

std::optional<Data_Note> CreateHolidayNoteForMultipleDays(const FunctionDates& dates,
                                                          const QString& name, double firstDay,
                                                          int daysCount, bool isHoliday,
                                                          double windowBegin, double windowEnd)
{
    // The first day counts, so 3 days end at offset 2; a count of 0 or less is taken as one day.
    const double lastDay = dates.getDateFromOffsetDay(firstDay, std::max(1, daysCount) - 1);
    const double lastSecond = dates.getDateEnd(lastDay);
    // Any of its days in the window shows it, also when the window starts on
    // its second or third day.
    if (firstDay > windowEnd || lastSecond < windowBegin)
        return std::nullopt;
    return makeItem(dates, name, firstDay, lastDay, isHoliday);
}

QList<Data_Note> loadHoliday(const FunctionDates& dates, double windowBegin, double windowEnd,
                             const QString& country)
{
    const QString code = country.toUpper();
    if (code != QLatin1String("KR") && code != QLatin1String("US"))
        return {};
    // A window from 30 December 2024 to 2 February 2025 gives y 2024 and e 2025; 1 January is then
    // proposed for both years and the window keeps the later one.
    const int y = dates.getYearInt(windowBegin);
    const int e = dates.getYearInt(windowEnd);
    Builder b(dates, windowBegin, windowEnd);
    if (code == QLatin1String("KR"))
        korea(b, y, e);
    else
        unitedStates(b, y, e);
    return b.items();
}

} // namespace Holidays
