/*
 * Checks the clock, the table of display strings and the choice of data folder, and then scans the
 * string files themselves for repeated keys. The clock, the loaded table and the environment are
 * shared by the whole process, so tests that change them put them back with reset, loadDefault or
 * qunsetenv. The file scan reads the compiled-in resources directly and does not depend on which
 * table is loaded.
 */
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

#include <thread>

TEST(Clock, PinnedClockAndReset)
{
    Clock::setFixed(1'700'000'000.5);
    EXPECT_DOUBLE_EQ(Clock::now(), 1'700'000'000.5);
    Clock::advance(60);
    EXPECT_DOUBLE_EQ(Clock::now(), 1'700'000'060.5);
    Clock::reset();
    EXPECT_FALSE(Clock::isFixed());
    // Real time in seconds since the epoch, with 5 seconds of slack between the two readings.
    EXPECT_NEAR(Clock::now(), QDateTime::currentMSecsSinceEpoch() / 1000.0, 5.0);
}

TEST(Strings, TableLookupEscapesAndMissingKeys)
{
    // The doubled backslash puts a backslash and an n in the table, which the lookup returns as a
    // real line break.
    Strings::loadFrom("# comment\n31_06 = Delete\n22_64=Two\\nlines\n  bad line\n");
    EXPECT_EQ(LocalizedString("31_06"), "Delete");
    EXPECT_EQ(LocalizedString("22_64"), "Two\nlines");
    EXPECT_EQ(LocalizedString("99_99"), "99_99");   // gaps show as their key
    Strings::loadDefault();
    EXPECT_EQ(LocalizedString("0_01"), "Velvet Quilo");   // the built-in table is compiled in
}

// The start reads the table ahead on another thread; a table loaded by then stays.
TEST(Strings, APreloadNeverReplacesALoadedTable)
{
    Strings::loadFrom("31_06 = Remove\n");
    std::thread([] { Strings::preload(); }).join();
    EXPECT_EQ(LocalizedString("31_06"), "Remove");
    // This key is in the built-in table, so getting the key back shows that the preload did not
    // merge anything in either.
    EXPECT_EQ(LocalizedString("0_01"), "0_01");
    Strings::loadDefault();
}

TEST(Strings, CountsOfOneAndZeroTakeTheirOwnFormsWhenTheTableHasThem)
{
    Strings::loadFrom("22_60 = days before\n22_60_one = day before\n22_37 = Every %d days\n"
                      "22_37_zero = No repeat\n");
    struct Case {
        const char* key;
        int count;
        const char* text;
    };
    // A count without its own form falls back to the plain key: 22_60 has no zero form and 22_37
    // has no one form. The %d is returned unfilled.
    const Case cases[] = {
        {"22_60", 1, "day before"}, {"22_60", 2, "days before"}, {"22_60", 0, "days before"},
        {"22_37", 0, "No repeat"},  {"22_37", 1, "Every %d days"}, {"22_37", 5, "Every %d days"},
        {"99_99", 1, "99_99"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalizedCountString(c.key, c.count), c.text) << c.key << " " << c.count;
    Strings::loadDefault();
    EXPECT_EQ(LocalizedCountString("38_39", 1), "%d day before");
}

TEST(DataHome, ExplicitThenEnvironmentThenXdg)
{
    EXPECT_EQ(DataHome::init("/tmp/vq-a/../vq-b"), "/tmp/vq-b");
    EXPECT_EQ(DataHome::quiloFolder(), "/tmp/vq-b/Library/QuiloFolder");
    EXPECT_EQ(DataHome::documents(), "/tmp/vq-b/Documents");

    // With no argument, init takes the folder from the environment. This variable is used as it
    // stands, while XDG_DATA_HOME gets the program's folder appended.
    qputenv("VELVET_QUILO_HOME", "/tmp/vq-env");
    EXPECT_EQ(DataHome::init(), "/tmp/vq-env");
    qunsetenv("VELVET_QUILO_HOME");

    qputenv("XDG_DATA_HOME", "/tmp/vq-xdg");
    EXPECT_EQ(DataHome::init(), "/tmp/vq-xdg/velvet-quilo");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataHome::init(), QDir::homePath() + "/.local/share/velvet-quilo");
}

// A key defined in two area files shows whichever file loads last: every key
// lives in one file only.
TEST(StringsTable, NoKeyIsDefinedInTwoFiles)
{
    QStringList files{QStringLiteral(":/strings/en.strings")};
    const QDir areas(QStringLiteral(":/strings/en"));
    for (const QString& name : areas.entryList({QStringLiteral("*.strings")}, QDir::Files, QDir::Name))
        files << areas.filePath(name);
    // With only the main file found there would be nothing to clash with, and the test would pass
    // without checking anything.
    ASSERT_GT(files.size(), 1);
    QHash<QString, QString> firstFile;
    QStringList clashes;
    for (const QString& path : files) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        for (const QString& raw : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const QString line = raw.trimmed();
            const qsizetype eq = line.indexOf(u'=');
            // eq is -1 without an equals sign and 0 when the key is empty; neither line defines a
            // key.
            if (line.isEmpty() || line.startsWith(u'#') || eq <= 0)
                continue;
            const QString key = line.left(eq).trimmed();
            // A repeat within the same file is not reported, since the stored path equals the
            // current one.
            if (firstFile.contains(key) && firstFile.value(key) != path)
                clashes << key + " (" + firstFile.value(key) + ", " + path + ")";
            firstFile.insert(key, path);
        }
    }
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join("; ").toStdString();
}
