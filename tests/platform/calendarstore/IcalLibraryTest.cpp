// libical, loaded on first use, serves the calendar code through the forwarders.

#include "platform/calendarstore/IcalLibrary.h"

#include <QFile>

#include <libical/ical.h>

#include <gtest/gtest.h>

TEST(IcalLibrary, LoadsAndServesTheForwardedFunctions)
{
    QString error;
    ASSERT_TRUE(IcalLibrary::load(&error)) << error.toStdString();
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(maps.readAll().contains("libical.so"));

    // A round trip through a few forwarders, with values only the real library gives.
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_set_uid(event, "round-trip@example");
    EXPECT_STREQ(icalcomponent_get_uid(event), "round-trip@example");
    EXPECT_EQ(icalcomponent_isa(event), ICAL_VEVENT_COMPONENT);
    EXPECT_EQ(icaltime_days_in_month(2, 2024), 29);
    icalcomponent_free(event);
}
