// The locale date patterns kept per process: what any thread is given is the
// pattern the locale's own formatter has, for each style and locale, whichever
// thread asked first.

#include "toolkit/dates/FunctionDates.h"

#include <gtest/gtest.h>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <QString>

#include <memory>
#include <thread>

namespace {

using DF = icu::DateFormat;

// The pattern read straight from a fresh formatter.
QString freshPattern(const char* locale, DF::EStyle date, DF::EStyle time)
{
    const icu::Locale l(locale);
    std::unique_ptr<DF> df(date == DF::kNone   ? DF::createTimeInstance(time, l)
                           : time == DF::kNone ? DF::createDateInstance(date, l)
                                               : DF::createDateTimeInstance(date, time, l));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(df.get());
    if (!simple)
        return QString();
    icu::UnicodeString p;
    simple->toPattern(p);
    return QString(reinterpret_cast<const QChar*>(p.getBuffer()), p.length());
}

struct Case {
    const char* locale;
    DF::EStyle date;
    DF::EStyle time;
};

const Case kCases[] = {
    {"en_US", DF::kLong, DF::kNone},  {"en_US", DF::kLong, DF::kShort}, {"en_US", DF::kNone, DF::kShort},
    {"ko_KR", DF::kLong, DF::kNone},  {"ko_KR", DF::kMedium, DF::kShort}, {"ja_JP", DF::kFull, DF::kNone},
    {"de_DE", DF::kShort, DF::kNone}, {"de_DE", DF::kMedium, DF::kNone},
};

} // namespace

TEST(PlatformPattern, KeptPatternIsTheLocalesOwnForEveryStyleAndThread)
{
    // Half asked first on another thread, half here: both are kept.
    std::thread([] {
        for (size_t i = 0; i < std::size(kCases); i += 2)
            FunctionDates::platformPattern(QString::fromLatin1(kCases[i].locale), kCases[i].date, kCases[i].time);
    }).join();
    for (const Case& c : kCases) {
        const QString expected = freshPattern(c.locale, c.date, c.time);
        ASSERT_FALSE(expected.isEmpty()) << c.locale;
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(FunctionDates::platformPattern(QString::fromLatin1(c.locale), c.date, c.time), expected)
                << c.locale << " " << c.date << "/" << c.time;
    }
    // A locale or style asked for is never given another's pattern.
    EXPECT_NE(FunctionDates::platformPattern(QStringLiteral("en_US"), DF::kLong, DF::kNone),
              FunctionDates::platformPattern(QStringLiteral("ko_KR"), DF::kLong, DF::kNone));
    EXPECT_NE(FunctionDates::platformPattern(QStringLiteral("en_US"), DF::kLong, DF::kNone),
              FunctionDates::platformPattern(QStringLiteral("en_US"), DF::kLong, DF::kShort));
}

TEST(PlatformPattern, WarmUpLeavesTheDefaultLocalesPatternsAsMadeFresh)
{
    std::thread([] { FunctionDates::warmUpCaches(); }).join();
    const char* def = icu::Locale::getDefault().getName();
    for (const auto& [date, time] : {std::pair{DF::kLong, DF::kNone}, std::pair{DF::kNone, DF::kShort}})
        EXPECT_EQ(FunctionDates::platformPattern(QString::fromLatin1(def), date, time), freshPattern(def, date, time));
}
