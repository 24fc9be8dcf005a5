// The dates' zone rules are the system's zone files': every answer about a
// wall time agrees with the C library reading /usr/share/zoneinfo, also for
// zones whose rules changed after the date library's own data was made.

#include "platform/core/Clock.h"
#include "ZoneGuard.h"
#include "toolkit/dates/FunctionDates.h"

#include <QDate>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace {

// The wall time of an instant as the C library gives it under TZ=zone.
struct tm libcWall(const char* zone, double t)
{
    ZoneGuard guard(zone);
    const time_t s = time_t(t);
    struct tm out {};
    localtime_r(&s, &out);
    return out;
}

// The instant of a wall time that exists, as the C library gives it under TZ=zone.
double libcInstant(const char* zone, int y, int mo, int d, int h, int mi)
{
    ZoneGuard guard(zone);
    struct tm w {};
    w.tm_year = y - 1900;
    w.tm_mon = mo - 1;
    w.tm_mday = d;
    w.tm_hour = h;
    w.tm_min = mi;
    w.tm_isdst = -1;
    return double(mktime(&w));
}

double utc(int y, int mo, int d, int h)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, 0), Qt::UTC).toSecsSinceEpoch());
}

// Whether the dates' reading of an instant is the C library's; the message names both.
::testing::AssertionResult sameWall(const FunctionDates& dates, const char* zone, double t)
{
    const DateParts p = dates.getDateComponents(t);
    const struct tm w = libcWall(zone, t);
    if (p.year == w.tm_year + 1900 && p.month == w.tm_mon + 1 && p.day == w.tm_mday && p.hour == w.tm_hour
        && p.minute == w.tm_min)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << zone << " at " << qint64(t) << ": dates " << p.year << '-' << p.month << '-' << p.day << ' '
           << p.hour << ':' << p.minute << ", zone files " << w.tm_year + 1900 << '-' << w.tm_mon + 1 << '-'
           << w.tm_mday << ' ' << w.tm_hour << ':' << w.tm_min;
}

struct ZoneCase {
    const char* zone;
};

class ZoneRules : public ::testing::TestWithParam<ZoneCase> {
protected:
    void TearDown() override { Clock::reset(); }
};

} // namespace

// Zones changed after 2022 (no summer time in Mexico City since then, summer
// time again in Cairo, one offset for all of Kazakhstan) and zones that were not.
TEST_P(ZoneRules, WallTimesAndDaysAreTheZoneFiles)
{
    const char* zone = GetParam().zone;
    // The device's zone as the app takes it: the host's, from TZ.
    ZoneGuard guard(zone);
    FunctionDates dates(QString(), QStringLiteral("en_US"));
    ASSERT_EQ(dates.timeZoneId(), QString::fromLatin1(zone));

    for (const double t : {utc(2026, 1, 15, 12), utc(2026, 7, 1, 3), utc(2026, 7, 1, 12), utc(2026, 10, 20, 23),
                           utc(2027, 4, 1, 21), utc(2027, 8, 15, 5)}) {
        EXPECT_TRUE(sameWall(dates, zone, t));
        // The wall time read back is the instant again.
        const DateParts p = dates.getDateComponents(t);
        EXPECT_EQ(dates.getDateFromDay(p.year, p.month, p.day, p.hour, p.minute), std::floor(t / 60) * 60) << zone;
        // The day's first second is the zone files' midnight (these days have one).
        EXPECT_EQ(dates.getDayBegin(t), libcInstant(zone, p.year, p.month, p.day, 0, 0)) << zone;
    }
    // A to-do's 3 PM and an event's day as the rest of the system counts them.
    EXPECT_EQ(dates.getDateFromDay(2026, 7, 10, 15, 0), libcInstant(zone, 2026, 7, 10, 15, 0)) << zone;
    const double threePm = libcInstant(zone, 2026, 7, 10, 15, 0);
    EXPECT_EQ(dates.getHourInt(threePm), 15) << zone;
    EXPECT_EQ(dates.getTimeStrFromDate(threePm), QStringLiteral("3:00") + QChar(0x202F) + QStringLiteral("PM")) << zone;
    EXPECT_EQ(dates.getDayBegin(threePm), libcInstant(zone, 2026, 7, 10, 0, 0)) << zone;
    EXPECT_EQ(dates.getNextDayBegin(threePm), libcInstant(zone, 2026, 7, 11, 0, 0)) << zone;
    EXPECT_EQ(dates.getDateFromOffsetDay(threePm, 1), libcInstant(zone, 2026, 7, 11, 0, 0)) << zone;
    EXPECT_EQ(dates.getDateStrUSFromDate(threePm), QStringLiteral("Jul 10, 2026, 3:00 PM")) << zone;
    EXPECT_EQ(dates.getDateFromDateStrUS(QStringLiteral("Jul 10, 2026, 3:00 PM")), threePm) << zone;
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneRules,
                         ::testing::Values(ZoneCase{"America/Mexico_City"}, ZoneCase{"Africa/Cairo"},
                                           ZoneCase{"Asia/Almaty"}, ZoneCase{"Asia/Seoul"},
                                           ZoneCase{"Europe/London"}, ZoneCase{"America/New_York"},
                                           ZoneCase{"America/Santiago"}),
                         [](const auto& info) {
                             return QString::fromLatin1(info.param.zone).replace('/', '_').toStdString();
                         });

// Every zone the system lists, at instants of this year and the next, and of
// years past the end of the files' own tables of changes (2038), which their
// rules carry on: the offsets the dates use are the zone files'.
TEST(ZoneRulesGuard, EveryZoneOfTheSystemAgreesWithItsZoneFile)
{
    QSet<QByteArray> zones;
    for (const char* table : {"/usr/share/zoneinfo/zone1970.tab", "/usr/share/zoneinfo/zone.tab"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 3)
                zones.insert(fields[2]);
        }
    }
    ASSERT_GT(zones.size(), 300) << "the system's zone tables were not found";

    const int year = QDate::currentDate().year();
    QList<double> instants;
    for (const int y : {year, year + 1, 2040, 2099})
        for (const int m : {1, 3, 4, 7, 10, 11})
            for (const int h : {0, 11, 22})
                instants.append(utc(y, m, 15, h));

    int differing = 0;
    for (const QByteArray& zone : zones) {
        FunctionDates dates(QString::fromLatin1(zone), QStringLiteral("en_US"));
        for (const double t : instants) {
            const ::testing::AssertionResult same = sameWall(dates, zone.constData(), t);
            if (!same) {
                ++differing;
                ADD_FAILURE() << same.message();
                break;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}
