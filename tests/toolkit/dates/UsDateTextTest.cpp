// The footer's US date text has a plain reader and writer beside the general
// formatter: for every text and instant both must give the same answer, in
// zones with and without daylight saving, at its gaps and repeats.

#include "DatesTestSupport.h"

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/dates/UsDateText.h"

#include <gtest/gtest.h>

namespace {

const char* const kZones[] = {"America/New_York", "Europe/Berlin", "Asia/Seoul", "UTC", "Australia/Lord_Howe",
                              "America/Sao_Paulo"};

// Footer dates in every form met so far, canonical or not.
const char* const kTexts[] = {
    "May 15, 2013, 2:30 PM",
    "May 15, 2013 2:30 PM",            // without the comma after the year
    "Jan 1, 2000, 12:00 AM",           // midnight
    "Dec 31, 1999, 12:59 PM",          // noon hour
    "Feb 29, 2012, 11:05 AM",          // leap day
    "Feb 29, 2013, 11:05 AM",          // no such day
    "Apr 31, 2013, 1:00 PM",           // no such day
    "Sep 9, 2019, 9:09 PM",
    "Mar 10, 2013, 2:30 AM",           // New York: the skipped hour
    "Nov 3, 2013, 1:30 AM",            // New York: the repeated hour
    "Mar 31, 2013, 2:30 AM",           // Berlin: the skipped hour
    "Oct 27, 2013, 2:30 AM",           // Berlin: the repeated hour
    "Oct 6, 2013, 2:15 AM",            // Lord Howe: a half-hour shift
    "  May 15, 2013, 2:30 PM\nsecond line",
    "May\t15, 2013, 2:30 PM\x03",
    "may 15, 2013, 2:30 PM",           // the general reader's forms
    "MAY 15, 2013, 2:30 pm",
    "May 15, 2013, 2:30 pm",
    "May 05, 2013, 2:30 PM",
    "May 15, 2013, 02:30 PM",
    "May 15, 13, 2:30 PM",             // a two-digit year
    "May 15, 0999, 2:30 PM",
    "May 15, 2013, 2:30PM",
    "May 15,2013, 2:30 PM",
    "May  15, 2013, 2:30 PM",
    "May 15, 2013, 13:30 PM",
    "May 15, 2013, 0:30 AM",
    "May 15, 2013, 2:60 PM",
    "May 15, 2013, 2:3 PM",
    "May 32, 2013, 2:30 PM",
    "May 0, 2013, 2:30 PM",
    "Sept 15, 2013, 2:30 PM",
    "September 15, 2013, 2:30 PM",
    "Mai 15, 2013, 2:30 PM",
    "May 15, 2013, 2:30 PM extra",
    "May 15, 2013, 2:30",
    "May 15, 2013",
    "",
    "|",
    "May 15, 12345, 2:30 PM",
    "May 15, 2013, 2:30 \u202FPM",
};

class UsDateText : public ::testing::Test {
protected:
    void SetUp() override
    {
        Strings::loadDefault();
        Clock::setFixed(localTime("America/New_York", 2013, 5, 15, 10, 0));
    }
    void TearDown() override
    {
        setPlainUsDatesEnabled(true);
        Clock::reset();
    }
    static std::unique_ptr<FunctionDates> datesIn(const char* zone)
    {
        auto d = std::make_unique<FunctionDates>(QString::fromLatin1(zone), QStringLiteral("ko_KR"));
        d->initDateFormatter();
        return d;
    }
};

TEST_F(UsDateText, EveryTextReadsAsTheGeneralReaderReadsIt)
{
    for (const char* zone : kZones) {
        const auto dates = datesIn(zone);
        for (const char* text : kTexts) {
            const QString t = QString::fromUtf8(text);
            setPlainUsDatesEnabled(false);
            const std::optional<double> general = dates->getDateFromDateStrUS(t);
            setPlainUsDatesEnabled(true);
            const std::optional<double> plain = dates->getDateFromDateStrUS(t);
            EXPECT_EQ(plain, general) << zone << " \"" << text << "\"";
        }
    }
}

TEST_F(UsDateText, EveryInstantWritesAsTheGeneralWriterWritesIt)
{
    for (const char* zone : kZones) {
        const auto dates = datesIn(zone);
        std::vector<double> instants;
        // Every month, every hour of a day, minutes, the shifts of 2013.
        for (int m = 1; m <= 12; ++m)
            instants.push_back(localTime(zone, 2013, m, m + 10, m + 5, m * 4));
        for (int h = 0; h < 24; ++h)
            instants.push_back(localTime(zone, 2020, 2, 29, h, 59 - h));
        const double start = localTime(zone, 2013, 3, 9, 0, 0);
        for (int step = 0; step < 24 * 4 * 3; ++step)
            instants.push_back(start + step * 900.0 + 0.75);   // a fraction of a second too
        const double fall = localTime(zone, 2013, 10, 26, 0, 0);
        for (int step = 0; step < 24 * 4 * 10; ++step)
            instants.push_back(fall + step * 900.0);
        instants.push_back(localTime(zone, 1000, 1, 1, 0, 0));
        instants.push_back(localTime(zone, 9999, 12, 31, 23, 59));
        instants.push_back(-62135596800.0 - 86400.0);   // before the common era
        instants.push_back(253402300800.0 + 86400.0);   // past year 9999
        instants.push_back(0.0);
        for (const double t : instants) {
            setPlainUsDatesEnabled(false);
            const QString general = dates->getDateStrUSFromDate(t);
            setPlainUsDatesEnabled(true);
            const QString plain = dates->getDateStrUSFromDate(t);
            EXPECT_EQ(plain, general) << zone << " " << qint64(t);
            // And back: what is written reads as the same minute.
            EXPECT_EQ(dates->getDateFromDateStrUS(plain), [&] {
                setPlainUsDatesEnabled(false);
                const auto v = dates->getDateFromDateStrUS(general);
                setPlainUsDatesEnabled(true);
                return v;
            }()) << zone << " " << plain.toStdString();
        }
    }
}

TEST_F(UsDateText, ThePlainReaderTakesOnlyTheCanonicalForm)
{
    const std::optional<UsDateFields> f = readUsDateText(u"Dec 1, 2013, 12:05 AM");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->year, 2013);
    EXPECT_EQ(f->month, 12);
    EXPECT_EQ(f->day, 1);
    EXPECT_EQ(f->hour, 0);
    EXPECT_EQ(f->minute, 5);
    EXPECT_EQ(readUsDateText(u"Dec 1, 2013 12:05 PM")->hour, 12);
    for (const char16_t* other : {u"dec 1, 2013, 12:05 AM", u"Dec 01, 2013, 12:05 AM", u"Dec 1, 13, 12:05 AM",
                                  u"Dec 1, 2013, 12:05 am", u"Dec 1, 2013, 12:05 AM ", u"Dec 1, 2013, 0:05 AM"})
        EXPECT_FALSE(readUsDateText(other)) << QString::fromUtf16(other).toStdString();
    EXPECT_EQ(writeUsDateText({2013, 12, 1, 0, 5}), QStringLiteral("Dec 1, 2013, 12:05 AM"));
    EXPECT_EQ(writeUsDateText({2013, 6, 30, 13, 0}), QStringLiteral("Jun 30, 2013, 1:00 PM"));
    EXPECT_EQ(writeUsDateText({999, 6, 30, 13, 0}), QString());
}

} // namespace
