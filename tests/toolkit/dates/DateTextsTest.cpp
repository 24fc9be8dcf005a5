/*
 * Checks the texts that FunctionDates makes from instants, in English and Korean, and the instants
 * it reads back from such texts. SetUp loads the default strings and pins the clock to the morning
 * of 15 May 2013 in New York; a test then calls use() with a zone and a locale and compares
 * literal texts. Until use() has run, dates_ is null and at() has no zone to work with. A test
 * that wants another today must move the clock before use(), because today is taken there.
 */
#include "DatesTestSupport.h"

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "toolkit/dates/FunctionDates.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Expected texts must hold this very character: an ordinary space looks much the same in print but
// fails the comparison. The US form tested further down has an ordinary space instead.
const QString nnbsp = QString(QChar(0x202F));   // CLDR's space before AM/PM

class DateTexts : public ::testing::Test {
protected:
    // Builds a fresh object and takes today and this year from the pinned clock, so a second call
    // in one test starts over with nothing kept from the first.
    void use(const char* zone, const char* locale)
    {
        // Keeps the pointer, not a copy, so the name must stay alive as long as at() is used; the
        // callers pass literals.
        zone_ = zone;
        dates_ = std::make_unique<FunctionDates>(QString::fromLatin1(zone), QString::fromLatin1(locale));
        dates_->resetToday();
        dates_->resetYearTimeCount();
        dates_->initDateFormatter();
    }
    double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) const
    {
        return localTime(zone_, y, mo, d, h, mi, s);
    }
    void SetUp() override
    {
        Strings::loadDefault();
        Clock::setFixed(localTime("America/New_York", 2013, 5, 15, 10, 0));
    }
    void TearDown() override
    {
        Clock::reset();
        // RelativeLabels swaps the string table, so the default one is put back for whatever test
        // runs next.
        Strings::loadDefault();
    }

    const char* zone_ = "";
    std::unique_ptr<FunctionDates> dates_;
};

} // namespace

TEST_F(DateTexts, PatternsEnglish)
{
    use("America/New_York", "en_US");
    EXPECT_EQ(dates_->getDateFormatterString(0), "EE MMM d 'at' h:mm" + nnbsp + "a");
    EXPECT_EQ(dates_->getDateFormatterString(1), "MMMM y");
    EXPECT_EQ(dates_->getDateFormatterString(2), "d MMM");
    EXPECT_EQ(dates_->getDateFormatterString(6), "EE MMM d, y");
    EXPECT_EQ(dates_->getDateFormatterString(9), "MMM d h:mm" + nnbsp + "a");
    EXPECT_EQ(dates_->getDateFormatterString(13), "y");
    // A code without a pattern gives an empty text.
    EXPECT_EQ(dates_->getDateFormatterString(4), "");
}

TEST_F(DateTexts, WarmingUpOnWorkersChangesNoPattern)
{
    // The start loads the date data on a worker while the screen thread builds its objects.
    std::thread a(&FunctionDates::warmUpCaches);
    std::thread b(&FunctionDates::warmUpCaches);
    use("America/New_York", "en_US");
    // Copied while the workers may still be running. The pattern is asked for again after both
    // have ended, so a value spoilt by the overlap shows as a wrong text or as a difference
    // between the two.
    const QString during = dates_->getDateFormatterString(0);
    a.join();
    b.join();
    use("America/New_York", "en_US");
    EXPECT_EQ(during, "EE MMM d 'at' h:mm" + nnbsp + "a");
    EXPECT_EQ(dates_->getDateFormatterString(0), during);
}

TEST_F(DateTexts, PatternsKorean)
{
    use("Asia/Seoul", "ko_KR");
    // The long date "y년 M월 d일" cut down around its characters.
    EXPECT_EQ(dates_->getDateFormatterString(0), "M월 d일 EE a h:mm");
    // Taking the day out of "y년 M월 d일" leaves the space that stood before it.
    EXPECT_EQ(dates_->getDateFormatterString(1), "y년 M월 ");
    EXPECT_EQ(dates_->getDateFormatterString(2), "M월 d일");
    EXPECT_EQ(dates_->getDateFormatterString(5), "M월 d일 EEE");
    EXPECT_EQ(dates_->getDateFormatterString(6), "y년 M월 d일 EE");
    EXPECT_EQ(dates_->getDateFormatterString(9), "M. d. a h:mm");
    EXPECT_EQ(dates_->getDateFormatterString(10), "M. d.");
    // Two spaces remain here: month and day are both cut out, but the blanks before them are not.
    EXPECT_EQ(dates_->getDateFormatterString(13), "y년  ");
}

TEST_F(DateTexts, EnglishTexts)
{
    use("America/New_York", "en_US");
    const double t = at(2013, 5, 15, 14, 30);
    EXPECT_EQ(dates_->getDateStr(t, false, 0), "Wed May 15 at 2:30" + nnbsp + "PM");
    // The same text as above up to the word "at", with the space before that word left at the end.
    EXPECT_EQ(dates_->getDateStr(t, true, 0), "Wed May 15 ");
    EXPECT_EQ(dates_->getDateStr(std::nullopt, true, 0), "");
    // Another year: code 6, never the time.
    EXPECT_EQ(dates_->getDateStr(at(2014, 1, 2, 15, 0), false, 1), "Thu Jan 2, 2014");
    EXPECT_EQ(dates_->getDateStrFromDate(at(2012, 12, 31, 9, 0), false), "Mon Dec 31, 2012");
    // A cell picks its form by distance: the time for today, day and month within this year, and a
    // short numeric date for any other year.
    EXPECT_EQ(dates_->getShortDateStrForCell(t), "2:30" + nnbsp + "PM");
    EXPECT_EQ(dates_->getShortDateStrForCell(at(2013, 5, 16, 9, 0)), "16 May");
    EXPECT_EQ(dates_->getShortDateStrForCell(at(2014, 1, 2, 9, 0)), "1/2/14");
    EXPECT_EQ(dates_->getFullDateStrFromDate(t), "Wednesday, May 15, 2013");
    EXPECT_EQ(dates_->getYearMonthStrFromDate(t), "May 2013");
    EXPECT_EQ(dates_->getYearStrFromDate(t), "2013");
    EXPECT_EQ(dates_->getTimeStrFromDate(t), "2:30" + nnbsp + "PM");
    EXPECT_EQ(dates_->getDayNameStrFromDate(t), "15");
    // The number is year times 100 plus month: 201312 splits into 2013 and 12. With 1312 the year
    // part is 13 and is shown as it stands, without a century.
    EXPECT_EQ(dates_->getDateStr2FromDate(201312), "December 2013");
    EXPECT_EQ(dates_->getDateStr2FromDate(1312), "December 13");
    EXPECT_EQ(dates_->getDateEventStr(t, true), "May 15 ");
    EXPECT_EQ(dates_->getDateEventStr(t, false), "May 15 2:30" + nnbsp + "PM");
    EXPECT_EQ(dates_->getDateEventStr(std::nullopt, false), "");
}

TEST_F(DateTexts, KoreanTexts)
{
    Clock::setFixed(localTime("Asia/Seoul", 2013, 5, 15, 10, 0));
    use("Asia/Seoul", "ko_KR");
    const double t = at(2013, 5, 15, 14, 30);
    EXPECT_EQ(dates_->getDateStr(t, false, 0), "5월 15일 수 오후 2:30");
    EXPECT_EQ(dates_->getDateStr(t, true, 0), "5월 15일 수");
    // Another year brings the year into the text and drops the time, although the time was asked
    // for.
    EXPECT_EQ(dates_->getDateStr(at(2014, 1, 2, 15, 0), false, 0), "2014년 1월 2일 목");
    EXPECT_EQ(dates_->getShortDateStrForCell(at(2013, 5, 16, 9, 0)), "5월 16일");
    EXPECT_EQ(dates_->getShortDateStrForCell(at(2014, 1, 2, 9, 0)), "14. 1. 2.");
    EXPECT_EQ(dates_->getFullDateStrFromDate(t), "2013년 5월 15일 수요일");
    EXPECT_EQ(dates_->getYearMonthStrFromDate(t), "2013년 5월 ");
    EXPECT_EQ(dates_->getDateEventStr(t, false), "5. 15. 오후 2:30");
    // Weekdays count from 1 for Sunday.
    EXPECT_EQ(dates_->getWeekDayName(1), "일");
}

TEST_F(DateTexts, RelativeLabels)
{
    use("America/New_York", "en_US");
    const QString pm = nnbsp + "PM";
    EXPECT_EQ(dates_->getDateStr(at(2013, 5, 15, 14, 30), false, 1), "Today 2:30" + pm);
    EXPECT_EQ(dates_->getDateStr(at(2013, 5, 15, 14, 30), true, 1), "Today");
    EXPECT_EQ(dates_->getDateStr(at(2013, 5, 16, 8, 0), true, 1), "Tomorrow");
    EXPECT_EQ(dates_->getDateStr(at(2013, 5, 14, 13, 0), false, 1), "Yesterday 1:00" + pm);
    // The 17th is two calendar days after the pinned 15th; the label replaces the date and the
    // time stays.
    EXPECT_EQ(dates_->getDateStr(at(2013, 5, 17, 13, 0), false, 1), "In 2 days 1:00" + pm);
    EXPECT_EQ(dates_->getDateStr(at(2013, 5, 13, 13, 0), false, 1), "2 days ago 1:00" + pm);
    // The two-day labels are for texts with a time only.
    EXPECT_EQ(dates_->getDateStr(at(2013, 5, 17, 13, 0), true, 1), "Fri May 17 ");
    EXPECT_EQ(dates_->getDateStr(at(2013, 5, 20, 13, 0), false, 1), "Mon May 20 at 1:00" + pm);

    // The last second of today is today, but it gets no label.
    const double last = at(2013, 5, 15, 23, 59, 59);
    EXPECT_TRUE(dates_->isToday(last));
    EXPECT_EQ(dates_->getDateStr(last, false, 1), "Wed May 15 at 11:59" + pm);

    // Without a text for "113_01" the plain date shows.
    Strings::loadFrom("22_08 = Today\n113_01 = \n");
    EXPECT_EQ(dates_->getDateStr(at(2013, 5, 17, 13, 0), false, 1), "Fri May 17 at 1:00" + pm);
    // This table has no line for the key, where the one before had an empty text. Two days ago
    // falls back to the plain date as well.
    Strings::loadFrom("22_08 = Today\n");
    EXPECT_EQ(dates_->getDateStr(at(2013, 5, 13, 13, 0), false, 1), "Mon May 13 at 1:00" + pm);
}

TEST_F(DateTexts, EventSpans)
{
    use("America/New_York", "en_US");
    const QString pm = nnbsp + "PM";
    const double s = at(2013, 5, 15, 14, 30);
    EXPECT_EQ(dates_->getEventDateStrWithStartDate(s, at(2013, 5, 15, 16, 0), true), "Wed May 15 ");
    // Two spaces stand between date and time: the date part ends in its own blank, as in the text
    // above, and another one follows. On a single day the date is not repeated after the tilde.
    EXPECT_EQ(dates_->getEventDateStrWithStartDate(s, at(2013, 5, 15, 16, 0), false),
              "Wed May 15  2:30" + pm + " ~ 4:00" + pm);
    EXPECT_EQ(dates_->getEventDateStrWithStartDate(s, at(2013, 5, 17, 16, 0), true),
              "May 15 ~ May 17 ");
    EXPECT_EQ(dates_->getEventDateStrWithStartDate(s, at(2013, 5, 17, 16, 0), false),
              "May 15 2:30" + pm + " ~ May 17 4:00" + pm);
    // Without an end there is no span, so the text is empty even though the start is known.
    EXPECT_EQ(dates_->getEventDateStrWithStartDate(s, std::nullopt, false), "");
}

TEST_F(DateTexts, UsFormRoundTripsWhateverTheDeviceLanguage)
{
    use("Asia/Seoul", "ko_KR");
    const double t = at(2013, 5, 15, 14, 30);
    // The form has no seconds. The round trip is exact because t falls on a full minute.
    EXPECT_EQ(dates_->getDateStrUSFromDate(t), "May 15, 2013, 2:30 PM");
    EXPECT_EQ(dates_->getDateFromDateStrUS("May 15, 2013, 2:30 PM"), t);
    EXPECT_EQ(dates_->getDateFromDateStrUS("May 15, 2013 2:30 PM"), t);
    EXPECT_EQ(dates_->getDateFromDateStrUS("  May 15, 2013, 2:30 PM\nsecond line"), t);
    // A tab counts as a space and a trailing control character is ignored, while a month name in
    // another language, as below, is refused.
    EXPECT_EQ(dates_->getDateFromDateStrUS("May\t15, 2013, 2:30 PM\x03"), t);
    EXPECT_EQ(dates_->getDateFromDateStrUS("Mai 15, 2013, 2:30 PM"), std::nullopt);
    EXPECT_EQ(dates_->getDateFromDateStrUS("5월 15, 2013, 2:30 PM"), std::nullopt);
    EXPECT_EQ(dates_->getDateFromDateStrUS(""), std::nullopt);
}

TEST_F(DateTexts, BackupFormRoundTrips)
{
    use("Europe/Berlin", "en_US");
    const double t = at(2013, 10, 27, 2, 30, 5);   // the repeated hour: first pass
    // The text carries no offset, so 02-30-05 on this day could mean two instants an hour apart.
    // Reading it back must settle on the same one that localTime gives.
    EXPECT_EQ(dates_->getDateStrUSFromDate2(t), "2013-10-27 02-30-05");
    EXPECT_EQ(dates_->getDateFromDateStrUS2("2013-10-27 02-30-05"), t);
    EXPECT_EQ(dates_->getDateFromDateStrUS2("2013-1-2 14-03-00"), at(2013, 1, 2, 14, 3));
    EXPECT_EQ(dates_->getDateFromDateStrUS2("Quilo Backup"), std::nullopt);
}

// The clock the time texts count in, as the locale writes them.
TEST_F(DateTexts, TwelveHourClockFollowsTheLocalesTimeTexts)
{
    struct Case {
        const char* locale;
        bool twelve;
    };
    // American and British English differ here, so the answer has to come from the whole locale,
    // not from the language alone.
    for (const Case& c : {Case{"en_US", true}, Case{"ko_KR", true}, Case{"de_DE", false}, Case{"en_GB", false}}) {
        SCOPED_TRACE(c.locale);
        use("Europe/Berlin", c.locale);
        EXPECT_EQ(dates_->hasTwelveHourClock(), c.twelve) << dates_->getDateFormatterString(3).toStdString();
    }
}

TEST_F(DateTexts, FormattersFollowANewZone)
{
    use("Europe/Berlin", "en_US");
    const double t = at(2013, 5, 15, 14, 30);
    dates_->setDeviceTimeZoneId(QStringLiteral("Asia/Seoul"));
    // The formatters are not made again by the test, so this call alone must carry them to the new
    // zone. 14:30 in Berlin is 12:30 UTC in May, which is 21:30 in Seoul.
    dates_->resetTimeZone();
    EXPECT_EQ(dates_->getTimeStrFromDate(t), "9:30" + nnbsp + "PM");
}

TEST_F(DateTexts, LunarText)
{
    use("Asia/Seoul", "ko_KR");
    // The mark in front tells a leap month (윤) from an ordinary one (음). The time of day is lost:
    // 15:00 goes in, and reading the text back below gives midnight.
    EXPECT_EQ(dates_->changeSolarToLunar(at(2012, 4, 21, 15, 0)), "(윤) 2012년 03월 01일");
    EXPECT_EQ(dates_->changeSolarToLunar(at(2013, 9, 19)), "(음) 2013년 08월 15일");
    // For a date the conversion does not cover, the text keeps its shape and has zeros for
    // numbers.
    EXPECT_EQ(dates_->changeSolarToLunar(at(1800, 1, 1)), "(음) 0000년 00월 00일");
    EXPECT_EQ(dates_->getDuedateFromLunarDuedateStr("(윤) 2012년 03월 01일"), at(2012, 4, 21));
    // The same numbers without the leap mark mean the ordinary third month, which began 30 days
    // earlier.
    EXPECT_EQ(dates_->getDuedateFromLunarDuedateStr("(음) 2012년 03월 01일"), at(2012, 3, 22));
    // That lunar month has 29 days, so its 30th is refused and does not roll over into the next
    // month.
    EXPECT_EQ(dates_->getDuedateFromLunarDuedateStr("(음) 2013년 02월 30일"), std::nullopt);
    EXPECT_EQ(dates_->getDuedateFromLunarDuedateStr("2013-08-15"), std::nullopt);
    EXPECT_EQ(dates_->getDuedateFromLunarDuedateStr(""), std::nullopt);
}
