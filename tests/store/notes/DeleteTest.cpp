// Deleting notes: row first, files and alarm only once the row is gone.

#include "NotesFixture.h"

#include "platform/core/Clock.h"
#include "store/SyncBits.h"

namespace {

// A note with a photo, a drawing and a map on disk.
struct PictureNote {
    int idx = -1;
    QString image, draw, map;
};

} // namespace

// Checks the row and the files apart, so a test can tell a delete that took only the row from one
// that finished.
class DeleteTest : public NotesTest {
protected:
    // Inserts the note first, because the three attach calls need its idx, and puts the files on
    // disk before their names go into the row. The html value decides whether a delete takes the
    // files along: with the default they go, with 0 they stay. EXPECT is used since ASSERT returns
    // without a value and so can't stand in a function that returns one.
    PictureNote pictureNote(int folder, const QString& name, int html = 0x111)
    {
        PictureNote p;
        Data_Note note = makeNote(0, folder, name);
        note.setHtml(html);
        p.idx = gDBAccess->insertNoteWithNoteData(note, "text", "text")->idx();
        p.image = "img_" + name + ".jpg";
        p.draw = "draw_" + name + ".jpg";
        p.map = "map_" + name + ".jpg";
        touch("image", p.image);
        touch("draw", p.draw);
        touch("map", p.map);
        EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({p.image}, p.idx, true));
        EXPECT_TRUE(gDBAccess->updateNoteAttachWithDrawArray({p.draw}, p.idx, true));
        // Map info is one string parted by '|' with the file name last; for the name "one" it is
        // "1|2|here|map_one.jpg".
        EXPECT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("1|2|here|" + p.map, p.idx, true));
        return p;
    }
    // Not the opposite of filesGone: a delete that removes, say, only the photo makes both return
    // false, so it can't pass for either outcome.
    bool filesThere(const PictureNote& p)
    {
        return exists("image", p.image) && exists("image", "thumb_" + p.image) && exists("draw", p.draw)
            && exists("map", p.map);
    }
    bool filesGone(const PictureNote& p)
    {
        return !exists("image", p.image) && !exists("image", "thumb_" + p.image) && !exists("draw", p.draw)
            && !exists("draw", "thumb_" + p.draw) && !exists("map", p.map) && !exists("map", "thumb_" + p.map);
    }
    bool rowThere(int idx) { return scalarInt(QStringLiteral("SELECT count(*) FROM note WHERE idx=%1").arg(idx)) == 1; }
};

TEST_F(DeleteTest, DeletingRemovesRowFilesAlarmTagsAndRecentEntry)
{
    addFolder(3, "Three");
    const PictureNote p = pictureNote(3, "one");
    Data_Note note = *gDBAccess->getNoteWithIdx(p.idx);
    note.setTags("00000|work");
    EXPECT_TRUE(gDBAccess->updateNoteWithNoteData(note, false));
    ASSERT_TRUE(gDBAccess->addRecentNote(note, true, false));
    ASSERT_EQ(tagCount("work"), 1);
    // The setup above may have posted notices of its own; from here only those of the delete
    // count.
    recentNotices = 0;

    // The alarm is cancelled only when the row is already gone.
    bool rowGoneAtCancel = false;
    // Takes the place of the fixture's canceller, so it must record the idx itself or the check of
    // cancelledAlarms would find an empty list.
    gDBAccess->setNoteAlarmCanceller([&](int idx) {
        cancelledAlarms << idx;
        rowGoneAtCancel = !rowThere(idx);
    });
    const Data_Note byIdx = makeNote(0, 0, "only the idx counts");
    Data_Note arg = byIdx;
    // The argument has folder 0 and no html value set, while the row has folder 3 and files. The
    // checks below pass only if the delete takes these from the row.
    arg.setIdx(p.idx);
    EXPECT_TRUE(gDBAccess->deleteNoteByData(&arg));
    EXPECT_FALSE(rowThere(p.idx));
    EXPECT_TRUE(filesGone(p));
    EXPECT_EQ(cancelledAlarms, QList<int>{p.idx});
    EXPECT_TRUE(rowGoneAtCancel);
    EXPECT_EQ(tagCount("work"), 0);
    // Here -1 means the folder's tag row is gone, while the 0 above means the tag itself stays
    // listed with no notes.
    EXPECT_EQ(folderTagCount("work", 3), -1);
    EXPECT_EQ(itemcount(3), 0);
    EXPECT_TRUE(gDBAccess->getRecentNoteList(false).isEmpty());
    EXPECT_GE(recentNotices, 1);
}

// The files are on disk and named in the row, so it is html being 0 that keeps them; they outlive
// the note.
TEST_F(DeleteTest, ANoteWithoutTheHtmlBitsKeepsItsFiles)
{
    const PictureNote p = pictureNote(0, "plain", 0);
    const Data_Note note = *gDBAccess->getNoteWithIdx(p.idx);
    EXPECT_TRUE(gDBAccess->deleteNoteByData(&note));
    EXPECT_TRUE(filesThere(p));
}

TEST_F(DeleteTest, AFailedDeleteLeavesTheNoteWhole)
{
    addFolder(3, "Three");
    addAccount("alice|us", SyncSite::NoteService);
    const PictureNote p = pictureNote(3, "kept");
    ASSERT_TRUE(gDBAccess->exec("UPDATE syncnote_ever SET servnoteid='S', belocalupdated=0"));
    // The row refuses to go (a trigger stands in for a full disk).
    ASSERT_TRUE(gDBAccess->exec("CREATE TRIGGER nodelete BEFORE DELETE ON note BEGIN SELECT RAISE(ABORT, 'no'); END"));
    const Data_Note note = *gDBAccess->getNoteWithIdx(p.idx);
    EXPECT_FALSE(gDBAccess->deleteNoteByData(&note));
    EXPECT_TRUE(rowThere(p.idx));
    EXPECT_TRUE(filesThere(p));
    EXPECT_EQ(gDBAccess->getNoteAttachImage(p.idx), p.image);
    EXPECT_TRUE(cancelledAlarms.isEmpty());
    EXPECT_EQ(itemcount(3), 1);
    EXPECT_EQ(scalar("SELECT belocalupdated FROM syncnote_ever"), "0");
    // The failed delete has to close the transaction it opened, or the next caller's would start
    // one level too deep.
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
}

TEST_F(DeleteTest, ARowWaitingForItsFirstUploadStaysMarkedDeletedWithTheNotesCreationTime)
{
    // A create whose answer was lost may have left a copy on the service: the
    // next run knows it by the note's idx and creation time (kept as the
    // row's server time), and deletes it unless it was changed there after
    // the delete (the row's local time).
    struct Row {
        const char* what;
        const char* servnoteid;   // nullptr: NULL
        int bits;
        double localupdate;
        bool stays;
        int bitsAfter;
        double localupdateAfter;   // -2: the time of the delete
        double servupdateAfter;    // -1: the note's creation time
    };
    // No account is added in this test, so the insert of the note writes no sync row and these get
    // the idx values 1 to 5 in the order of the array; the checks rely on that.
    const Row rows[] = {
        {"waiting for its first upload", "", SyncBits::Created, 5, true, SyncBits::Deleted, -2, -1},
        {"waiting, its id NULL", nullptr, SyncBits::Created | SyncBits::Changed, 5, true, SyncBits::Deleted, -2, -1},
        {"sent", "S", SyncBits::Changed, 5, true, SyncBits::Deleted, -2, 0},
        {"never sent, its folder not synced", "", 0, 5, false, 0, 0, 0},
        {"kept for an earlier note of this idx", "", SyncBits::Deleted, 123, true, SyncBits::Deleted, 123, 0},
    };
    Data_Note made = makeNote(0, 0, "waiting");
    made.setCreatedate(1780000000.375);
    const int idx = gDBAccess->insertNoteWithNoteData(made, "text", "text")->idx();
    for (const Row& r : rows) {
        // The id is quoted here and not in the format, so that a nullptr becomes the SQL word NULL
        // and not the text 'NULL'.
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("INSERT INTO syncnote_google (servnoteid, localnoteid, "
                                                   "belocalupdated, localupdate) VALUES (%1, %2, %3, %4)")
                                        .arg(r.servnoteid ? QStringLiteral("'%1'").arg(QLatin1String(r.servnoteid))
                                                          : QStringLiteral("NULL"))
                                        .arg(idx)
                                        .arg(r.bits)
                                        .arg(r.localupdate, 0, 'f', 3)));
    }
    const Data_Note note = *gDBAccess->getNoteWithIdx(idx);
    // One call settles the five rows together, since they share localnoteid; each is treated by
    // its own id and bits.
    ASSERT_TRUE(gDBAccess->deleteNoteByData(&note));
    int row = 0;
    for (const Row& r : rows) {
        ++row;
        const QString at = QStringLiteral(" FROM syncnote_google WHERE idx=%1").arg(row);
        ASSERT_EQ(scalarInt("SELECT count(*)" + at), r.stays ? 1 : 0) << r.what;
        if (!r.stays)
            continue;
        EXPECT_EQ(scalarInt("SELECT belocalupdated" + at), r.bitsAfter) << r.what;
        // The clock is read again after the delete, so this holds only while the test clock stands
        // still.
        const double want = r.localupdateAfter == -2 ? Clock::now() : r.localupdateAfter;
        EXPECT_DOUBLE_EQ(scalar("SELECT localupdate" + at).toDouble(), want) << r.what;
        const double wantServer = r.servupdateAfter == -1 ? 1780000000.375 : r.servupdateAfter;
        // The inserts leave servupdate out; IFNULL lets a row whose server time was never set
        // compare as 0.
        EXPECT_DOUBLE_EQ(scalar("SELECT IFNULL(servupdate, 0)" + at).toDouble(), wantServer) << r.what;
    }
}

TEST_F(DeleteTest, AFailureHalfwayUndoesTheWholeDelete)
{
    addFolder(3, "Three");
    const PictureNote p = pictureNote(3, "half");
    // The row goes, then the sync bookkeeping fails: everything comes back.
    ASSERT_TRUE(gDBAccess->exec("CREATE TRIGGER nosync BEFORE DELETE ON syncnote_google BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // With no service id and no bits given, this row is one the delete removes instead of marking,
    // which is what fires the trigger.
    ASSERT_TRUE(gDBAccess->exec("INSERT INTO syncnote_google (servnoteid, localnoteid) VALUES ('', " +
                                QString::number(p.idx) + ")"));
    const Data_Note note = *gDBAccess->getNoteWithIdx(p.idx);
    EXPECT_FALSE(gDBAccess->deleteNoteByData(&note));
    EXPECT_TRUE(rowThere(p.idx));
    EXPECT_TRUE(filesThere(p));
    EXPECT_EQ(itemcount(3), 1);
}

TEST_F(DeleteTest, InsideACallersTransactionFilesWaitForItsEnd)
{
    const PictureNote kept = pictureNote(0, "rolledback");
    const PictureNote gone = pictureNote(0, "committed");

    // A caller that rolls back keeps the note and every picture.
    ASSERT_TRUE(gDBAccess->beginTransaction());
    const Data_Note a = *gDBAccess->getNoteWithIdx(kept.idx);
    // Success means only that the delete is now part of the caller's transaction; it becomes
    // final, or is undone, with that.
    EXPECT_TRUE(gDBAccess->deleteNoteByData(&a));
    EXPECT_EQ(gDBAccess->transactionDepth(), 1);   // the caller's stays open
    EXPECT_TRUE(filesThere(kept));
    gDBAccess->rollbackTransaction();
    // After the rollback no file may still be waiting for removal, or this call would take the
    // pictures of a note that is back.
    gDBAccess->removeFilesOfDeletedNotes();
    EXPECT_TRUE(rowThere(kept.idx));
    EXPECT_TRUE(filesThere(kept));
    EXPECT_TRUE(cancelledAlarms.isEmpty());

    // A caller that commits: the files go once its transaction has ended.
    ASSERT_TRUE(gDBAccess->beginTransaction());
    const Data_Note b = *gDBAccess->getNoteWithIdx(gone.idx);
    EXPECT_TRUE(gDBAccess->deleteNoteByData(&b));
    EXPECT_TRUE(filesThere(gone));
    ASSERT_TRUE(gDBAccess->endTransaction());
    // endTransaction is enough to remove the files, as the nested case further down shows; calling
    // this as well must do no harm.
    gDBAccess->removeFilesOfDeletedNotes();
    EXPECT_FALSE(rowThere(gone.idx));
    EXPECT_TRUE(filesGone(gone));
    EXPECT_EQ(cancelledAlarms, QList<int>{gone.idx});
}

TEST_F(DeleteTest, BulkDeleteIsAllOrNothing)
{
    addFolder(3, "Three");
    QList<int> idxs;
    for (int i = 0; i < 20; ++i)
        idxs << insert(0, 3, QStringLiteral("n%1").arg(i));
    const PictureNote p = pictureNote(3, "bulk");
    idxs << p.idx;
    // Only the note at the end of the list is refused, so deletes made in list order have 20
    // successes to undo.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("CREATE TRIGGER nolast BEFORE DELETE ON note WHEN old.idx=%1 "
                                               "BEGIN SELECT RAISE(ABORT, 'no'); END").arg(p.idx)));
    EXPECT_FALSE(gDBAccess->deleteNotesByIdx(idxs));
    EXPECT_EQ(scalarInt("SELECT count(*) FROM note WHERE folderidx=3"), 21);
    EXPECT_TRUE(filesThere(p));
    EXPECT_EQ(itemcount(3), 21);

    ASSERT_TRUE(gDBAccess->exec("DROP TRIGGER nolast"));
    recentNotices = 0;
    EXPECT_TRUE(gDBAccess->deleteNotesByIdx(idxs));
    EXPECT_EQ(scalarInt("SELECT count(*) FROM note WHERE folderidx=3"), 0);
    EXPECT_TRUE(filesGone(p));
    EXPECT_EQ(itemcount(3), 0);
    EXPECT_EQ(recentNotices, 1);
    // Exactly 21: an alarm cancelled during the failed try would make it more.
    EXPECT_EQ(cancelledAlarms.size(), 21);
}

TEST_F(DeleteTest, DeletingAMissingRowSucceedsAndChangesNothing)
{
    const int before = scalarInt("SELECT count(*) FROM note");
    Data_Note ghost;
    ghost.setIdx(424242);
    // An idx without a row counts as deleted and gives true, while a null pointer below gives
    // false.
    EXPECT_TRUE(gDBAccess->deleteNoteByData(&ghost));
    EXPECT_EQ(scalarInt("SELECT count(*) FROM note"), before);
    EXPECT_FALSE(gDBAccess->deleteNoteByData(nullptr));
    EXPECT_FALSE(gDBAccess->deleteNoteByDataForSync(nullptr));
}

TEST_F(DeleteTest, DeviceItemsGoThroughTheRemover)
{
    Data_Note event;
    event.setNoteType(2);
    event.setTitle("meeting");
    event.setExtratext3("EV-1");
    ASSERT_TRUE(gDBAccess->addRecentNote(event, false, false));
    ASSERT_EQ(gDBAccess->getRecentNoteList(false).size(), 1);

    // No remover (or no access): nothing is removed.
    EXPECT_FALSE(gDBAccess->deleteNoteByData(&event));
    EXPECT_EQ(gDBAccess->getRecentNoteList(false).size(), 1);

    // The sync variant never removes them, but still announces.
    recentNotices = 0;
    EXPECT_FALSE(gDBAccess->deleteNoteByDataForSync(&event));
    EXPECT_EQ(recentNotices, 1);
}

TEST_F(DeleteTest, TheSyncRunsDeleteLeavesTheSyncRows)
{
    addAccount("alice|us", SyncSite::NoteService);
    const PictureNote p = pictureNote(0, "server");
    // An uploaded row with no marks. deleteNoteByData would set the deletion mark on it; the sync
    // variant must leave the 0.
    ASSERT_TRUE(gDBAccess->exec("UPDATE syncnote_ever SET servnoteid='S', belocalupdated=0"));
    const Data_Note note = *gDBAccess->getNoteWithIdx(p.idx);
    recentNotices = 0;
    EXPECT_TRUE(gDBAccess->deleteNoteByDataForSync(&note));
    EXPECT_FALSE(rowThere(p.idx));
    EXPECT_TRUE(filesGone(p));
    EXPECT_EQ(scalar("SELECT belocalupdated FROM syncnote_ever"), "0");
    EXPECT_EQ(recentNotices, 1);
}

TEST_F(DeleteTest, TheCallersEndRemovesTheFilesWithoutAnotherDelete)
{
    const PictureNote p = pictureNote(0, "engine");
    // A sync run brackets its deletions; nothing else is deleted afterwards.
    ASSERT_TRUE(gDBAccess->beginTransaction());
    // Depth is now 2. The inner end only steps back to 1, so neither files nor alarm may go before
    // the outer one.
    ASSERT_TRUE(gDBAccess->beginTransaction());
    const Data_Note note = *gDBAccess->getNoteWithIdx(p.idx);
    EXPECT_TRUE(gDBAccess->deleteNoteByDataForSync(&note));
    ASSERT_TRUE(gDBAccess->endTransaction());
    EXPECT_TRUE(filesThere(p));   // the outer transaction is still open
    EXPECT_TRUE(cancelledAlarms.isEmpty());
    // No removeFilesOfDeletedNotes call follows: the outermost end itself must do that work.
    ASSERT_TRUE(gDBAccess->endTransaction());
    EXPECT_FALSE(rowThere(p.idx));
    EXPECT_TRUE(filesGone(p));
    EXPECT_EQ(cancelledAlarms, QList<int>{p.idx});
}

TEST_F(DeleteTest, EmptyingTheColumnsFirstKeepsTheFilesWhenTheWriteFails)
{
    const PictureNote p = pictureNote(0, "stubborn");
    ASSERT_TRUE(gDBAccess->exec("CREATE TRIGGER noimage BEFORE UPDATE OF image ON note "
                                "BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // One column that fails makes the result false but doesn't stop the others, and the files of
    // each go only when its own column could be emptied.
    EXPECT_FALSE(gDBAccess->deleteEmbeddedImageInNote(p.idx, true));
    // The photo column could not be emptied: its files stay with it.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(p.idx), p.image);
    EXPECT_TRUE(exists("image", p.image));
    EXPECT_TRUE(exists("image", "thumb_" + p.image));
    // The others were emptied and their files removed.
    EXPECT_TRUE(gDBAccess->getNoteAttachDraw(p.idx).isNull());
    EXPECT_FALSE(exists("draw", p.draw));
    EXPECT_FALSE(exists("map", p.map));
}
