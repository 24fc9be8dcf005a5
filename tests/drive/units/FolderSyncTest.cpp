// The whole-folder units against the fake Drive: the listing over pages and
// the merge of a folder both ways through its own step machine.

#include "UnitsFixture.h"

#include "platform/core/Clock.h"
#include "store/SyncBits.h"

namespace {

class FolderSyncTest : public UnitsFixture {
protected:
    void SetUp() override
    {
        UnitsFixture::SetUp();
        fake->setNow(QDateTime::fromSecsSinceEpoch(qint64(Clock::now()), Qt::UTC));
        driveWork = "new";
        work = addFolder("Work", &driveWork);
    }
    DriveFile upload(int note)
    {
        auto u = unit(UnitType::CreateServerNote);
        u->itsSyncnotedb = noteRow(note, a1);
        u->itsSyncfolderdb = folderRow(work, a1);
        UnitOutcome out;
        run(*u, out);
        EXPECT_FALSE(out.error) << out.error.toString().toStdString();
        return out.result;
    }
    // A later local edit of the note (its time moves on by 100 s).
    void editLocally(int note, const QString& title)
    {
        Data_Note n = *gDBAccess->getNoteWithIdx(note);
        n.setTitle(title);
        n.setRegdate(n.regdate().value_or(0) + 100);
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(n, false));
    }
    // Lists the folder (35), then merges it (36); the reports of 36.
    QList<UnitOutcome::Report> merge(QList<DriveFile>* listed = nullptr)
    {
        auto list = unit(UnitType::ListFolder);
        UnitOutcome l;
        list->delegate = &l;
        list->itsSyncfolderdb = folderRow(work, a1);
        run(*list, l);
        EXPECT_EQ(l.reports.size(), 1);
        EXPECT_EQ(l.reports.value(0).code, 1) << l.reports.value(0).error.toString().toStdString();
        if (listed)
            *listed = list->getServNoteList();
        auto full = std::make_unique<GoogleUnitProcess>(UnitType::FolderFullSync, DriveStore(*gDBAccess), service.get(),
                                                        list->getServNoteList());
        full->syncuserinfo = a1;
        full->rootDriveFolderId = rootId;
        full->itsSyncfolderdb = folderRow(work, a1);
        full->driveFile = list->driveFile;
        UnitOutcome m;
        full->delegate = &m;
        full->start(m.take());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m.reports.isEmpty(); }, 30000));
        QTest::qWait(50);   // a second report would come now
        EXPECT_EQ(m.completions, 0);
        return m.reports;
    }

    QString driveWork;
    int work = 0;
};

} // namespace

TEST_F(FolderSyncTest, MergesAFolderBothWays)
{
    const int same = addNote(work, "Same", "s");
    const int local = addNote(work, "Local", "l");
    const int server = addNote(work, "Server", "v");
    const int fresh = addNote(work, "Fresh", "f");
    const int gone = addNote(work, "Gone", "g");
    upload(same);
    const DriveFile localDoc = upload(local);
    const DriveFile serverDoc = upload(server);
    const DriveFile goneDoc = upload(gone);

    editLocally(local, "Local edited");
    fake->setNow(QDateTime::fromSecsSinceEpoch(qint64(Clock::now()) + 100, Qt::UTC));
    DocxNoteSource changed;
    changed.text = "changed on the server";
    changed.info = *gDBAccess->getNoteWithIdx(server);
    {
        // The server copy changes (a new revision of the same document).
        FakeDriveFile f = *fake->file(serverDoc.id);
        f.content = docxOf(changed);
        f.modifiedDate = QDateTime::fromSecsSinceEpoch(qint64(Clock::now()) + 100, Qt::UTC);
        fake->addFile(f);   // same id: the later copy is listed and served
    }
    const Data_Note goneNote = *gDBAccess->getNoteWithIdx(gone);
    ASSERT_TRUE(gDBAccess->deleteNoteByData(&goneNote));
    DocxNoteSource other;
    other.text = "from elsewhere";
    const QString newDoc = addDocument(driveWork, "From Drive", other);
    const QString otherParent = addDocument(addDriveFolder("Other"), "Elsewhere", other);
    {
        FakeDriveFile f = *fake->file(otherParent);
        f.parents = {f.parents.first(), driveWork};   // listed in Work, first parent another folder
        fake->addFile(f);
    }
    fake->addFile({{}, "Settings (Velvet Quilo) - Do not delete this note", {}, kDriveDocumentMimeType, false, {}, {},
                   {driveWork}, docxOf(other), kDocxMimeType, 1});
    fake->setPageCap(2);
    fake->clearRequests();

    QList<DriveFile> listed;
    const QList<UnitOutcome::Report> reports = merge(&listed);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].type, UnitType::FolderFullSync);
    EXPECT_EQ(reports[0].code, 1) << reports[0].error.toString().toStdString();

    int pages = 0;
    for (const FakeDriveRequest& r : fake->requests())
        pages += r.path == "/drive/v2/files" && r.params.contains("q") && r.params.value("q").contains("in parents") ? 1 : 0;
    EXPECT_GE(pages, 3);   // several pages of two
    for (const DriveFile& f : listed)
        EXPECT_NE(f.title, "Elsewhere");

    EXPECT_EQ(fake->file(localDoc.id)->title, "Local edited");
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(server), "changed on the server");
    const Data_SyncNote freshRow = noteRow(fresh, a1);
    ASSERT_FALSE(freshRow.servnoteid().isEmpty());
    EXPECT_EQ(fake->file(freshRow.servnoteid())->parents, QStringList{driveWork});
    // The deleted note's document went to the trash, its row with it.
    EXPECT_TRUE(fake->file(goneDoc.id)->trashed);
    // (the note's idx may be taken again by the note that came down)
    EXPECT_FALSE(gDBAccess->getNoteFromSyncDBByServerNoteIdx(goneDoc.id, a1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE title = 'From Drive'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE title = 'Elsewhere'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE title LIKE 'Settings%'"), 0);
    EXPECT_EQ(noteRow(scalar("SELECT idx FROM note WHERE title = 'From Drive'").toInt(), a1).servnoteid(), newDoc);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE title = 'Same'"), 1);
}

TEST_F(FolderSyncTest, ServerUpdateFailures)
{
    struct Case {
        const char* name;
        int status;
        int wantCode;
        bool secondSent;
    } cases[] = {
        // Passed over: the other notes go up, but the merge is not done.
        {"404 passed over", 404, 0, true},
        {"500 stops with one report", 500, 0, false},
    };
    for (const Case& c : cases) {
        const int first = addNote(work, QStringLiteral("First %1").arg(c.status), "1");
        const int second = addNote(work, QStringLiteral("Second %1").arg(c.status), "2");
        const DriveFile a = upload(first);
        const DriveFile b = upload(second);
        editLocally(first, "First edited");
        editLocally(second, "Second edited");
        // Every try of the first update (one and three repeats) is refused.
        fake->addFault({"PUT", "/upload/drive/v2/files/" + a.id, 1, 4, c.status, "x", false});
        const QList<UnitOutcome::Report> reports = merge();
        ASSERT_EQ(reports.size(), 1) << c.name;
        EXPECT_EQ(reports[0].code, c.wantCode) << c.name;
        if (c.wantCode == 0) {
            EXPECT_EQ(reports[0].error.code, c.status) << c.name;
        }
        EXPECT_EQ(fake->file(b.id)->title == "Second edited", c.secondSent) << c.name;
        sql("DELETE FROM note");
        sql("DELETE FROM syncnote_google");
        sql("DELETE FROM syncnote_ever");
    }
}

// A document that cannot be fetched is passed over: the others come down,
// but the merge is not done. The next merge fetches it, and nothing twice.
TEST_F(FolderSyncTest, ADocumentNotFetchedLeavesTheMergeUnfinishedUntilTheNext)
{
    const QString one = addDocument(driveWork, "One", DocxNoteSource{{}, "One\nbody"});
    addDocument(driveWork, "Two", DocxNoteSource{{}, "Two\nbody"});
    fake->addFault({"GET", "/export/" + one, 1, 1000, 500, "x", false});
    QList<UnitOutcome::Report> reports = merge();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].code, 0);
    EXPECT_EQ(reports[0].error.code, 500);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE title = 'One'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE title = 'Two'"), 1);

    fake->clearFaults();
    reports = merge();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].code, 1) << reports[0].error.toString().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE title = 'One'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE title = 'Two'"), 1);
}

TEST_F(FolderSyncTest, ALinkedSplitTodoSubUnitLetsTheMachineFinish)
{
    const double due = 1781100000;
    Data_Note todo;
    todo.setNotetypeOnly(1);
    todo.setNodate(0);
    todo.setDuedate(due);
    const int split = addNote(work, "Pay rent", "", todo);
    sql(QStringLiteral("UPDATE syncnote_google SET belocalupdated = 64 WHERE localnoteid = %1 AND useridx = 1").arg(split));
    // Another device's copy of the same split to-do, already on Drive.
    DocxNoteSource twin;
    twin.info = *gDBAccess->getNoteWithIdx(split);
    twin.text = "";
    addDocument(driveWork, "PAY RENT", twin);
    const int before = count("SELECT COUNT(*) FROM note");

    const QList<UnitOutcome::Report> reports = merge();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].code, 1) << reports[0].error.toString().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM note"), before);   // linked, not a second note
}

TEST_F(FolderSyncTest, AStoppedMergeSendsNothingAndReportsNothing)
{
    const int note = addNote(work, "Unsent", "u");
    fake->clearRequests();
    auto full = std::make_unique<GoogleUnitProcess>(UnitType::FolderFullSync, DriveStore(*gDBAccess), service.get(),
                                                    QList<DriveFile>());
    full->syncuserinfo = a1;
    full->itsSyncfolderdb = folderRow(work, a1);
    full->driveFile = metadata(driveWork);
    full->abortSync = true;   // the engine detached it
    UnitOutcome m;
    full->delegate = &m;
    full->start(m.take());
    QTest::qWait(100);
    EXPECT_TRUE(m.reports.isEmpty());
    EXPECT_EQ(m.completions, 0);
    for (const FakeDriveRequest& r : fake->requests())
        EXPECT_FALSE(r.path.startsWith("/upload/")) << r.path.toStdString();
    EXPECT_TRUE(noteRow(note, a1).servnoteid().isEmpty());
}

// A merge that ended (the process killed) after Drive stored a note's
// document but before the row was saved: the next merge links the row to the
// document it finds by the note's upload mark, instead of sending the note a
// second time and bringing the document down as a copy.
TEST_F(FolderSyncTest, AMergeLinksTheDocumentAnEndedMergeLeft)
{
    const int note = addNote(work, "Once", "o");
    const DriveFile sent = upload(note);
    ASSERT_FALSE(sent.id.isEmpty());
    sql(QStringLiteral("UPDATE syncnote_google SET servnoteid = '', belocalupdated = 0 WHERE localnoteid = %1 "
                       "AND useridx = 1")
            .arg(note));
    const int before = int(fake->files().size());
    const QList<UnitOutcome::Report> reports = merge();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].code, 1);
    EXPECT_EQ(int(fake->files().size()), before);
    EXPECT_EQ(noteRow(note, a1).servnoteid(), sent.id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE title = 'Once'"), 1);
}

// A note's document trashed on Drive is not listed in its folder: the merge
// judges it by the time of its trash (read from the changes feed, as a trash
// leaves modifiedDate as it was), not as gone. Unchanged here or changed
// before the trash: the note goes here too and nothing goes up. Changed
// after it: the same document comes back out of the trash with the change.
// The feed comes in one answer, or page by page when the client leaves the
// paging to its caller (the trash on a later page).
TEST_F(FolderSyncTest, ATrashedDocumentMeetsTheTrashTime)
{
    enum class Edit { None, BeforeTheTrash, AfterTheTrash };
    const struct {
        const char* name;
        Edit edit;
        bool pageByPage;
    } cases[] = {{"unchanged here", Edit::None, false},
                 {"changed here before the trash", Edit::BeforeTheTrash, false},
                 {"changed here after the trash", Edit::AfterTheTrash, false},
                 {"unchanged here, feed page by page", Edit::None, true},
                 {"changed here before the trash, feed page by page", Edit::BeforeTheTrash, true},
                 {"changed here after the trash, feed page by page", Edit::AfterTheTrash, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake->setPageCap(c.pageByPage ? 1 : 1000);
        const double t0 = Clock::now();
        fake->setNow(QDateTime::fromSecsSinceEpoch(qint64(t0), Qt::UTC));
        const int note = addNote(work, "Plan", "p");
        const DriveFile doc = upload(note);
        ASSERT_FALSE(doc.id.isEmpty());
        // Trashed there 200 s on.
        fake->setNow(QDateTime::fromSecsSinceEpoch(qint64(t0) + 200, Qt::UTC));
        FakeDriveFile f = *fake->file(doc.id);
        f.trashed = true;
        fake->addFile(f);
        if (c.edit != Edit::None) {
            Data_Note n = *gDBAccess->getNoteWithIdx(note);
            n.setTitle("Plan edited");
            n.setRegdate(n.regdate().value_or(0) + (c.edit == Edit::BeforeTheTrash ? 100 : 300));
            ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(n, false));
        }
        fake->setNow(QDateTime::fromSecsSinceEpoch(qint64(t0) + 400, Qt::UTC));

        auto list = unit(UnitType::ListFolder);
        UnitOutcome l;
        list->delegate = &l;
        list->itsSyncfolderdb = folderRow(work, a1);
        run(*list, l);
        ASSERT_EQ(l.reports.value(0).code, 1);
        auto full = std::make_unique<GoogleUnitProcess>(UnitType::FolderFullSync, DriveStore(*gDBAccess), service.get(),
                                                        list->getServNoteList());
        full->syncuserinfo = a1;
        full->rootDriveFolderId = rootId;
        full->itsSyncfolderdb = folderRow(work, a1);
        full->driveFile = list->driveFile;
        full->trashFeedFrom = 1;   // as the engine gives it
        // The listings turn the client's paging on; the feed read may meet it off.
        service->setAutoPaging(!c.pageByPage);
        UnitOutcome m;
        full->delegate = &m;
        full->start(m.take());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m.reports.isEmpty(); }, 30000));
        EXPECT_EQ(m.reports[0].code, 1) << m.reports[0].error.toString().toStdString();

        const bool kept = c.edit == Edit::AfterTheTrash;
        int live = 0;
        for (const FakeDriveFile& d : fake->files())
            live += d.mimeType == kDriveDocumentMimeType && !d.trashed && d.title.startsWith("Plan") ? 1 : 0;
        EXPECT_EQ(live, kept ? 1 : 0) << "no second copy";
        EXPECT_EQ(fake->file(doc.id)->trashed, !kept);
        if (kept) {
            EXPECT_EQ(fake->file(doc.id)->title, "Plan edited");
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE title LIKE 'Plan%'"), kept ? 1 : 0);
        sql("DELETE FROM note");
        sql("DELETE FROM syncnote_google");
        sql("DELETE FROM syncnote_ever");
        for (const FakeDriveFile& d : fake->files())
            if (d.mimeType == kDriveDocumentMimeType && !d.trashed) {
                FakeDriveFile gone = d;
                gone.trashed = true;
                fake->addFile(gone);
            }
        Clock::advance(1000);
    }
}
