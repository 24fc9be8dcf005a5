// The record a restore stopped by the app's closing leaves for the next
// start: read back whole, taken once, and anything else taken for none.

#include "BackupFixture.h"

#include "backup/StoppedRestore.h"

#include <QFile>
#include <QFileInfo>

// take() both reads and removes the record, so each check needs a newly written file.
TEST_F(BackupTest, AStoppedRestoreRecordIsReadBackOnceAndAnythingElseIsNone)
{
    EXPECT_FALSE(StoppedRestore::take().has_value()) << "none written";

    ASSERT_TRUE(StoppedRestore::write({QStringLiteral("old.qlb"), 3}));
    // The curly quotes check that a name beyond ASCII survives the trip through the file.
    ASSERT_TRUE(StoppedRestore::write({QStringLiteral("My “notes”.qlb"), 1505}));   // replaces
    const std::optional<StoppedRestore> record = StoppedRestore::take();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->fileName, QStringLiteral("My “notes”.qlb"));
    EXPECT_EQ(record->notesMerged, 1505);
    EXPECT_FALSE(QFileInfo::exists(StoppedRestore::path()));
    EXPECT_FALSE(StoppedRestore::take().has_value()) << "taken once";

    // In turn: empty, not JSON, an array, no count, a negative count, a count given as text, and
    // over 100 KB of blanks before an object that names no file.
    const QList<QByteArray> notRecords = {"", "not json", "[1, 2]", R"({"file": "a.qlb"})",
                                          R"({"file": "a.qlb", "notesMerged": -4})",
                                          R"({"file": "a.qlb", "notesMerged": "12"})",
                                          QByteArray(100 * 1024, ' ') + R"({"notesMerged": 1})"};
    for (const QByteArray& bytes : notRecords) {
        // Written directly, since write() takes only a well-formed record. QFile creates no
        // missing folder, so the one holding path() must already exist.
        QFile file(StoppedRestore::path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_FALSE(StoppedRestore::take().has_value()) << bytes.left(40).toStdString();
        EXPECT_FALSE(QFileInfo::exists(StoppedRestore::path())) << "gone, never told again";
    }
}
