// What the backup folder lists: row titles and order, at a fixed zone and locale.

#include "backup/screens/BackupFolderList.h"
#include "toolkit/dates/FunctionDates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Checks how file names become the rows of the backup folder. titleFor turns one name into a
// title, ordered sorts a list of names, and read does the same for a real folder. The tests share
// one date formatter, so the expected texts do not change with the machine they run on.
const FunctionDates& berlin()
{
    static const FunctionDates d(QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
    return d;
}
} // namespace

TEST(BackupFolderListTest, TitlesAreTheBackupsDatesElseTheStrippedName)
{
    struct Case {
        const char* name;
        const char* title;
    };
    // Month and day in a name need no leading zero, and 18-30-00 becomes 6:30:00 PM. A name
    // without a valid date keeps its text, less the "Quilo Backup " prefix and each .qlb, so
    // a.qlb.qlb becomes a. Other extensions stay.
    const Case cases[] = {
        {"Quilo Backup 2026-5-1 09-05-03.qlb", "May 1, 2026, 9:05:03\u202fAM"},
        {"Quilo Backup 2026-12-24 18-30-00.qlb", "Dec 24, 2026, 6:30:00\u202fPM"},
        {"My holiday notes.qlb", "My holiday notes"},                        // a name the user changed
        {"old Quilo Backup copy.qlb", "old copy"},                          // "Quilo Backup " inside
        {"Quilo Backup 2026-13-45 99-99-99.qlb", "2026-13-45 99-99-99"},    // no such date
        {"notes.zip", "notes.zip"},
        {"a.qlb.qlb", "a"},
    };
    for (const Case& c : cases) {
        const QString title = BackupFolderList::titleFor(QString::fromUtf8(c.name), berlin());
        // ICU writes a narrow no-break space before AM/PM in newer data, a plain space in older.
        QString expected = QString::fromUtf8(c.title);
        if (!title.contains(QChar(0x202f)))
            expected.replace(QChar(0x202f), QLatin1Char(' '));
        EXPECT_EQ(title, expected) << c.name;
    }
}

TEST(BackupFolderListTest, BackupsComeNewestFirstByDateThenOtherFilesByName)
{
    // c.qlb has the backup extension but no date in its name, so it is sorted by name among the
    // other files.
    const QStringList names = {
        QStringLiteral("b.zip"),
        QStringLiteral("Quilo Backup 2026-5-1 09-05-03.qlb"),
        QStringLiteral("A.zip"),
        QStringLiteral("Quilo Backup 2026-12-1 09-05-03.qlb"),   // after May as a string, newer as a date
        QStringLiteral("Quilo Backup 2025-12-31 23-59-59.qlb"),
        QStringLiteral("c.qlb"),
    };
    QStringList order;
    for (const BackupFolderEntry& e : BackupFolderList::ordered(names, berlin()))
        order << e.fileName;
    EXPECT_EQ(order, (QStringList{
                         QStringLiteral("Quilo Backup 2026-12-1 09-05-03.qlb"),
                         QStringLiteral("Quilo Backup 2026-5-1 09-05-03.qlb"),
                         QStringLiteral("Quilo Backup 2025-12-31 23-59-59.qlb"),
                         QStringLiteral("A.zip"),
                         QStringLiteral("b.zip"),
                         QStringLiteral("c.qlb"),
                     }));
}

TEST(BackupFolderListTest, EveryEntryOfTheFolderIsListedButHiddenOnes)
{
    QTemporaryDir dir;
    // The files are left empty, since the listing goes by names and not by contents.
    for (const char* name : {"Quilo Backup 2026-1-2 03-04-05.qlb", "readme.txt", ".hidden"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Folders are listed as well and sort by name with the undated files, here before readme.txt.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a folder")));
    QStringList names;
    for (const BackupFolderEntry& e : BackupFolderList::read(dir.path(), berlin()))
        names << e.fileName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Quilo Backup 2026-1-2 03-04-05.qlb"), QStringLiteral("a folder"),
                                  QStringLiteral("readme.txt")}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(BackupFolderList::read(dir.filePath(QStringLiteral("missing")), berlin()).isEmpty());
}
