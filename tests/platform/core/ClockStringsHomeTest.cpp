#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"

#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>

TEST(Clock, PinnedClockAndReset)
{
    Clock::setFixed(1'700'000'000.5);
    EXPECT_DOUBLE_EQ(Clock::now(), 1'700'000'000.5);
    Clock::advance(60);
    EXPECT_DOUBLE_EQ(Clock::now(), 1'700'000'060.5);
    Clock::reset();
    EXPECT_FALSE(Clock::isFixed());
    EXPECT_NEAR(Clock::now(), QDateTime::currentMSecsSinceEpoch() / 1000.0, 5.0);
}

TEST(Strings, TableLookupEscapesAndMissingKeys)
{
    Strings::loadFrom("# comment\n31_06 = Delete\n22_64=Two\\nlines\n  bad line\n");
    EXPECT_EQ(LocalizedString("31_06"), "Delete");
    EXPECT_EQ(LocalizedString("22_64"), "Two\nlines");
    EXPECT_EQ(LocalizedString("99_99"), "99_99");   // gaps show as their key
    Strings::loadDefault();
    EXPECT_EQ(LocalizedString("0_01"), "Velvet Quilo");   // the built-in table is compiled in
}

TEST(DataHome, ExplicitThenEnvironmentThenXdg)
{
    EXPECT_EQ(DataHome::init("/tmp/vq-a/../vq-b"), "/tmp/vq-b");
    EXPECT_EQ(DataHome::quiloFolder(), "/tmp/vq-b/Library/QuiloFolder");
    EXPECT_EQ(DataHome::documents(), "/tmp/vq-b/Documents");

    qputenv("VELVET_QUILO_HOME", "/tmp/vq-env");
    EXPECT_EQ(DataHome::init(), "/tmp/vq-env");
    qunsetenv("VELVET_QUILO_HOME");

    qputenv("XDG_DATA_HOME", "/tmp/vq-xdg");
    EXPECT_EQ(DataHome::init(), "/tmp/vq-xdg/velvet-quilo");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataHome::init(), QDir::homePath() + "/.local/share/velvet-quilo");
}
