// The bookkeeping at the start of a Drive run under failure injection: the
// folder titles made distinct, the root folder's id taken into the root row
// and the note rows of local folder 0, and the reset of every row when no
// root is known. A failure at any of
// their writes leaves the sync rows as they were and ends the run as failed
// with an error entry; the next run without a failure goes through.

#include "EngineFixture.h"

#include "StoreFaults.h"

#include "store/SyncBits.h"

class RunStartFaultTest : public EngineFixture {
protected:
    // Fails write n = 1 .. writesOfTheStart of a run: each such run must
    // leave the store as it was and report the error. The number of failure
    // points tried.
    int failEachWrite(int writesOfTheStart)
    {
        const QString before = StoreFaults::snapshot(*gDBAccess);
        int tried = 0;
        for (int n = 1; n <= writesOfTheStart; ++n) {
            SCOPED_TRACE(testing::Message() << "failing write " << n);
            {
                StoreFaults faults(*gDBAccess);
                faults.failAt(n);
                EXPECT_EQ(runSync(), SyncResult::Failed);
                EXPECT_TRUE(faults.fired());
            }
            EXPECT_GE(errorEntries(), 1);
            EXPECT_EQ(StoreFaults::snapshot(*gDBAccess), before);
            ++tried;
        }
        return tried;
    }
};

// A full run that finds the root by its title: the root row takes the id,
// and the notes without a folder (which live in the root) take it as their
// parent, together.
TEST_F(RunStartFaultTest, TheRootIdGoesIntoTheRootRowAndItsNotesTogetherOrNotAtAll)
{
    addNote(0, QStringLiteral("Loose one"), QStringLiteral("Loose one\nfirst"));
    addNote(0, QStringLiteral("Loose two"), QStringLiteral("Loose two\nsecond"));
    // Root row, then one row per note of folder 0.
    EXPECT_EQ(failEachWrite(3), 3);

    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(folderRow(0, a1).servfolderid(), rootId);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM syncnote_google WHERE useridx = 1 AND localparentfid = 0 "
                                   "AND servparentfid <> '%1'").arg(rootId)),
              0);
}

// A stored root that is gone, with nothing else named as the root: every row
// of the account is made new, all of them or none.
TEST_F(RunStartFaultTest, TheResetOfEveryRowWhenNoRootIsKnownIsWholeOrNothing)
{
    FakeDriveFile gone = *fake->file(rootId);
    gone.title = QStringLiteral("Old things");
    fake->addFile(gone);
    const int work = addFolder(QStringLiteral("Work"));
    const int note = addNote(work, QStringLiteral("Plan"), QStringLiteral("Plan\nfirst"));
    // As uploaded into a folder of the old root.
    sql(QStringLiteral("UPDATE syncfolder_google SET servfolderid = 'folder-1', belocalupdated = 0 "
                       "WHERE useridx = 1 AND localfolderid = %1").arg(work));
    sql(QStringLiteral("UPDATE syncnote_google SET servnoteid = 'doc-1', servparentfid = 'folder-1', "
                       "belocalupdated = 0 WHERE useridx = 1 AND localnoteid = %1").arg(note));
    // The root row and the folder's row, then the note's row.
    EXPECT_EQ(failEachWrite(3), 3);

    EXPECT_EQ(runSync(), SyncResult::Done);
    const QString newRoot = folderRow(0, a1).servfolderid();
    EXPECT_FALSE(newRoot.isEmpty());
    EXPECT_NE(newRoot, rootId);
    EXPECT_NE(noteRow(note, a1).servnoteid(), QStringLiteral("doc-1"));
}

// Two folders whose titles differ only in case: one is renamed before
// anything goes up, its row and its accounts' rows in one change.
TEST_F(RunStartFaultTest, AFolderRenamedBeforeTheRunIsRenamedWholeOrTheRunStops)
{
    addFolder(QStringLiteral("Work"));
    const int second = addFolder(QStringLiteral("work"));
    gDBAccess->reloadFolderList();
    // The folder row, then its row of each of the three accounts.
    EXPECT_EQ(failEachWrite(4), 4);

    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(gDBAccess->getFolderWithIdx(second)->title(), QStringLiteral("work_"));
}
