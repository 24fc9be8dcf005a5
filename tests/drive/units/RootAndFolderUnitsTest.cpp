// The dispatcher, the root folder and settings file units, and the folder
// units against the fake Drive.

#include "UnitsFixture.h"

#include "drive/rules/DriveTitleTests.h"
#include "store/SyncBits.h"

namespace {

// Each test sets up rows in the local database and files on the fake Drive, gets a unit by its
// type number, fills in the fields that unit reads, and runs it with a UnitOutcome that collects
// its result, error and reports. The checks then look at what the unit left in both places, not
// only at what it returned. Drive folders are tied to local ones through one sync row per account,
// so many tests read the row of a1 and compare it with those of a6 and ever.
class RootAndFolderUnitsTest : public UnitsFixture {};

} // namespace

TEST_F(RootAndFolderUnitsTest, TypesWithoutAUnitAnswerNothing)
{
    // None of these numbers leads to a unit that does anything, yet unit() still returns an object
    // that can be started.
    for (int type : {0, 5, 7, 14, 26, 34, 37, 40}) {
        auto u = unit(type);
        UnitOutcome out;
        u->start(out.take());
        // A completion could arrive through the event loop after start() has returned, so the loop
        // gets a little time before the count is checked.
        QTest::qWait(20);
        EXPECT_EQ(out.completions, 0) << type;
        EXPECT_TRUE(out.reports.isEmpty()) << type;
    }
    // Checked once after the loop, so it covers all the types: not one of them sent a request.
    EXPECT_TRUE(fake->requests().isEmpty());
}

TEST_F(RootAndFolderUnitsTest, RootFolderIsFoundByIdOrByTitle)
{
    // A second folder with the root's title, already in the trash, so that a lookup by title or by
    // id has a wrong candidate to pass over.
    const QString trashedRoot = addDriveFolder(kDriveRootFolderTitle, true);
    struct Case {
        const char* name;
        QString rootId;
        bool otherRootsTrashed;
        QString expectId;    // empty: -19999
    } cases[] = {
        {"by id", rootId, false, rootId},
        {"unknown id: by title", "nope", false, rootId},
        {"trashed id: by title", trashedRoot, false, rootId},
        {"none outside the trash", "nope", true, {}},
    };
    // The rows share one Drive. The last row puts the live root in the trash, so it has to stay
    // last: the rows before it expect that root to be found.
    for (const Case& c : cases) {
        if (c.otherRootsTrashed) {
            // Move the live root to the trash through the service.
            service->filesTrash(rootId, nullptr, [](const DriveFile&, const DriveError&) {});
            // The trash call answers later and its callback ignores the answer. Without this wait
            // the unit could still find the root outside the trash.
            ASSERT_EVENTUALLY(fake->file(rootId)->trashed);
        }
        auto u = unit(UnitType::FindRoot);
        u->rootDriveFolderId = c.rootId;
        UnitOutcome out;
        run(*u, out);
        // With both folders of that title in the trash and an id that matches nothing, neither way
        // of searching has a folder left to return.
        if (c.expectId.isEmpty()) {
            EXPECT_TRUE(isUnitError(out.error, UnitError::NotFound)) << c.name << out.error.toString().toStdString();
        } else {
            EXPECT_FALSE(out.error) << c.name << out.error.toString().toStdString();
            EXPECT_EQ(out.result.id, c.expectId) << c.name;
            // The folder is handed over twice, as the outcome's result and in the unit's own
            // driveFile, and both must agree.
            EXPECT_EQ(u->driveFile.id, c.expectId) << c.name;
        }
    }
}

TEST_F(RootAndFolderUnitsTest, SettingsFileTheLaterWinsAndNoneIsNotFound)
{
    // Has to run before the create step below, while the root holds no settings file.
    auto none = unit(UnitType::ReadSettings);
    UnitOutcome missing;
    run(*none, missing);
    EXPECT_TRUE(isUnitError(missing.error, UnitError::NotFound));

    auto create = unit(UnitType::CreateSettings);
    create->configNoteData = "<first/>";
    UnitOutcome created;
    run(*create, created);
    ASSERT_FALSE(created.error) << created.error.toString().toStdString();
    // Two files now share the title and the parent. The one made by the unit holds "<first/>" and
    // this later one holds "<second/>", which is what the read must return.
    fake->addFile({{}, kDriveSettingsFileTitle, {}, "text/plain", false, {}, {}, {rootId}, "<second/>", "text/plain", 1});

    auto read = unit(UnitType::ReadSettings);
    UnitOutcome got;
    run(*read, got);
    ASSERT_FALSE(got.error) << got.error.toString().toStdString();
    EXPECT_EQ(read->configNoteData, "<second/>");

    auto write = unit(UnitType::WriteSettings);
    // The write goes to the file named in driveFile. Here that is the first file, so its content
    // changes even though a read would pick the second.
    write->driveFile = created.result;
    write->configNoteData = "<rewritten/>";
    UnitOutcome written;
    run(*write, written);
    ASSERT_FALSE(written.error);
    EXPECT_EQ(fake->file(created.result.id)->content, "<rewritten/>");
}

TEST_F(RootAndFolderUnitsTest, DriveFolderLinksAnOrdinaryLocalFolderOfItsTitle)
{
    const int work = addFolder("Work");
    const QString driveWork = addDriveFolder("Work");
    auto link = unit(UnitType::CreateLocalFolder);
    link->driveFile = metadata(driveWork);
    UnitOutcome out;
    run(*link, out);
    ASSERT_FALSE(out.error);
    // Still one folder of that title: the unit attached the Drive folder to the existing one
    // instead of making another.
    EXPECT_EQ(count("SELECT COUNT(*) FROM notefolder WHERE title = 'Work'"), 1);
    const Data_SyncFolder row = folderRow(work, a1);
    EXPECT_EQ(row.servfolderid(), driveWork);
    EXPECT_EQ(row.beLUpdated(), SyncBits::Changed);   // created locally: now changed
}

TEST_F(RootAndFolderUnitsTest, ACalendarMirrorOfTheSameTitleIsNotLinked)
{
    // Inserted with plain SQL to get a negative type. A match by title alone would link this
    // folder to Drive.
    sql("INSERT INTO notefolder (title, type, orderidx, sync) VALUES ('Work', -3, 90, 0)");
    const int mirror = scalar("SELECT idx FROM notefolder WHERE title = 'Work'").toInt();
    const QString driveWork = addDriveFolder("Work");
    auto u = unit(UnitType::CreateLocalFolder);
    u->driveFile = metadata(driveWork);
    UnitOutcome out;
    run(*u, out);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(count("SELECT COUNT(*) FROM notefolder WHERE title = 'Work'"), 2);
    EXPECT_FALSE(gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(mirror, a1));
    // The mirror has type -3, so the condition on type picks out the folder the unit has just
    // made.
    const int made = scalar("SELECT idx FROM notefolder WHERE title = 'Work' AND type >= 0").toInt();
    EXPECT_EQ(folderRow(made, a1).servfolderid(), driveWork);
    // The new folder matches Drive already, so a1 has nothing to send, while the other accounts
    // below still have to create it.
    EXPECT_EQ(folderRow(made, a1).beLUpdated(), 0);
    EXPECT_DOUBLE_EQ(folderRow(made, a1).servupdate(), u->driveFile.modifiedSeconds());
    EXPECT_EQ(folderRow(made, a6).beLUpdated(), SyncBits::Created);
    EXPECT_EQ(folderRow(made, ever).beLUpdated(), SyncBits::Created);
}

TEST_F(RootAndFolderUnitsTest, DriveTitleMarksAreDroppedLocally)
{
    // The marks differ in letter case, in spaces inside the brackets and in the space after them.
    // "[ deleted ]Work" must become "Work", and the unmarked title must come through unchanged.
    for (const QString& driveTitle : {QStringLiteral("[Sync Off] Work"), QStringLiteral("[ deleted ]Work"),
                                      QStringLiteral("Work")}) {
        QString driveId = "new";
        // The local title starts as "Old", so each pass needs a real rename, even the one without
        // a mark.
        const int folder = addFolder("Old", &driveId);
        auto u = unit(UnitType::UpdateLocalFolder);
        u->itsSyncfolderdb = folderRow(folder, a1);
        u->driveFile.id = driveId;
        u->driveFile.title = driveTitle;
        UnitOutcome out;
        run(*u, out);
        ASSERT_FALSE(out.error) << driveTitle.toStdString();
        EXPECT_EQ(gDBAccess->getFolderWithIdx(folder)->title(), "Work") << driveTitle.toStdString();
        EXPECT_EQ(folderRow(folder, a1).beLUpdated(), 0);
        // Tests the one bit, since the row of an account that has not uploaded the folder may
        // carry others as well.
        EXPECT_TRUE(folderRow(folder, a6).beLUpdated() & SyncBits::Changed);
        // Removes the folder so that the next pass does not start with a local "Work" already
        // present.
        sql(QStringLiteral("DELETE FROM notefolder WHERE idx = %1").arg(folder));
    }
}

TEST_F(RootAndFolderUnitsTest, AFailedLocalFolderWriteFailsTheUnit)
{
    auto u = unit(UnitType::UpdateLocalFolder);
    Data_SyncFolder row;
    row.setLocalfolderid(999);   // no such folder
    u->itsSyncfolderdb = row;
    u->driveFile.id = "x";
    u->driveFile.title = "X";
    UnitOutcome out;
    run(*u, out);
    EXPECT_EQ(out.error.domain, kUnitLocalErrorDomain);
}

TEST_F(RootAndFolderUnitsTest, ServerFolderCreatedRenamedAndMarkedDeleted)
{
    const int work = addFolder("Work");
    auto create = unit(UnitType::CreateServerFolder);
    create->itsSyncfolderdb = folderRow(work, a1);
    UnitOutcome made;
    run(*create, made);
    ASSERT_FALSE(made.error) << made.error.toString().toStdString();
    // The new folder must sit directly under the root and have no other parent.
    EXPECT_EQ(fake->file(made.result.id)->parents, QStringList{rootId});
    EXPECT_EQ(folderRow(work, a1).servfolderid(), made.result.id);

    // A vanished local folder: -19995 before any query.
    auto gone = unit(UnitType::CreateServerFolder);
    Data_SyncFolder vanished;
    vanished.setLocalfolderid(999);
    gone->itsSyncfolderdb = vanished;
    // Counted just before the run, so that the requests of the earlier steps do not matter.
    const auto before = fake->requests().size();
    UnitOutcome g;
    run(*gone, g);
    EXPECT_TRUE(isUnitError(g.error, UnitError::FolderCreate));
    EXPECT_EQ(fake->requests().size(), before);

    // Sync off: the mark is sent.
    sql(QStringLiteral("UPDATE syncfolder_google SET dosync = 0 WHERE localfolderid = %1 AND useridx = 1").arg(work));
    auto off = unit(UnitType::UpdateServerFolder);
    // Read again after the SQL update, so that the unit gets a row with dosync at 0.
    off->itsSyncfolderdb = folderRow(work, a1);
    UnitOutcome o;
    run(*off, o);
    ASSERT_FALSE(o.error) << o.error.toString().toStdString();
    EXPECT_EQ(fake->file(made.result.id)->title, "[Sync Off] Work");

    // Marked deleted twice: one mark only.
    for (int i = 0; i < 2; ++i) {
        QString id = made.result.id;
        // Each pass needs a new local folder, because the unit removes the a1 row when it is done.
        // Both folders point to the same Drive folder. Its title goes from "[Sync Off] Work" to
        // "[Deleted] Work" in the first pass and stays so in the second; the local titles W0 and
        // W1 do not show up in it.
        const int again = addFolder(QStringLiteral("W%1").arg(i), &id);
        auto del = unit(UnitType::UpdateServerFolder);
        del->deleted = true;
        del->itsSyncfolderdb = folderRow(again, a1);
        UnitOutcome d;
        run(*del, d);
        ASSERT_FALSE(d.error) << d.error.toString().toStdString();
        EXPECT_EQ(fake->file(made.result.id)->title, "[Deleted] Work");
        EXPECT_FALSE(gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(again, a1));
    }
}

TEST_F(RootAndFolderUnitsTest, FolderDeletionTrashesOrKeepsAMarkedFolder)
{
    // The mark in the Drive title decides the outcome: this folder must survive the deletion,
    // while the unmarked one further down goes to the trash.
    QString marked = addDriveFolder("[Sync Off] Work");
    const int kept = addFolder("Work", &marked);
    // Gives the ever row a server id, so it counts as uploaded, while the a6 row stays without
    // one. The two rows must then be treated differently.
    sql(QStringLiteral("UPDATE syncfolder_ever SET servfolderid = 'nb-1' WHERE localfolderid = %1").arg(kept));
    auto keep = unit(UnitType::DeleteServerFolder);
    keep->deleted = true;
    keep->itsSyncfolderdb = folderRow(kept, a1);
    UnitOutcome k;
    run(*keep, k);
    ASSERT_FALSE(k.error);
    ASSERT_TRUE(fake->file(marked));
    EXPECT_FALSE(fake->file(marked)->trashed);
    EXPECT_FALSE(gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(kept, a1));
    EXPECT_FALSE(gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(kept, a6));   // never uploaded: removed
    EXPECT_EQ(folderRow(kept, ever).beLUpdated(), SyncBits::Deleted);        // uploaded: marked

    QString plain = "new";
    const int folder = addFolder("Play", &plain);
    auto trash = unit(UnitType::DeleteServerFolder);
    trash->deleted = true;
    trash->itsSyncfolderdb = folderRow(folder, a1);
    UnitOutcome t;
    run(*trash, t);
    ASSERT_FALSE(t.error) << t.error.toString().toStdString();
    ASSERT_TRUE(fake->file(plain));   // recoverable, not deleted for good
    EXPECT_TRUE(fake->file(plain)->trashed);
    EXPECT_FALSE(gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(folder, a1));
}

TEST_F(RootAndFolderUnitsTest, WholeFolderUnitsWithoutFolderGiveNoFolder)
{
    for (int type : {int(UnitType::ListFolder), int(UnitType::FolderFullSync)}) {
        auto u = unit(type);
        UnitOutcome out;
        // The outcome also serves as delegate, which lets it record reports besides the
        // completion.
        u->delegate = &out;
        run(*u, out);
        EXPECT_EQ(out.completions, 1) << type;
        EXPECT_TRUE(isUnitError(out.error, UnitError::NoFolder)) << type;
        // The engine waits for the report, not the completion.
        ASSERT_EQ(out.reports.size(), 1) << type;
        EXPECT_EQ(out.reports[0].type, type);
        // The error travels with the completion only; the report still carries code 0.
        EXPECT_EQ(out.reports[0].code, 0) << type;
    }
}

namespace {

// A settings-document write whose answer is an error, with the client
// repeating nothing: the unit never makes a document. One it may have
// reached is looked up and written again; when the one the run read is
// gone, a root without one is "not found", which lets the engine make it,
// and another one there is written.
enum class Meets { AnsweredAfterActing, AnsweredBeforeActing, GoneNoneLeft, GoneAnotherThere };

struct WriteRow {
    const char* name;
    Meets meets;
    // The HTTP status that the injected fault answers with in the Answered rows.
    int status;
};

class SettingsWriteUnitTest : public UnitsFixture, public ::testing::WithParamInterface<WriteRow> {};

} // namespace

// Sets up one of four situations, runs the write and checks two things: no document was inserted,
// and the text ended up in the right place or the error is "not found". The known document is
// either created for real and given a fault, or is just an id that Drive does not have.
TEST_P(SettingsWriteUnitTest, NeverMakesADocumentAndWritesTheOneThere)
{
    const WriteRow& row = GetParam();
    const bool gone = row.meets == Meets::GoneNoneLeft || row.meets == Meets::GoneAnotherThere;
    DriveFile known;
    if (gone) {
        // The document the run read is no longer on Drive.
        known.id = QStringLiteral("settings-document-gone");
        known.title = kDriveSettingsFileTitle;
    } else {
        auto create = unit(UnitType::CreateSettings);
        create->configNoteData = "<first/>";
        UnitOutcome created;
        run(*create, created);
        ASSERT_FALSE(created.error) << created.error.toString().toStdString();
        known = created.result;
        // Matches only a PUT to this one document, so other requests are answered normally. With
        // carriedOut set, the fake applies the write and still reports an error; otherwise the
        // content stays "<first/>".
        FakeDriveFault fault;
        fault.method = QStringLiteral("PUT");
        fault.pathPart = QStringLiteral("/upload/drive/v2/files/") + known.id;
        fault.status = row.status;
        fault.reason = QStringLiteral("backendError");
        fault.carriedOut = row.meets == Meets::AnsweredAfterActing;
        fake->addFault(fault);
    }
    // Stays empty unless the root is given another settings document.
    QString other;
    if (row.meets == Meets::GoneAnotherThere)
        other = fake->addFile({{}, kDriveSettingsFileTitle, {}, "text/plain", false, {}, {}, {rootId}, "<other/>",
                               "text/plain", 1});
    // A new document is uploaded by POST and an existing one is rewritten by PUT, so counting the
    // POSTs to the upload path shows whether anything was made.
    auto inserts = [this] {
        int n = 0;
        for (const FakeDriveRequest& r : fake->requests())
            n += r.method == QLatin1String("POST") && r.path.startsWith(QLatin1String("/upload/drive/v2/files"));
        return n;
    };
    // In the Answered rows the setup has already inserted a document, so the check compares with
    // this count and not with zero.
    const int before = inserts();

    auto write = unit(UnitType::WriteSettings);
    write->driveFile = known;
    write->configNoteData = "<rewritten/>";
    UnitOutcome written;
    run(*write, written);

    EXPECT_EQ(inserts(), before) << "nothing made";
    switch (row.meets) {
    case Meets::AnsweredAfterActing:
    // Both cases must end alike: the caller sees success and the new text is in the document,
    // whether or not the failed answer hid a finished write.
    case Meets::AnsweredBeforeActing:
        ASSERT_FALSE(written.error) << written.error.toString().toStdString();
        EXPECT_EQ(fake->file(known.id)->content, "<rewritten/>");
        break;
    case Meets::GoneNoneLeft:
        EXPECT_TRUE(isUnitError(written.error, UnitError::NotFound)) << written.error.toString().toStdString();
        break;
    case Meets::GoneAnotherThere:
        ASSERT_FALSE(written.error) << written.error.toString().toStdString();
        // The result names the document really written, not the vanished one that was passed in.
        EXPECT_EQ(written.result.id, other);
        EXPECT_EQ(fake->file(other)->content, "<rewritten/>");
        break;
    }
}

// The last argument turns each row's name into the test's suffix, as in ".../503AfterActing".
// GoogleTest needs these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Write, SettingsWriteUnitTest,
                         ::testing::Values(WriteRow{"503AfterActing", Meets::AnsweredAfterActing, 503},
                                           WriteRow{"500AfterActing", Meets::AnsweredAfterActing, 500},
                                           WriteRow{"503BeforeActing", Meets::AnsweredBeforeActing, 503},
                                           WriteRow{"500BeforeActing", Meets::AnsweredBeforeActing, 500},
                                           WriteRow{"GoneNoneLeft", Meets::GoneNoneLeft, 404},
                                           WriteRow{"GoneAnotherThere", Meets::GoneAnotherThere, 404}),
                         [](const ::testing::TestParamInfo<WriteRow>& info) { return std::string(info.param.name); });
