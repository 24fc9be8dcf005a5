// Split repeating to-dos against the fake Drive: the search (28) and the
// check of a new document (16).

#include "UnitsFixture.h"

#include "platform/core/Clock.h"
#include "store/SyncBits.h"

namespace {

constexpr double kDue = 1781100000;   // a whole minute after the pinned clock

// The tests store a split to-do, put candidate documents on the fake, run one unit and then read
// back its outcome together with the to-do's sync row. Where a match is found, the row's
// servupdate, compared with the document's modified date, decides whether the to-do is only linked
// or replaced by the server copy.
class SplitTodoTest : public UnitsFixture {
protected:
    void SetUp() override
    {
        UnitsFixture::SetUp();
        // Puts the fake on the same time as Clock::now(), so that the modified dates of its files
        // and the dates the tests write into sync rows can be compared. The base SetUp has to run
        // first, because it creates the fake.
        fake->setNow(QDateTime::fromSecsSinceEpoch(qint64(Clock::now()), Qt::UTC));
        // "new" is a request to addFolder, which overwrites it with the id of the Drive folder it
        // makes. From then on driveWork is a real parent id.
        driveWork = "new";
        work = addFolder("Work", &driveWork);
    }
    // A to-do split from a repeating one: no repeat rule, row bit 0x40, and
    // its due time as its own, as the roll-forward makes it.
    int splitTodo(const QString& title, double due = kDue)
    {
        Data_Note todo;
        todo.setNotetypeOnly(1);
        todo.setNodate(0);
        todo.setDuedate(due);
        const int idx = addNote(work, title, "", todo);
        // addNote sets regdate to the current time whatever the passed note holds, so the due time
        // can only be written into it after the insert.
        sql(QStringLiteral("UPDATE note SET regdate = %2 WHERE idx = %1").arg(idx).arg(qint64(due)));
        // The insert leaves the row marked as created. 64 is the bit 0x40 of a split to-do and
        // replaces that mark, in the row of account 1 only.
        sql(QStringLiteral("UPDATE syncnote_google SET belocalupdated = 64, localupdate = %2 "
                           "WHERE localnoteid = %1 AND useridx = 1")
                .arg(idx)
                .arg(qint64(Clock::now())));
        return idx;
    }
    // The repeating to-do's document as another device put it up.
    QString repeatingDocument(const QString& title, double due, const QString& body = {})
    {
        DocxNoteSource s;
        s.info.setNotetypeOnly(1);
        s.info.setNodate(0);
        s.info.setDuedate(due);
        // These three repeat fields are what sets this document apart from splitTodo's note.
        // Nothing is stored locally here.
        s.info.setRepeatmode(1);
        s.info.setRepeatunit(0);
        s.info.setRepeatcount(1);
        s.text = body;
        return addDocument(driveWork, title, s);
    }
    std::unique_ptr<GoogleUnitProcess> search(int todo)
    {
        auto u = unit(UnitType::FindSplitTodo);
        // Both rows are read from the store at this moment and returned by value. A test that
        // changes a row must call updateToDB before search, or the unit starts from the old dates.
        u->itsSyncnotedb = noteRow(todo, a1);
        u->itsSyncfolderdb = folderRow(work, a1);
        return u;
    }
    int exports() const
    {
        // Counts document downloads only, so 0 shows that a unit decided from the file list alone.
        int n = 0;
        for (const FakeDriveRequest& r : fake->requests())
            n += r.path.startsWith("/export/") ? 1 : 0;
        return n;
    }

    QString driveWork;
    int work = 0;
};

} // namespace

TEST_F(SplitTodoTest, NoRepeatingDocumentIsNotFoundWithoutADownload)
{
    const int todo = splitTodo("Pay rent");
    DocxNoteSource plain;
    plain.text = "nothing repeats here";
    // The title and folder match, but the body lacks the words of the full-text query. The list
    // therefore comes back without this document and nothing is exported.
    addDocument(driveWork, "Pay rent", plain);
    auto u = search(todo);
    UnitOutcome out;
    run(*u, out);
    EXPECT_TRUE(isUnitError(out.error, UnitError::NotFound));
    EXPECT_FALSE(u->link);
    EXPECT_EQ(exports(), 0);
    const QString q = fake->listQueries().last();
    EXPECT_TRUE(q.startsWith("fullText contains '| Repeat :' and ")) << q.toStdString();
    EXPECT_TRUE(q.contains("'" + driveWork + "' in parents")) << q.toStdString();
    EXPECT_TRUE(q.contains("trashed=false")) << q.toStdString();
}

TEST_F(SplitTodoTest, TwoCandidatesOfTheSameTitleTheOneWithoutARepeatRuleIsPassedOver)
{
    const int todo = splitTodo("Pay rent");
    // Found by its text, but its footer has no repeat rule.
    DocxNoteSource decoy;
    decoy.info.setNotetypeOnly(1);
    decoy.info.setNodate(0);
    decoy.info.setDuedate(kDue);
    decoy.text = "see | Repeat : below";
    addDocument(driveWork, "Pay rent", decoy);
    // The title differs from the to-do's in case only, so this also checks that titles are
    // compared without regard to case.
    const QString twin = repeatingDocument("PAY RENT", kDue);
    // The local to-do changed since: it is linked and goes up later.
    Data_SyncNote row = noteRow(todo, a1);
    // With servupdate equal to the document's modified date the server copy counts as not changed
    // since, so the to-do is linked instead of being replaced.
    row.setServupdate(fake->file(twin)->modifiedDate.toSecsSinceEpoch());
    row.setLocalupdate(Clock::now() - 100);
    ASSERT_TRUE(row.updateToDB(1));

    auto u = search(todo);
    UnitOutcome out;
    run(*u, out);
    ASSERT_FALSE(out.error) << out.error.toString().toStdString();
    EXPECT_TRUE(u->link);
    EXPECT_EQ(out.result.id, twin);
    EXPECT_EQ(exports(), 2);   // both tried
    EXPECT_EQ(noteRow(todo, a1).servnoteid(), twin);
    // The Changed mark has taken the place of the split bit 0x40, and it is what sends the local
    // state up later.
    EXPECT_EQ(noteRow(todo, a1).beLUpdated(), SyncBits::Changed);
}

TEST_F(SplitTodoTest, OnlyTheSearchedToDoIsLinked)
{
    // 86400 seconds put this to-do exactly one day after the document. The title alone would fit,
    // so only the due time can rule the document out.
    const int searched = splitTodo("Pay rent", kDue + 86400);
    const int other = splitTodo("Pay rent", kDue);
    repeatingDocument("Pay rent", kDue);   // the other one's twin
    auto u = search(searched);
    UnitOutcome out;
    run(*u, out);
    // The document does belong to a local to-do, but not to the one the unit was given. The answer
    // is still NotFound, and neither row gets a Drive id.
    EXPECT_TRUE(isUnitError(out.error, UnitError::NotFound));
    EXPECT_FALSE(u->link);
    EXPECT_TRUE(noteRow(other, a1).servnoteid().isEmpty());
    EXPECT_TRUE(noteRow(searched, a1).servnoteid().isEmpty());
}

TEST_F(SplitTodoTest, ANewerServerCopyReplacesTheToDoOnlyOnceItIsStored)
{
    struct Case {
        const char* name;
        bool downloadFails;
    } cases[] = {{"download fails: the to-do stays", true}, {"stored: the to-do is replaced", false}};
    for (const Case& c : cases) {
        // The flag becomes part of the title, so the two cases share one store without finding
        // each other's document or note.
        const int todo = splitTodo(QStringLiteral("Rent %1").arg(c.downloadFails));
        const QString twin = repeatingDocument(QStringLiteral("Rent %1").arg(c.downloadFails), kDue, "newer");
        // The server copy moved on; the local to-do did not.
        Data_SyncNote row = noteRow(todo, a1);
        // 0 is older than any modified date of the fake, which makes the server copy the newer one
        // and leads to replacement instead of linking.
        row.setServupdate(0);
        ASSERT_TRUE(row.updateToDB(1));
        if (c.downloadFails)   // the check's download passes, the replacement's fails every time
            fake->addFault({"GET", "/export/" + twin, 2, 10, 500, "backendError", false});
        auto u = search(todo);
        UnitOutcome out;
        run(*u, out);
        const std::optional<Data_Note> kept = gDBAccess->getNoteWithIdx(todo);
        // One copy is expected in both cases: after a failed download it is the old to-do, after a
        // stored one the new note. Two would mean a duplicate, none a lost to-do.
        const int copies = count(QStringLiteral("SELECT COUNT(*) FROM note WHERE title = 'Rent %1'").arg(c.downloadFails));
        if (c.downloadFails) {
            EXPECT_TRUE(out.error) << c.name;
            EXPECT_TRUE(kept.has_value()) << c.name;
            EXPECT_EQ(copies, 1) << c.name;
            EXPECT_TRUE(gDBAccess->getNoteFromSyncDBByLocalNoteIdx(todo, a1)) << c.name;
        } else {
            EXPECT_FALSE(out.error) << c.name << out.error.toString().toStdString();
            EXPECT_TRUE(u->link) << c.name;
            EXPECT_FALSE(kept.has_value()) << c.name;
            EXPECT_EQ(copies, 1) << c.name;
            // The replacement is a new note with its own idx, so it is looked up by title. Its
            // repeat mode can only have come from the document, since the split to-do had none.
            const int replaced = scalar(QStringLiteral("SELECT idx FROM note WHERE title = 'Rent %1'").arg(c.downloadFails)).toInt();
            EXPECT_EQ(gDBAccess->getNoteWithIdx(replaced)->repeatmode(), 1) << c.name;
            EXPECT_EQ(gDBAccess->getNoteWithIdx(replaced)->folderidx(), work) << c.name;
            EXPECT_EQ(noteRow(replaced, a1).servnoteid(), twin) << c.name;
        }
    }
}

TEST_F(SplitTodoTest, AStopDuringTheSearchEndsWithAnAbortError)
{
    const int todo = splitTodo("Pay rent");
    repeatingDocument("Pay rent", kDue);
    auto u = search(todo);
    UnitOutcome out;
    u->start(out.take());
    // Set before the event loop runs again, so the answer to the first request already finds the
    // flag. The helper run() would wait for the end and leave no room for this.
    u->abortSync = true;
    ASSERT_EVENTUALLY(out.ended());
    EXPECT_EQ(out.error.code, kCancelledCode);
    EXPECT_EQ(exports(), 0);
}

TEST_F(SplitTodoTest, CheckOfANewDocumentFindsItsSplitToDo)
{
    const int todo = splitTodo("Pay rent");
    const QString twin = repeatingDocument("Pay rent", kDue);
    Data_SyncNote row = noteRow(todo, a1);
    row.setServupdate(fake->file(twin)->modifiedDate.toSecsSinceEpoch());
    row.setLocalupdate(Clock::now() - 100);
    ASSERT_TRUE(row.updateToDB(1));
    auto u = unit(UnitType::CheckSplitTodo);
    // This unit works the other way round: it starts from a document id and looks for the local
    // to-do that was split from it.
    u->driveFile.id = twin;
    u->itsSyncfolderdb = folderRow(work, a1);
    UnitOutcome out;
    run(*u, out);
    ASSERT_FALSE(out.error) << out.error.toString().toStdString();
    EXPECT_EQ(out.result.id, twin);
    EXPECT_EQ(noteRow(todo, a1).servnoteid(), twin);

    DocxNoteSource plain;
    plain.text = "x";
    auto none = unit(UnitType::CheckSplitTodo);
    none->driveFile.id = addDocument(driveWork, "Other", plain);
    UnitOutcome n;
    run(*none, n);
    EXPECT_TRUE(isUnitError(n.error, UnitError::NotFound));
}

TEST_F(SplitTodoTest, ANewDocumentOfASplitToDoReportsToTheEngineInsteadOfAddingANote)
{
    const int todo = splitTodo("Pay rent");
    // The other device's split copy: same title and due date, no repeat rule.
    DocxNoteSource copy;
    copy.info = *gDBAccess->getNoteWithIdx(todo);
    const QString doc = addDocument(driveWork, "pay rent", copy);
    Data_SyncNote row = noteRow(todo, a1);
    row.setServupdate(fake->file(doc)->modifiedDate.toSecsSinceEpoch());
    row.setLocalupdate(Clock::now() - 100);   // the local to-do moved on: it goes up later
    ASSERT_TRUE(row.updateToDB(1));
    const int before = count("SELECT COUNT(*) FROM note");

    auto u = unit(UnitType::CreateLocalNote);
    u->itsSyncfolderdb = folderRow(work, a1);
    u->driveFile = metadata(doc);
    UnitOutcome out;
    // The case under test answers through the delegate and not through the completion, so the
    // outcome has to be set as both.
    u->delegate = &out;
    run(*u, out);
    // run() returns at the first report. The extra wait gives a completion that follows it time to
    // arrive, otherwise the check for 0 completions would prove little.
    QTest::qWait(20);
    EXPECT_EQ(out.completions, 0);
    ASSERT_EQ(out.reports.size(), 1);
    EXPECT_EQ(out.reports[0].type, UnitType::CreateLocalNote);
    EXPECT_EQ(out.reports[0].code, 1);
    EXPECT_TRUE(u->divide_link);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note"), before);
    EXPECT_EQ(noteRow(todo, a1).servnoteid(), doc);
    EXPECT_EQ(noteRow(todo, a1).beLUpdated(), SyncBits::Changed);
}
