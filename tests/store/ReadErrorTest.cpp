// A read that fails is told apart from an empty result.

#include "StoreTestSupport.h"

#include "store/DBAccess.h"
#include "store/NamedPhotos.h"
#include "store/StoreStartup.h"

#include <QThread>

#include <thread>

class ReadErrorTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    }
};

TEST_F(ReadErrorTest, EmptyResultIsNoFailure)
{
    StoreErrorCheck check;
    EXPECT_TRUE(gDBAccess->getUsers().isEmpty());
    EXPECT_FALSE(check.failed());
    EXPECT_TRUE(check.errorText().isEmpty());
}

TEST_F(ReadErrorTest, FailedReadIsReportedNotEmpty)
{
    // The table goes behind the store's back (as a damaged file would lose it).
    ASSERT_TRUE(TestDB::exec(dbPath(), "DROP TABLE syncuserinfo"));
    StoreErrorCheck check;
    EXPECT_TRUE(gDBAccess->getUsers().isEmpty());
    EXPECT_TRUE(check.failed());
    EXPECT_TRUE(check.errorText().contains("syncuserinfo")) << check.errorText().toStdString();

    // A later check starts clean; failures on another thread are not ours.
    StoreErrorCheck later;
    std::thread other([] { gDBAccess->getUsers(); });
    other.join();
    EXPECT_FALSE(later.failed());
}

// Which photos the notes name: none is an answer, a read that failed is not.
TEST_F(ReadErrorTest, PhotosNamedTellsAFailedReadFromNone)
{
    const std::optional<QStringList> none = NamedPhotos::among(*gDBAccess, {QStringLiteral("photo_1.jpg")});
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());

    ASSERT_TRUE(TestDB::exec(dbPath(), "ALTER TABLE note RENAME TO note_gone"));
    EXPECT_FALSE(NamedPhotos::among(*gDBAccess, {QStringLiteral("photo_1.jpg")}).has_value());
}
