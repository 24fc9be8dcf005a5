// Note rows: insert and the two updates of every kind, counts, sync marks.

#include "NotesFixture.h"

#include "store/SyncBits.h"

#include <mutex>
#include <thread>

namespace {

// The values of one note that must come back from the store; for the last two fields, null or 0
// means the setter isn't called.
struct KindCase {
    const char* name;
    int kind;
    double duedate;
    int extraint1, extraint2, extraint3;
    const char* extratext3;   // null: none
    double createdate;        // 0: none
};

const KindCase kKinds[] = {
    {"note", 0, 0.0, 0, 0, 0, nullptr, 0},
    {"todo", 1, 1781100000.0, 1, 0, 3, nullptr, 1780000000.0},
    {"todo some day", 1, 10000000000.0, 0, 0, 2, nullptr, 0},
    {"anniversary", 3, 1781049600.0, 1, 1, 5, "(음) 2026년 04월 24일", 0},
    {"diary", 4, 0.0, 3, 2, 0, nullptr, 1780900000.0},
};

} // namespace

// Each case takes one row through the insert, the update with text and the update without, each
// step starting from the one before.
TEST_F(NotesTest, EveryKindSurvivesInsertAndBothUpdates)
{
    addFolder(10, "Work");
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        Data_Note note = makeNote(c.kind, 10, QString::fromUtf8(c.name));
        note.setDuedate(c.duedate);
        note.setExtraint1(c.extraint1);
        note.setExtraint2(c.extraint2);
        note.setExtraint3(c.extraint3);
        if (c.extratext3)
            note.setExtratext3(QString::fromUtf8(c.extratext3));
        if (c.createdate != 0)
            note.setCreatedate(c.createdate);
        note.setPriority(3);
        // Days 0 and 6 are the ends of the range; day 1 is checked to be unset, so a value spread
        // to a neighbour would show.
        note.setRepeatdayofweek(0, true);
        note.setRepeatdayofweek(6, true);
        note.setRepeatunit(2);
        note.setRepeatcount(4);
        note.setAlarmeveryday(1);

        // The insert also writes the new idx into the note passed in, which the reads further down
        // use.
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(note, "body", "body");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->idx(), note.idx());
        EXPECT_EQ(stored->notetype(), c.kind);
        EXPECT_EQ(stored->folderidx(), 10);
        EXPECT_EQ(stored->duedate(), c.duedate);
        // Without a creation date the row takes the regdate; the object keeps none.
        EXPECT_EQ(stored->createdate(), c.createdate != 0 ? c.createdate : 1781000000.0);
        EXPECT_EQ(note.createdate().has_value(), c.createdate != 0);
        EXPECT_EQ(stored->extraint1(), c.extraint1);
        EXPECT_EQ(stored->extraint2(), c.extraint2);
        EXPECT_EQ(stored->extraint3(), c.extraint3);
        EXPECT_EQ(stored->extratext3(), c.extratext3 ? QString::fromUtf8(c.extratext3) : QString());
        // Qt compares a null string equal to an empty one, so the line above can't tell them
        // apart; this one checks that a text never set comes back as null.
        EXPECT_EQ(stored->extratext3().isNull(), c.extratext3 == nullptr);
        EXPECT_EQ(stored->alarm(), note.alarm());
        EXPECT_TRUE(stored->repeatdayofweek(0));
        EXPECT_FALSE(stored->repeatdayofweek(1));
        EXPECT_TRUE(stored->repeatdayofweek(6));
        EXPECT_EQ(stored->repeatunit(), 2);
        EXPECT_EQ(stored->repeatcount(), 4);
        EXPECT_EQ(stored->priority(), 3);
        EXPECT_EQ(stored->alarmeveryday(), 1);
        EXPECT_EQ(stored->summary(), "body");

        Data_Note changed = *stored;
        changed.setTitle("changed");
        changed.setChecked(1);
        // Body and summary go in as the second and third argument; the old summary still held by
        // the object must not win over them.
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteDataAndText(changed, "new body", "new body", false));
        EXPECT_EQ(gDBAccess->getNoteTextByIdx(note.idx()), "new body");
        EXPECT_EQ(gDBAccess->getNoteWithIdx(note.idx())->summary(), "new body");

        changed.setTitle("again");
        changed.setSummary("ignored");
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(changed, false));
        const std::optional<Data_Note> back = gDBAccess->getNoteWithIdx(note.idx());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->title(), "again");
        EXPECT_EQ(back->checked(), 1);
        EXPECT_EQ(back->summary(), "new body");   // left alone without text
        EXPECT_EQ(gDBAccess->getNoteTextByIdx(note.idx()), "new body");
    }
    EXPECT_EQ(itemcount(10), int(std::size(kKinds)));
}

TEST_F(NotesTest, AlarmReadsSetOnlyForExactlyOne)
{
    const int idx = insert(1, 0, "t");
    // 2 and -1 are there because a plain test for non-zero would read them as set.
    for (int value : {0, 1, 2, -1}) {
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET alarm=%1 WHERE idx=%2").arg(value).arg(idx)));
        EXPECT_EQ(gDBAccess->getNoteWithIdx(idx)->alarm(), value == 1) << value;
    }
}

TEST_F(NotesTest, UpdateFillsAMissingCreationDateFromRegdate)
{
    const int idx = insert(0, 0, "n");
    Data_Note note = *gDBAccess->getNoteWithIdx(idx);
    // The insert stored 1781000000 as the creation date. The regdate is given another value, so a
    // match below can come only from the object's regdate and not from the old row.
    note.setCreatedate(std::nullopt);
    note.setRegdate(1781111111.0);
    EXPECT_TRUE(gDBAccess->updateNoteWithNoteData(note, false));
    EXPECT_EQ(note.createdate(), 1781111111.0);
    EXPECT_EQ(gDBAccess->getNoteWithIdx(idx)->createdate(), 1781111111.0);
}

TEST_F(NotesTest, SummaryCutsAt90WithoutSplittingASurrogatePair)
{
    const QString hundred(100, QLatin1Char('a'));
    EXPECT_EQ(DBAccess::getSummary(hundred), hundred.left(90));
    EXPECT_EQ(DBAccess::getSummary(hundred.left(90)), hundred.left(90));
    EXPECT_EQ(DBAccess::getSummary(QString()), QString());
    EXPECT_TRUE(DBAccess::getSummary(QString()).isNull());

    // Two U+FFFC among the first 90 of 95: the cut comes first, then they go.
    QString objects = QString(95, QLatin1Char('b'));
    objects[10] = QChar(0xFFFC);
    objects[50] = QChar(0xFFFC);
    // The cut leaves 90 and losing two gives 88; removing them first would leave 93, and the cut
    // then 90.
    EXPECT_EQ(DBAccess::getSummary(objects).size(), 88);

    // A pair across positions 89/90 is dropped whole, never halved.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");   // U+1F600, two code units
    // The 89 letters fill positions 0 to 88 and the pair takes 89 and 90, so a plain cut at 90
    // would keep its first half. The result is 89 long.
    const QString pairAtEdge = QString(89, QLatin1Char('c')) + emoji + "tail";
    const QString cut = DBAccess::getSummary(pairAtEdge);
    EXPECT_EQ(cut, QString(89, QLatin1Char('c')));
    // One letter fewer puts the pair at 88 and 89, the last two places, so it fits and the result
    // is exactly 90.
    const QString pairBefore = QString(88, QLatin1Char('c')) + emoji + "tail";
    EXPECT_EQ(DBAccess::getSummary(pairBefore), QString(88, QLatin1Char('c')) + emoji);
}

TEST_F(NotesTest, InsertIntoAVirtualFolderStoresNoFolderAndChangesNoCount)
{
    // The count starts at 7 with no notes in the folder, so both an added note and a recount would
    // change it.
    addFolder(10, "Work", 7);
    Data_Note note = makeNote(0, -2, "today");
    const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(note, "x", "x");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->folderidx(), 0);
    EXPECT_EQ(itemcount(10), 7);
}

TEST_F(NotesTest, FolderCountsFollowInsertMoveAndDelete)
{
    addFolder(3, "Three");
    addFolder(5, "Five");
    QList<int> inThree;
    for (int i = 0; i < 3; ++i)
        inThree << insert(0, 3, QStringLiteral("a%1").arg(i));
    for (int i = 0; i < 5; ++i)
        insert(1, 5, QStringLiteral("b%1").arg(i));
    EXPECT_EQ(itemcount(3), 3);
    EXPECT_EQ(itemcount(5), 5);

    Data_Note moved = *gDBAccess->getNoteWithIdx(inThree[0]);
    // The object now holds only the new folder, so the update must take the old one from the row
    // to lower its count: 3 becomes 2 there and 5 becomes 6 here.
    moved.setFolderidx(5);
    EXPECT_TRUE(gDBAccess->updateNoteWithNoteData(moved, false));
    EXPECT_EQ(itemcount(3), 2);
    EXPECT_EQ(itemcount(5), 6);

    const Data_Note gone = *gDBAccess->getNoteWithIdx(inThree[1]);
    EXPECT_TRUE(gDBAccess->deleteNoteByData(&gone));
    EXPECT_EQ(itemcount(3), 1);
    EXPECT_EQ(itemcount(5), 6);
}

// The literals pin the stored numbers: 1 created, 2 changed, 4 deleted, and 16 is what a move
// adds, as 2 | 16 = 18. Marks are ORed in on update and replaced on delete.
TEST_F(NotesTest, ChangeBitsArePerAccountAndFollowTheFromsyncRule)
{
    addFolder(3, "Three");
    addFolder(5, "Five");
    const int drive = addAccount("d@example.com", SyncSite::Drive);
    const int ever = addAccount("alice|us", SyncSite::NoteService);
    // Returns text and not a number, so that a missing row, read as a null string, differs from a
    // stored "0".
    auto bits = [&](const char* table, int useridx, int note) {
        return scalar(QStringLiteral("SELECT belocalupdated FROM %1 WHERE useridx=%2 AND localnoteid=%3")
                          .arg(table).arg(useridx).arg(note));
    };

    // Created: one row per account in the table of its service.
    Data_Note note = makeNote(1, 3, "todo");
    note.setCreatedate(1780000000.0);
    const int idx = gDBAccess->insertNoteWithNoteData(note, "t", "t")->idx();
    EXPECT_EQ(bits("syncnote_google", drive, idx), "1");
    EXPECT_EQ(bits("syncnote_ever", ever, idx), "1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT localupdate FROM syncnote_ever WHERE localnoteid=%1").arg(idx)).toDouble(),
              1780000000.0);
    // A total of 2 shows that neither account got a row in the other's table as well.
    EXPECT_EQ(scalarInt("SELECT count(*) FROM syncnote_google") + scalarInt("SELECT count(*) FROM syncnote_ever"), 2);

    // The sync insert writes none.
    Data_Note fromServer = makeNote(0, 3, "server");
    const int serverIdx = gDBAccess->insertNoteWithNoteDataForSync(fromServer, "s", "s")->idx();
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM syncnote_ever WHERE localnoteid=%1").arg(serverIdx)), 0);

    // Changed, then changed and moved, each ORed in.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE syncnote_ever SET belocalupdated=0, servnoteid='S1'")));
    Data_Note edit = *gDBAccess->getNoteWithIdx(idx);
    edit.setTitle("edited");
    EXPECT_TRUE(gDBAccess->updateNoteWithNoteData(edit, false));
    // This row was reset to 0 and given an id, as if uploaded, so it shows 0 | 2 = 2. The other
    // service's row still had its 1 from the insert and shows 1 | 2 = 3.
    EXPECT_EQ(bits("syncnote_ever", ever, idx), "2");
    EXPECT_EQ(bits("syncnote_google", drive, idx), "3");
    edit.setFolderidx(5);
    EXPECT_TRUE(gDBAccess->updateNoteWithNoteData(edit, false));
    EXPECT_EQ(bits("syncnote_ever", ever, idx), "18");
    EXPECT_EQ(scalar(QStringLiteral("SELECT localparentfid FROM syncnote_ever WHERE localnoteid=%1").arg(idx)), "5");

    // From a sync run: the row and the counts change, the marks do not.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE syncnote_ever SET belocalupdated=0")));
    edit.setFolderidx(3);
    // The marks were set to 0 just before, so one wrongly added by this call would show.
    EXPECT_TRUE(gDBAccess->updateNoteWithNoteDataAndText(edit, "synced", "synced", true));
    EXPECT_EQ(bits("syncnote_ever", ever, idx), "0");
    EXPECT_EQ(gDBAccess->getNoteWithIdx(idx)->folderidx(), 3);
    EXPECT_EQ(itemcount(3), 2);

    // Deleted: the uploaded row is exactly 4 with the deletion time; the one
    // still waiting for its first upload is exactly 4 with the deletion time
    // too and the note's creation time as its server time, by which the next
    // run knows a copy an unanswered create left.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE syncnote_ever SET belocalupdated=18")));
    const Data_Note del = *gDBAccess->getNoteWithIdx(idx);
    EXPECT_TRUE(gDBAccess->deleteNoteByData(&del));
    // The row held 18 before the delete; ORing the deletion in would give 22, so 4 shows that the
    // old marks were replaced.
    EXPECT_EQ(bits("syncnote_ever", ever, idx), "4");
    EXPECT_EQ(scalar(QStringLiteral("SELECT localupdate FROM syncnote_ever WHERE localnoteid=%1").arg(idx)).toDouble(),
              1781000000.0);
    EXPECT_EQ(bits("syncnote_google", drive, idx), "4");
    EXPECT_EQ(scalar(QStringLiteral("SELECT localupdate FROM syncnote_google WHERE localnoteid=%1").arg(idx)).toDouble(),
              1781000000.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT servupdate FROM syncnote_google WHERE localnoteid=%1").arg(idx)).toDouble(),
              1780000000.0);
}

// The account comes after the note, so it has no sync row for it. An update only marks rows that
// exist; it doesn't create them as the insert does.
TEST_F(NotesTest, AnAccountWithoutARowGetsNoNewRowOnUpdate)
{
    const int idx = insert(0, 0, "before");
    const int ever = addAccount("late|us", SyncSite::NoteService);
    Data_Note note = *gDBAccess->getNoteWithIdx(idx);
    EXPECT_TRUE(gDBAccess->updateNoteWithNoteData(note, false));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM syncnote_ever WHERE useridx=%1").arg(ever)), 0);
}

TEST_F(NotesTest, FindNoteNeedsTitleAndTextExactly)
{
    Data_Note note = makeNote(0, 0, "Title's");
    // The summary is passed empty, so the match must come from the full text. The quote would
    // break unescaped SQL, and % and _ would act as wildcards in a LIKE.
    const int idx = gDBAccess->insertNoteWithNoteData(note, "it's %_ text", "")->idx();
    EXPECT_EQ(gDBAccess->findNoteWithTitle("Title's", "it's %_ text"), idx);
    EXPECT_EQ(gDBAccess->findNoteWithTitle("Title's", "other"), -1);
    EXPECT_EQ(gDBAccess->findNoteWithTitle("title's", "it's %_ text"), -1);
}

TEST_F(NotesTest, AMissingRowReadsAsNothing)
{
    EXPECT_FALSE(gDBAccess->getNoteWithIdx(999999));

}

TEST_F(NotesTest, AFailedUpdateLeavesRowCountsAndTagsAsTheyWere)
{
    addFolder(3, "Three");
    addFolder(5, "Five");
    const int idx = insert(0, 3, "n", "00000|work");
    // SQLite fires this when title is named in the SET list, whether or not its value changes, so
    // the update fails though the title is the same.
    ASSERT_TRUE(gDBAccess->exec("CREATE TRIGGER noupdate BEFORE UPDATE OF title ON note "
                                "BEGIN SELECT RAISE(ABORT, 'no'); END"));
    Data_Note note = *gDBAccess->getNoteWithIdx(idx);
    note.setFolderidx(5);
    note.setTags("00000|home");
    // Move and tag change are asked for together, so the counts of both folders and both tags must
    // be seen to stay.
    EXPECT_FALSE(gDBAccess->updateNoteWithNoteData(note, false));
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
    EXPECT_EQ(gDBAccess->getNoteWithIdx(idx)->folderidx(), 3);
    EXPECT_EQ(itemcount(3), 1);
    EXPECT_EQ(itemcount(5), 0);
    EXPECT_EQ(tagCount("work"), 1);
    EXPECT_EQ(tagCount("home"), -1);
    EXPECT_EQ(folderTagCount("work", 3), 1);
    EXPECT_EQ(gDBAccess->getTagStrByNoteIdx(idx).section('|', 1), "work");
}

TEST_F(NotesTest, TheNoteIndexesAreInPlaceAfterStart)
{
    for (const char* name : {"note_folderidx", "note_title", "syncnote_ever_localnoteid", "syncnote_google_localnoteid"}) {
        EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='%1'")
                                .arg(QLatin1String(name))), 1)
            << name;
    }
    EXPECT_TRUE(gDBAccess->ensureNoteIndexes());   // again: nothing to do
}

TEST_F(NotesTest, FindNoteWithTitleComparesTitleAndTextExactly)
{
    const int a = insert(0, 0, "Same");   // text "Same text"
    insert(0, 0, "Other");
    // Each miss breaks one thing: a letter less, another case, a trailing space, or a title and a
    // text from two different rows.
    const struct {
        const char* title;
        const char* text;
        int expected;
    } cases[] = {
        {"Same", "Same text", a}, {"Same", "Same tex", -1}, {"same", "Same text", -1},
        {"Same ", "Same text", -1}, {"Other", "Same text", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gDBAccess->findNoteWithTitle(c.title, c.text), c.expected) << c.title << "/" << c.text;
}

// The existence check for a thread that must not block: an answer while the
// store is free, nothing while another thread holds it.
TEST_F(NotesTest, NoteExistsIfFreeAnswersNothingWhileTheStoreIsHeld)
{
    addFolder(10, "Work");
    Data_Note note = makeNote(0, 10, QStringLiteral("there"));
    const int idx = gDBAccess->insertNoteWithNoteData(note, "t", "t")->idx();
    EXPECT_EQ(gDBAccess->noteExistsIfFree(idx), std::optional<bool>(true));
    // A missing row is a firm false; only a held store gives no answer.
    EXPECT_EQ(gDBAccess->noteExistsIfFree(idx + 1000), std::optional<bool>(false));

    // Starts as true so that the empty answer checked below must have been written by the thread.
    std::optional<bool> whileHeld = true;
    {
        std::lock_guard hold(gDBAccess->lock());
        // This thread holds the lock while it waits in join, so a check that blocked would hang
        // the test here.
        std::thread([&] { whileHeld = gDBAccess->noteExistsIfFree(idx); }).join();
    }
    EXPECT_EQ(whileHeld, std::nullopt);
    EXPECT_EQ(gDBAccess->noteExistsIfFree(idx), std::optional<bool>(true));
}
