// Drive's dates: the quick reading of the usual form must give exactly what
// the general ISO reading gives, and every other form must still be read.

#include "drive/model/DriveFile.h"

#include <gtest/gtest.h>

namespace {

// Tries the reading with milliseconds first, then the plain ISO one; text that neither can read
// becomes an invalid date. Valid results are moved to UTC, so 06:48:10.123+02:00 comes out as
// 04:48:10.123 UTC.
QDateTime generalReading(const QString& text)
{
    QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(text, Qt::ISODate);
    return d.isValid() ? d.toUTC() : QDateTime();
}

TEST(DriveDate, ReadsLikeTheGeneralIsoReading)
{
    // No expected values are listed, since each text is judged against generalReading. Near misses
    // sit beside good forms: February 29 exists in 2024 but not in 2023, and one text starts with
    // a full-width digit.
    const char* cases[] = {
        "2026-12-13T06:48:10.123Z", "2026-12-13T06:48:10Z",      "2026-12-13T06:48:10.000Z", "1970-01-01T00:00:00.000Z",
        "2024-02-29T23:59:59.999Z", "2023-02-29T10:00:00.000Z",  "2026-13-01T10:00:00.000Z", "2026-12-13T24:00:00.000Z",
        "2026-12-13T23:60:00.000Z", "2026-12-13T23:59:60.000Z",  "0000-01-01T00:00:00.000Z", "2026-12-13T06:48:10.5Z",
        "2026-12-13T06:48:10.1234Z", "2026-12-13T06:48:10.123+02:00", "2026-12-13T06:48:10.123", "2026-12-13 06:48:10.123Z",
        "2026-12-13T06:48:1x.123Z", "２026-12-13T06:48:10.123Z", "2026-12-13T06:48:10,123Z", "", "garbage",
        "2026-12-13T06:48Z",        "9999-12-31T23:59:59.999Z",
    };
    for (const char* text : cases) {
        const QString s = QString::fromUtf8(text);
        const QDateTime expected = generalReading(s);
        const QDateTime got = parseDriveDate(s);
        EXPECT_EQ(got.isValid(), expected.isValid()) << text;
        // Two invalid dates have no instant to compare, so agreeing on validity is enough.
        if (!expected.isValid())
            continue;
        EXPECT_EQ(got.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch()) << text;
        // Equal milliseconds say nothing about the time spec, so it needs its own check.
        EXPECT_EQ(got.timeSpec(), expected.timeSpec()) << text;
        EXPECT_EQ(formatDriveDate(got), formatDriveDate(expected)) << text;
    }
}

TEST(DriveDate, UsualFormRoundTrips)
{
    const QDateTime when(QDate(2026, 12, 13), QTime(6, 48, 10, 123), Qt::UTC);
    EXPECT_EQ(formatDriveDate(when), QStringLiteral("2026-12-13T06:48:10.123Z"));
    EXPECT_EQ(parseDriveDate(formatDriveDate(when)), when);
}

} // namespace
