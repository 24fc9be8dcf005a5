// What incremental runs make of changes on either side: folders moved out of
// the root, marked "[Deleted]" or "[Sync Off]", documents deleted while the
// note has unsent edits, and a stored change id above the server's.

#include "EngineFixture.h"

#include "platform/core/Clock.h"
#include "store/SyncBits.h"

#include <QTest>

namespace {

QList<FakeDriveFile> filesIn(const FakeDrive& fake, const QString& parent, const QString& mime)
{
    QList<FakeDriveFile> out;
    for (const FakeDriveFile& f : fake.files())
        if (f.mimeType == mime && f.parents.contains(parent) && !f.trashed)
            out.append(f);
    return out;
}

} // namespace

class ReconcileTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        work = addFolder(QStringLiteral("Work"));
        note = addNote(work, QStringLiteral("Plan"), QStringLiteral("Plan\nfirst line"));
        ASSERT_EQ(runSync(), SyncResult::Done);
        workId = folderRow(work, a1).servfolderid();
        ASSERT_FALSE(workId.isEmpty());
        documentId = noteRow(note, a1).servnoteid();
        ASSERT_FALSE(documentId.isEmpty());
        Clock::advance(60);
    }
    // The Drive folder "Work" changed elsewhere.
    void changeWorkOnDrive(const QString& title, const QStringList& parents)
    {
        FakeDriveFile f = *fake->file(workId);
        f.title = title;
        f.parents = parents;
        f.modifiedDate = QDateTime::fromSecsSinceEpoch(qint64(Clock::now()), Qt::UTC);
        fake->addFile(f);
    }
    void editNoteLocally()
    {
        sql(QStringLiteral("UPDATE syncnote_google SET belocalupdated = 2 WHERE localnoteid = %1 AND useridx = 1")
                .arg(note));
        sql(QStringLiteral("UPDATE note SET regdate = %1 WHERE idx = %2").arg(Clock::now(), 0, 'f', 3).arg(note));
    }
    int notesTitled(const QString& title) const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM note WHERE title = '%1'").arg(title));
    }

    int work = 0;
    int note = 0;
    QString workId;
    QString documentId;
};

TEST_F(ReconcileTest, AFolderMovedOutOfTheRootGoesWithItsNotes)
{
    changeWorkOnDrive(QStringLiteral("Work"), {QStringLiteral("someone-elses-folder")});
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(count("SELECT COUNT(*) FROM notefolder WHERE title = 'Work'"), 0);
    EXPECT_EQ(notesTitled("Plan"), 0);
}

TEST_F(ReconcileTest, AFolderMovedOutWhileItsNoteChangedIsSentAgain)
{
    changeWorkOnDrive(QStringLiteral("Work"), {QStringLiteral("someone-elses-folder")});
    editNoteLocally();
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(notesTitled("Plan"), 1);
    const QString again = folderRow(work, a1).servfolderid();
    ASSERT_FALSE(again.isEmpty());
    EXPECT_NE(again, workId);
    EXPECT_TRUE(fake->file(again)->parents.contains(rootId));
    EXPECT_EQ(filesIn(*fake, again, kDriveDocumentMimeType).size(), 1);
}

TEST_F(ReconcileTest, AFolderMarkedDeletedOnDriveIsSentAgainWithItsNotes)
{
    changeWorkOnDrive(QStringLiteral("[Deleted] Work"), {rootId});
    EXPECT_EQ(runSync(), SyncResult::Done);
    const QString again = folderRow(work, a1).servfolderid();
    ASSERT_FALSE(again.isEmpty());
    EXPECT_NE(again, workId);
    EXPECT_EQ(fake->file(again)->title, QStringLiteral("Work"));
    EXPECT_EQ(filesIn(*fake, again, kDriveDocumentMimeType).size(), 1);
    EXPECT_EQ(notesTitled("Plan"), 1);
}

TEST_F(ReconcileTest, SyncOffBothWays)
{
    // Switched off elsewhere: the local folder follows.
    changeWorkOnDrive(QStringLiteral("[Sync Off] Work"), {rootId});
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_FALSE(folderRow(work, a1).dosync());
    EXPECT_EQ(count("SELECT COUNT(*) FROM notefolder WHERE title = 'Work'"), 1);
    // Switched on here: the Drive folder takes the plain title again.
    Clock::advance(60);
    sql(QStringLiteral("UPDATE syncfolder_google SET dosync = 1, belocalupdated = 8 WHERE localfolderid = %1 "
                       "AND useridx = 1")
            .arg(work));
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(fake->file(workId)->title, QStringLiteral("Work"));
    EXPECT_EQ(notesTitled("Plan"), 1);
    EXPECT_EQ(filesIn(*fake, workId, kDriveDocumentMimeType).size(), 1);
}

TEST_F(ReconcileTest, ADocumentDeletedOnDriveKeepsANoteWithUnsentEdits)
{
    bool done = false;
    service->filesDelete(documentId, &context, [&](bool, const DriveError&) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    editNoteLocally();
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(notesTitled("Plan"), 1);
    const QString again = noteRow(note, a1).servnoteid();
    ASSERT_FALSE(again.isEmpty());
    EXPECT_NE(again, documentId);
    EXPECT_EQ(filesIn(*fake, workId, kDriveDocumentMimeType).size(), 1);
}

TEST_F(ReconcileTest, ADocumentDeletedOnDriveWithoutLocalEditsDeletesTheNote)
{
    bool done = false;
    service->filesDelete(documentId, &context, [&](bool, const DriveError&) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(notesTitled("Plan"), 0);
}

TEST_F(ReconcileTest, AStoredCountAboveTheServersIsLoweredAndSaved)
{
    sql("UPDATE syncuserinfo SET lastupdatecount = 100000 WHERE useridx = 1 AND syncsite = 1");
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(storedAccount().lastupdatecount(), int(fake->largestChangeId()));
}

TEST_F(ReconcileTest, ANoteMovedOnDriveBetweenSyncedFoldersMovesHere)
{
    const QString homeId = addDriveFolder(QStringLiteral("Home"));
    ASSERT_EQ(runSync(), SyncResult::Done);
    Clock::advance(60);
    FakeDriveFile doc = *fake->file(documentId);
    doc.parents = {homeId};
    doc.modifiedDate = QDateTime::fromSecsSinceEpoch(qint64(Clock::now()), Qt::UTC);
    fake->addFile(doc);
    EXPECT_EQ(runSync(), SyncResult::Done);
    const int home = scalar("SELECT idx FROM notefolder WHERE title = 'Home'").toInt();
    ASSERT_GT(home, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT folderidx FROM note WHERE idx = %1").arg(note)), home);
    EXPECT_EQ(notesTitled("Plan"), 1);
}

TEST_F(ReconcileTest, ADoubtfulRootLookupRetriesTheRunInsteadOfMakingANewRoot)
{
    addDocument(workId, QStringLiteral("From elsewhere"), DocxNoteSource{{}, QStringLiteral("From elsewhere\nbody")});
    fake->addFault({QStringLiteral("GET"), QStringLiteral("/files/") + rootId, 1, 1, 500, {}, false});
    EXPECT_EQ(runSync(), SyncResult::Done);
    int roots = 0;
    for (const FakeDriveFile& f : fake->files())
        roots += f.mimeType == kDriveFolderMimeType && f.title == kDriveRootFolderTitle ? 1 : 0;
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(folderRow(0, a1).servfolderid(), rootId);
    EXPECT_EQ(folderRow(work, a1).servfolderid(), workId);
    EXPECT_EQ(notesTitled("From elsewhere"), 1);
}

// Switched on elsewhere: the folder is merged whole once in that run, and the
// row keeps no mark after the merge ended.
TEST_F(ReconcileTest, ASwitchOnFromDriveIsMergedOnceAndLeavesNoMark)
{
    changeWorkOnDrive(QStringLiteral("[Sync Off] Work"), {rootId});
    ASSERT_EQ(runSync(), SyncResult::Done);
    ASSERT_FALSE(folderRow(work, a1).dosync());
    // A note that came in while the sync was off, its row without bits.
    const int draft = addNote(work, QStringLiteral("Draft"), QStringLiteral("Draft\nwhile off"));
    sql(QStringLiteral("UPDATE syncnote_google SET belocalupdated = 0 WHERE localnoteid = %1 AND useridx = 1")
            .arg(draft));
    Clock::advance(60);
    changeWorkOnDrive(QStringLiteral("Work"), {rootId});
    auto listings = [&] {
        int n = 0;
        for (const FakeDriveRequest& r : fake->requests())
            n += r.method == QLatin1String("GET") && r.params.value(QStringLiteral("q")).contains(workId)
                    && r.params.value(QStringLiteral("q")).contains(kDriveDocumentMimeType);
        return n;
    };
    const int before = listings();
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_TRUE(folderRow(work, a1).dosync());
    EXPECT_EQ(folderRow(work, a1).beLUpdated(), 0);
    EXPECT_EQ(listings() - before, 1);
    EXPECT_EQ(filesIn(*fake, workId, kDriveDocumentMimeType).size(), 2);
    EXPECT_FALSE(noteRow(draft, a1).servnoteid().isEmpty());
}

// A merge owed to a sync switch-on from another device, which an earlier run
// did not end (the process killed): "Draft" is in "Work" here but not on Drive,
// its row without bits, and the folder row carries the owed-merge mark.
class OwedMergeTest : public ReconcileTest {
protected:
    void SetUp() override
    {
        ReconcileTest::SetUp();
        draft = addNote(work, QStringLiteral("Draft"), QStringLiteral("Draft\nnot sent"));
        sql(QStringLiteral("UPDATE syncnote_google SET belocalupdated = 0, servnoteid = '', servparentfid = '' "
                           "WHERE localnoteid = %1 AND useridx = 1")
                .arg(draft));
        sql(QStringLiteral("UPDATE syncfolder_google SET belocalupdated = %1 WHERE localfolderid = %2 AND useridx = 1")
                .arg(SyncBits::MergeFromServer)
                .arg(work));
    }
    int draft = 0;
};

TEST_F(OwedMergeTest, TheNextRunMergesTheFolderWithoutChangingIt)
{
    const int foldersWrittenBefore = requestsTo(QStringLiteral("PUT"), QStringLiteral("/files/") + workId);
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(filesIn(*fake, workId, kDriveDocumentMimeType).size(), 2);
    EXPECT_FALSE(noteRow(draft, a1).servnoteid().isEmpty());
    EXPECT_EQ(noteRow(note, a1).servnoteid(), documentId);
    EXPECT_EQ(folderRow(work, a1).beLUpdated(), 0);
    // No local change of the folder: its Drive folder is left as it was.
    EXPECT_EQ(requestsTo(QStringLiteral("PUT"), QStringLiteral("/files/") + workId), foldersWrittenBefore);
    EXPECT_EQ(notesTitled("Draft"), 1);
    EXPECT_EQ(notesTitled("Plan"), 1);
}

// The Drive folder is trashed elsewhere before the merge ran again: the mark
// alone is no local change (the folder goes here too), a note it owes to
// Drive is (the folder is sent again with its notes).
struct OwedMergeDeletedCase {
    const char* name;
    bool draftSent;   // "Draft" reached Drive before the folder was trashed
    bool kept;        // "Work" stays here, sent again
};

class OwedMergeDeletedTest : public OwedMergeTest, public ::testing::WithParamInterface<OwedMergeDeletedCase> {};

TEST_P(OwedMergeDeletedTest, OnlyAnUnsentNoteKeepsTheFolder)
{
    const OwedMergeDeletedCase c = GetParam();
    if (c.draftSent) {
        // As if it had: its document is on Drive, linked to its row.
        const QString id = addDocument(workId, QStringLiteral("Draft"),
                                       DocxNoteSource{{}, QStringLiteral("Draft\nnot sent")});
        sql(QStringLiteral("UPDATE syncnote_google SET servnoteid = '%1', servparentfid = '%2' "
                           "WHERE localnoteid = %3 AND useridx = 1")
                .arg(id, workId)
                .arg(draft));
    }
    FakeDriveFile f = *fake->file(workId);
    f.trashed = true;
    f.modifiedDate = QDateTime::fromSecsSinceEpoch(qint64(Clock::now()), Qt::UTC);
    fake->addFile(f);
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(count("SELECT COUNT(*) FROM notefolder WHERE title = 'Work'"), c.kept ? 1 : 0);
    EXPECT_EQ(notesTitled("Plan"), c.kept ? 1 : 0);
    EXPECT_EQ(notesTitled("Draft"), c.kept ? 1 : 0);
    if (c.kept) {
        const QString again = folderRow(work, a1).servfolderid();
        ASSERT_FALSE(again.isEmpty());
        EXPECT_NE(again, workId);
        EXPECT_EQ(filesIn(*fake, again, kDriveDocumentMimeType).size(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OwedMergeDeletedTest,
                         ::testing::Values(OwedMergeDeletedCase{"nothingOwed", true, false},
                                           OwedMergeDeletedCase{"aNoteOwed", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });
