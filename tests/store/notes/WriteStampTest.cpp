// A note's write stamp moves with every write of its row, whatever writes it,
// and with nothing else: another note, the sync rows, a read.

#include "NotesFixture.h"

#include "store/SyncBits.h"

#include <functional>

namespace {
using Stamp = NoteWriteStamps::Stamp;
}

// Each case writes to a new note of its own and compares the stamp read just before with the one
// read just after. Only a difference is asked for, so one call may move the stamp by more than one
// step.
TEST_F(NotesTest, AWriteStampMovesWithEveryWriteOfTheNotesRow)
{
    addFolder(5, "Other");
    struct Case {
        const char* name;
        // Returns void because the ASSERT macros need it. A failed assertion leaves only the
        // lambda, so the stamp check and the remaining cases still run.
        std::function<void(int idx)> write;
    } cases[] = {
        {"row", [](int idx) {
             Data_Note n = *gDBAccess->getNoteWithIdx(idx);
             n.setStatus(n.status() + 1);
             ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(n, false));
         }},
        {"row from a sync", [](int idx) {
             Data_Note n = *gDBAccess->getNoteWithIdx(idx);
             n.setTitle("From the server");
             ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(n, true));
         }},
        {"text", [](int idx) {
             Data_Note n = *gDBAccess->getNoteWithIdx(idx);
             ASSERT_TRUE(gDBAccess->updateNoteWithNoteDataAndText(n, "new text", "new text", false));
         }},
        {"moved to another folder", [](int idx) {
             Data_Note n = *gDBAccess->getNoteWithIdx(idx);
             n.setFolderidx(5);
             ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(n, false));
         }},
        {"attachinfo", [](int idx) { ASSERT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|1", idx, false)); }},
        {"photos", [](int idx) { ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"p.jpg"}, idx, true)); }},
        {"drawings", [](int idx) { ASSERT_TRUE(gDBAccess->updateNoteAttachWithDrawArray({"d.jpg"}, idx, false)); }},
        {"map", [](int idx) { ASSERT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("1|2|Here|m.jpg", idx, false)); }},
        {"plain SQL", [](int idx) {
             // Goes past the note methods straight to the table, so a stamp moved only inside
             // those methods would fail here.
             ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET summary='x' WHERE idx=%1").arg(idx)));
         }},
        {"written and rolled back", [](int idx) {
             // The row ends with its old title, yet the stamp must differ. A moved stamp therefore
             // means the note may have changed, not that its content did.
             ASSERT_TRUE(gDBAccess->beginTransaction());
             ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET title='gone' WHERE idx=%1").arg(idx)));
             gDBAccess->rollbackTransaction();
         }},
        {"deleted", [](int idx) {
             // Copied out before the delete, which needs the note's data while the row goes away.
             const Data_Note n = *gDBAccess->getNoteWithIdx(idx);
             ASSERT_TRUE(gDBAccess->deleteNoteByData(&n));
         }},
        {"deleted by a sync", [](int idx) {
             const Data_Note n = *gDBAccess->getNoteWithIdx(idx);
             ASSERT_TRUE(gDBAccess->deleteNoteByDataForSync(&n));
         }},
        {"deleted with others", [](int idx) { ASSERT_TRUE(gDBAccess->deleteNotesByIdx({idx})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new note each time, since the deleting cases leave no row for the next one to write.
        const int idx = insert(0, 0, "n");
        const Stamp before = gDBAccess->noteWriteStamp(idx);
        EXPECT_NE(before.epoch, 0u);
        c.write(idx);
        // After the deleting cases the idx has no row any more; asking for its stamp must still
        // give an answer that differs from the earlier one.
        EXPECT_NE(gDBAccess->noteWriteStamp(idx), before);
    }
}

TEST_F(NotesTest, AWriteStampStaysWhileOnlyOtherRowsAreWritten)
{
    addAccount("alice|us", SyncSite::NoteService);
    const int idx = insert(0, 0, "kept");
    const int other = insert(0, 0, "other");
    // Taken after both inserts, so that only the writes below could move it.
    const Stamp before = gDBAccess->noteWriteStamp(idx);

    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET title='o' WHERE idx=%1").arg(other)));
    const Data_Note o = *gDBAccess->getNoteWithIdx(other);
    ASSERT_TRUE(gDBAccess->deleteNoteByData(&o));
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE syncnote_ever SET belocalupdated=0 WHERE localnoteid=%1").arg(idx)));
    addFolder(6, "Another");
    // From here on only reads: the note itself and its body columns.
    EXPECT_TRUE(gDBAccess->getNoteWithIdx(idx).has_value());
    (void)gDBAccess->getNoteBodyColumns(idx);

    EXPECT_EQ(gDBAccess->noteWriteStamp(idx), before);
}

// A new note taking a deleted note's idx never carries the old stamp.
TEST_F(NotesTest, AWriteStampMovesWhenTheIdxIsTakenAgain)
{
    const int idx = insert(0, 0, "first");
    const Stamp first = gDBAccess->noteWriteStamp(idx);
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM note WHERE idx=%1").arg(idx)));
    // The idx is given explicitly so that the second note surely takes the number of the first.
    ASSERT_TRUE(gDBAccess->exec(
        QStringLiteral("INSERT INTO note (idx, title, folderidx) VALUES (%1, 'second', 0)").arg(idx)));
    const Stamp second = gDBAccess->noteWriteStamp(idx);
    EXPECT_NE(second, first);
    // Inequality alone would let the counter start again at a lower value and later reach an old
    // stamp; the write number must go on rising across the delete and the insert.
    EXPECT_GT(second.write, first.write);
}
