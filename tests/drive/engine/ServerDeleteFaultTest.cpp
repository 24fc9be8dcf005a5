// What a run does here with documents and folders that went from Drive, under
// failure injection: a note deleted with its rows, a row forgotten, a folder
// deleted with its notes. A failure at any of those writes ends the run as
// failed with an error entry and leaves the store as it was; the next run
// without a failure carries the deletion out.

#include "EngineFixture.h"

#include "StoreFaults.h"

#include "platform/core/Clock.h"
#include "store/SyncBits.h"

#include <QTest>

namespace {

// What went from Drive, and what is gone here once the run carried it out.
enum class Gone { DocumentDeleted, DocumentTrashed, DocumentDeletedNoteDeletedHere, FolderDeleted };

struct ServerDeletion {
    const char* name;
    Gone gone;
    // The run's writes up to the last of the deletion (each one is failed in
    // turn); the deletion's writes come first in these runs.
    int writes;
};

} // namespace

class ServerDeleteFaultTest : public EngineFixture, public ::testing::WithParamInterface<ServerDeletion> {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        work = addFolder(QStringLiteral("Work"));
        note = addNote(work, QStringLiteral("Plan"), QStringLiteral("Plan\nfirst line"));
        ASSERT_EQ(runSync(), SyncResult::Done);
        workId = folderRow(work, a1).servfolderid();
        documentId = noteRow(note, a1).servnoteid();
        ASSERT_FALSE(workId.isEmpty());
        ASSERT_FALSE(documentId.isEmpty());
        Clock::advance(60);
    }
    void deleteOnDrive(const QString& id)
    {
        bool done = false;
        bool deleted = false;
        service->filesDelete(id, &context, [&](bool ok, const DriveError&) {
            deleted = ok;
            done = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
        ASSERT_TRUE(deleted);
    }
    void trashOnDrive(const QString& id)
    {
        FakeDriveFile f = *fake->file(id);
        f.trashed = true;
        f.modifiedDate = QDateTime::fromSecsSinceEpoch(qint64(Clock::now()), Qt::UTC);
        fake->addFile(f);
    }
    int notesTitled(const char* title) const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM note WHERE title = '%1'").arg(QLatin1String(title)));
    }
    int noteRowsOfAccount1() const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM syncnote_google WHERE useridx = 1 AND localnoteid = %1")
                         .arg(note));
    }

    int work = 0;
    int note = 0;
    QString workId;
    QString documentId;
};

TEST_P(ServerDeleteFaultTest, AFailedDeletionStopsTheRunWithAnErrorAndKeepsEverything)
{
    const ServerDeletion& c = GetParam();
    switch (c.gone) {
    case Gone::DocumentDeleted:
        deleteOnDrive(documentId);
        break;
    case Gone::DocumentTrashed:
        trashOnDrive(documentId);
        break;
    case Gone::DocumentDeletedNoteDeletedHere:
        // Deleted here while its deletion on Drive was not yet sent.
        sql(QStringLiteral("UPDATE syncnote_google SET belocalupdated = %1 WHERE useridx = 1 AND localnoteid = %2")
                .arg(SyncBits::Deleted)
                .arg(note));
        deleteOnDrive(documentId);
        break;
    case Gone::FolderDeleted:
        deleteOnDrive(workId);
        break;
    }
    const QString before = StoreFaults::snapshot(*gDBAccess);
    for (int n = 1; n <= c.writes; ++n) {
        SCOPED_TRACE(testing::Message() << "failing write " << n);
        {
            StoreFaults faults(*gDBAccess);
            faults.failAt(n);
            EXPECT_EQ(runSync(), SyncResult::Failed);
            EXPECT_TRUE(faults.fired());
        }
        EXPECT_GE(errorEntries(), 1);
        EXPECT_EQ(StoreFaults::snapshot(*gDBAccess), before);
    }

    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(errorEntries(), 0);
    switch (c.gone) {
    case Gone::DocumentDeleted:
    case Gone::DocumentTrashed:
        EXPECT_EQ(notesTitled("Plan"), 0);
        EXPECT_EQ(noteRowsOfAccount1(), 0);
        break;
    case Gone::DocumentDeletedNoteDeletedHere:
        EXPECT_EQ(noteRowsOfAccount1(), 0);
        break;
    case Gone::FolderDeleted:
        EXPECT_EQ(count("SELECT COUNT(*) FROM notefolder WHERE title = 'Work'"), 0);
        EXPECT_EQ(notesTitled("Plan"), 0);
        EXPECT_EQ(noteRowsOfAccount1(), 0);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Deletions, ServerDeleteFaultTest,
    ::testing::Values(
        // The note, its folder's note count, then its row of each of the
        // three accounts.
        ServerDeletion{"DocumentDeleted", Gone::DocumentDeleted, 5},
        ServerDeletion{"DocumentTrashed", Gone::DocumentTrashed, 5},
        // The row of account 1, then the other accounts' rows.
        ServerDeletion{"DocumentDeletedNoteDeletedHere", Gone::DocumentDeletedNoteDeletedHere, 3},
        // The note and the folder, the note's three rows, the folder's two
        // Drive rows.
        ServerDeletion{"FolderDeleted", Gone::FolderDeleted, 7}),
    [](const ::testing::TestParamInfo<ServerDeletion>& info) { return std::string(info.param.name); });
