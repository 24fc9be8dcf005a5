/*
 * Checks which holidays a time window yields for South Korea and the United States, in what order,
 * and when each begins and ends. A test first calls use(), which sets the zone, the country and
 * the FunctionDates that window() passes to Holidays::loadHoliday. Expected times come from at()
 * in that same zone, so both sides compare as epoch seconds. Each holiday is one Data_Note, its
 * duedate the first second and its createdate the last, even when it spans several days.
 */
#include "store/holidays/Holidays.h"
#include "toolkit/dates/FunctionDates.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Reads the date and time as wall-clock time in the named zone, so the expected seconds don't
// depend on the zone of the machine running the tests.
double local(const char* zone, int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(QByteArray(zone))).toSecsSinceEpoch());
}

// use() must run before window(), which dereferences dates_, null until then.
class HolidayWindow : public ::testing::Test {
protected:
    void use(const char* zone, const char* country)
    {
        // Only the pointer is kept, so the argument must outlive the test's use of it; the string
        // literals passed here do.
        zone_ = zone;
        country_ = QString::fromLatin1(country);
        dates_ = std::make_unique<FunctionDates>(QString::fromLatin1(zone), QStringLiteral("en_US"));
    }
    double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) const
    {
        return local(zone_, y, mo, d, h, mi, s);
    }
    // Holidays of the window from the start of the first day to the end of the last.
    QList<Data_Note> window(int y1, int m1, int d1, int y2, int m2, int d2) const
    {
        return Holidays::loadHoliday(*dates_, at(y1, m1, d1), at(y2, m2, d2, 23, 59, 59), country_);
    }
    static QStringList titles(const QList<Data_Note>& items)
    {
        QStringList out;
        for (const Data_Note& n : items)
            out << n.title();
        return out;
    }
    // Returns the first match, or null when the title is absent. The pointer leads into the list:
    // on a temporary window() it may be read only within the same expression, and to keep it the
    // list must be kept too.
    static const Data_Note* find(const QList<Data_Note>& items, const QString& title)
    {
        for (const Data_Note& n : items)
            if (n.title() == title)
                return &n;
        return nullptr;
    }

    const char* zone_ = "";
    QString country_;
    std::unique_ptr<FunctionDates> dates_;
};

} // namespace

TEST_F(HolidayWindow, OtherCountriesHaveNone)
{
    use("Asia/Tokyo", "JP");
    EXPECT_TRUE(window(2013, 1, 1, 2013, 12, 31).isEmpty());
    // The Seoul zone alone brings no Korean holidays; the country decides.
    use("Asia/Seoul", "");
    EXPECT_TRUE(window(2013, 1, 1, 2013, 12, 31).isEmpty());
}

TEST_F(HolidayWindow, KoreanMayInTableOrderWithFields)
{
    use("Asia/Seoul", "KR");
    const auto items = window(2013, 5, 1, 2013, 5, 31);
    // The order is not by date: 성년의 날 on the 20th stands before 석가탄신일 on the 17th.
    EXPECT_EQ(titles(items), QStringList({"어린이날", "어버이 날", "근로자의 날", "스승의 날", "성년의 날",
                                          "석가탄신일"}));
    const Data_Note* children = find(items, "어린이날");
    ASSERT_TRUE(children);
    EXPECT_EQ(children->notetype(), 8);
    EXPECT_EQ(children->duedate(), at(2013, 5, 5));
    EXPECT_EQ(children->createdate(), at(2013, 5, 5, 23, 59, 59));
    EXPECT_EQ(children->extraint1(), 1);
    // This value and the colour differ together: 1 with red here, 0 with gray for 어버이 날 below.
    EXPECT_EQ(children->extraint2(), 1);
    EXPECT_EQ(children->nodate(), 0);
    EXPECT_EQ(children->calColor(), QColor(Qt::red));
    const Data_Note* parents = find(items, "어버이 날");
    ASSERT_TRUE(parents);
    EXPECT_EQ(parents->extraint2(), 0);
    EXPECT_EQ(parents->calColor(), QColor(Qt::gray));
    EXPECT_EQ(find(items, "성년의 날")->duedate(), at(2013, 5, 20));    // third Monday
    EXPECT_EQ(find(items, "석가탄신일")->duedate(), at(2013, 5, 17));  // lunar 4/8
}

TEST_F(HolidayWindow, KoreanLunarNewYearSpansThreeDays)
{
    use("Asia/Seoul", "KR");
    const auto items = window(2013, 2, 1, 2013, 2, 28);
    EXPECT_EQ(titles(items), QStringList({"발렌타인데이", "설날"}));
    const Data_Note* seol = find(items, "설날");
    // Lunar 1/1 of 2013 is 10 February; the single entry runs from the day before to the day
    // after, 9 to 11 February.
    EXPECT_EQ(seol->duedate(), at(2013, 2, 9));
    EXPECT_EQ(seol->createdate(), at(2013, 2, 11, 23, 59, 59));
    EXPECT_EQ(seol->extraint2(), 1);
}

TEST_F(HolidayWindow, ChuseokBeginningOnTheWindowsLastDay)
{
    use("Asia/Seoul", "KR");
    // Lunar 8/15 of 2020 is 1 October: the holiday runs 30 September to 2 October.
    const auto items = window(2020, 9, 1, 2020, 9, 30);
    ASSERT_EQ(titles(items), QStringList({"추석"}));
    EXPECT_EQ(items[0].duedate(), at(2020, 9, 30));
    // The end is not cut to the window, which closes two days earlier.
    EXPECT_EQ(items[0].createdate(), at(2020, 10, 2, 23, 59, 59));
}

TEST_F(HolidayWindow, SeveralDaysShowWhenTheWindowStartsOnALaterDay)
{
    use("Asia/Seoul", "KR");
    // Both days lie inside the holiday, so it is found though it began before the window, and it
    // keeps its true start of 30 September.
    for (int firstDay : {1, 2}) {
        const auto items = window(2020, 10, firstDay, 2020, 10, 31);
        const Data_Note* chuseok = find(items, "추석");
        ASSERT_TRUE(chuseok) << "window from 1" << firstDay;
        EXPECT_EQ(chuseok->duedate(), at(2020, 9, 30));
        EXPECT_EQ(chuseok->createdate(), at(2020, 10, 2, 23, 59, 59));
    }
    // The holiday's last second is 2 October 23:59:59, so a window from the 3rd misses it.
    EXPECT_FALSE(find(window(2020, 10, 3, 2020, 10, 31), "추석"));
}

TEST_F(HolidayWindow, WindowAcrossNewYear)
{
    use("Asia/Seoul", "KR");
    // The window begins in 2012, yet the holiday belongs to 2013: the end's year has to be
    // searched as well.
    EXPECT_EQ(titles(window(2012, 12, 28, 2013, 1, 6)), QStringList({"신정"}));
    EXPECT_EQ(find(window(2012, 12, 28, 2013, 1, 6), "신정")->duedate(), at(2013, 1, 1));
    // 설날 of the end's year: lunar 1/1 of 2014 is 31 January.
    EXPECT_EQ(titles(window(2013, 12, 30, 2014, 1, 31)), QStringList({"신정", "설날"}));

    // A second use() replaces zone and country, so at() means New York time from here on.
    use("America/New_York", "US");
    // Epiphany is 6 January: a window to the 5th holds New Year's Day only.
    EXPECT_EQ(titles(window(2012, 12, 28, 2013, 1, 5)), QStringList({"New Year's Day"}));
    const auto us = window(2012, 12, 28, 2013, 1, 6);
    ASSERT_EQ(titles(us), QStringList({"New Year's Day", "Epiphany"}));
    EXPECT_EQ(us[0].duedate(), at(2013, 1, 1));
    EXPECT_EQ(us[1].duedate(), at(2013, 1, 6));
}

TEST_F(HolidayWindow, WindowEndsAreIncluded)
{
    use("Asia/Seoul", "KR");
    // Start and end are the same instant, midnight of 1 March, and the holiday beginning at that
    // second still counts.
    EXPECT_EQ(titles(Holidays::loadHoliday(*dates_, at(2013, 3, 1), at(2013, 3, 1), "KR")),
              QStringList({"삼일절"}));
    EXPECT_EQ(titles(Holidays::loadHoliday(*dates_, at(2013, 2, 20), at(2013, 3, 1), "KR")),
              QStringList({"삼일절"}));
    // One second past midnight 삼일절 drops out although its day is still running: a one-day holiday
    // is matched by its start, unlike 추석, which also shows from its later days.
    EXPECT_TRUE(Holidays::loadHoliday(*dates_, at(2013, 3, 1) + 1, at(2013, 3, 31), "KR").isEmpty());
}

TEST_F(HolidayWindow, UnitedStatesNovember)
{
    use("America/New_York", "US");
    // 1 November 2011 is a Tuesday; 1 November 2010 a Monday.
    const auto y2011 = window(2011, 11, 1, 2011, 11, 30);
    EXPECT_EQ(titles(y2011), QStringList({"Veterans Day", "Election Day", "Thanks Giving Day"}));
    // Election Day is the Tuesday after the first Monday, not simply the first Tuesday: in 2011
    // that Monday is the 7th, giving the 8th and not the 1st. In 2010 the Monday is the 1st,
    // giving the 2nd.
    EXPECT_EQ(find(y2011, "Election Day")->duedate(), at(2011, 11, 8));
    EXPECT_EQ(find(y2011, "Election Day")->extraint2(), 0);
    EXPECT_EQ(find(y2011, "Thanks Giving Day")->duedate(), at(2011, 11, 24));
    EXPECT_EQ(find(window(2010, 11, 1, 2010, 11, 30), "Election Day")->duedate(), at(2010, 11, 2));
}

TEST_F(HolidayWindow, MemorialDayIsTheLastMondayOfMay)
{
    use("America/New_York", "US");
    // The Mondays are 2, 9, 16, 23 and 30 May, so counting to the fourth would wrongly give the
    // 23rd.
    EXPECT_EQ(find(window(2016, 5, 1, 2016, 5, 31), "Memorial Day")->duedate(), at(2016, 5, 30));   // five Mondays
    EXPECT_EQ(find(window(2013, 5, 1, 2013, 5, 31), "Memorial Day")->duedate(), at(2013, 5, 27));   // four
    const auto may = window(2013, 5, 1, 2013, 5, 31);
    EXPECT_EQ(titles(may), QStringList({"May Day", "Mother's Day", "Memorial Day"}));
    EXPECT_EQ(find(may, "Mother's Day")->duedate(), at(2013, 5, 12));
}

TEST_F(HolidayWindow, UnitedStatesYear)
{
    use("America/New_York", "US");
    const auto year = window(2013, 1, 1, 2013, 12, 31);
    // A holiday added, lost or listed twice changes this count even where the lookups by title
    // still pass.
    EXPECT_EQ(year.size(), 24);
    EXPECT_EQ(find(year, "Martin Luther King's Birthday")->duedate(), at(2013, 1, 21));
    EXPECT_EQ(find(year, "President's Day")->duedate(), at(2013, 2, 18));
    EXPECT_EQ(find(year, "Father's Day")->duedate(), at(2013, 6, 16));
    EXPECT_EQ(find(year, "Labor Day")->duedate(), at(2013, 9, 2));
    EXPECT_EQ(find(year, "Columbus Day")->duedate(), at(2013, 10, 14));
    // Every day on its day, across the daylight-saving changes.
    for (const Data_Note& n : year)
        EXPECT_EQ(*n.createdate() - *n.duedate(), 86399) << n.title().toStdString();
}

TEST_F(HolidayWindow, KoreanYear)
{
    use("Asia/Seoul", "KR");
    const auto year = window(2013, 1, 1, 2013, 12, 31);
    // 설날 and 추석 add one each to the count, not one for each of their three days.
    EXPECT_EQ(year.size(), 18);
    EXPECT_EQ(find(year, "추석")->duedate(), at(2013, 9, 18));
    EXPECT_EQ(find(year, "추석")->createdate(), at(2013, 9, 20, 23, 59, 59));
}

TEST_F(HolidayWindow, UnitedStatesWindowAcrossTheYearEnd)
{
    use("America/New_York", "US");
    const auto items = window(2013, 12, 1, 2014, 2, 28);
    // Titles keep their order within the year even across its end, so the January 2014 days come
    // before those of December 2013.
    EXPECT_EQ(titles(items), QStringList({"New Year's Day", "Epiphany", "Martin Luther King's Birthday",
                                          "Human Right Day", "Christmas", "President's Day"}));
    // Each holiday takes the year in which it meets the window: the third Monday of February 2014
    // here, Christmas of 2013 below.
    EXPECT_EQ(find(items, "President's Day")->duedate(), at(2014, 2, 17));
    EXPECT_EQ(find(items, "Christmas")->duedate(), at(2013, 12, 25));
}
