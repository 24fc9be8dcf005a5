// A chosen day's list and the Today list's days hold what falls on that day:
// from its first second to the next day's, also on days of 23 or 25 hours and
// on days the clocks begin after midnight.

#include "list/model/ListRules.h"
#include "list/sections/ListSections.h"
#include "DaysWithoutMidnight.h"
#include "ZoneFiles.h"
#include "toolkit/dates/FunctionDates.h"

#include <gtest/gtest.h>

namespace {

struct DayCase {
    const char* zone;
    QDate day;
    const char* kind;
};

void PrintTo(const DayCase& c, std::ostream* os)
{
    *os << c.zone << ' ' << c.day.toString(Qt::ISODate).toStdString() << " (" << c.kind << ')';
}

class DayWindow : public ::testing::TestWithParam<DayCase> {};

} // namespace

TEST_P(DayWindow, ChosenDayAndTodaySlotsEndWhereTheNextDayBegins)
{
    const DayCase& c = GetParam();
    const FunctionDates dates(QString::fromLatin1(c.zone), QStringLiteral("en_US"));
    const double begin = zonefiles::dayBegin(c.zone, c.day);
    const double nextBegin = zonefiles::dayBegin(c.zone, c.day.addDays(1));
    const double afterNextBegin = zonefiles::dayBegin(c.zone, c.day.addDays(2));
    const double noon = begin + 12 * 3600;

    Data_Folder folder;
    folder.setIdx(4);
    folder.setFilter(0x11111);
    ListRules::RequestInput in;
    in.chosenDay = noon;
    const auto plan = ListRules::prepareRequest(folder, in, dates);
    EXPECT_EQ(plan.request.beginDate, begin);
    // The next day's all-day occurrence starts at nextBegin: not on this day's list;
    // the day's last second is.
    EXPECT_EQ(plan.request.endDate, nextBegin - 1);

    const SectionBuilder::TodoBounds t = SectionBuilder::boundsFor(noon, dates);
    EXPECT_EQ(t.b, begin);
    EXPECT_EQ(t.e, nextBegin - 1);
    EXPECT_EQ(t.b2, nextBegin);
    EXPECT_EQ(t.e2, afterNextBegin - 1);
}

namespace {

std::vector<DayCase> dayCases()
{
    std::vector<DayCase> out{
        {"America/Santiago", QDate(2026, 9, 6), "no midnight, 23 hours"},
        {"America/Santiago", QDate(2026, 9, 5), "the day before no midnight"},
        {"America/Santiago", QDate(2026, 4, 4), "25 hours, the repeated hour before midnight"},
        {"Africa/Cairo", QDate(2026, 4, 24), "23 hours"},
        {"Europe/London", QDate(2026, 3, 29), "23 hours"},
        {"Europe/London", QDate(2026, 10, 25), "25 hours"},
        {"America/New_York", QDate(2026, 3, 8), "23 hours"},
        {"America/New_York", QDate(2026, 11, 1), "25 hours"},
        {"Asia/Seoul", QDate(2026, 6, 12), "24 hours"},
        {"America/Mexico_City", QDate(2026, 7, 10), "24 hours"},
        {"Asia/Almaty", QDate(2026, 7, 10), "24 hours"},
    };
    // Every zone whose clocks skip a midnight this year and next, on that day.
    static QList<std::pair<QByteArray, QDate>> skipped = daysWithoutMidnight(2026) + daysWithoutMidnight(2027);
    for (const auto& [zone, day] : skipped)
        out.push_back({zone.constData(), day, "no midnight"});
    return out;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Days, DayWindow, ::testing::ValuesIn(dayCases()));
