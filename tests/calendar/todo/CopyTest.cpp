// What a copy carries: the note's fields, its text, a sync row per account
// and new copies of its files.

#include "RollForwardFixture.h"

#include "store/SyncBits.h"

namespace {

// A weekly rule counted from due. The tests run at 2026-06-09 08:00, so a note due on June 1 at
// 09:00 gets copies for June 8, already passed, and June 15, the first still ahead.
RepeatSetup weeklyDue(double due)
{
    RepeatSetup s;
    s.kind = 1;
    s.mode = 1;
    s.unit = 1;
    s.due = due;
    return s;
}

class CopyFiles : public RollForwardTest {
protected:
    // Files of a folder that were not there before.
    QStringList added(const QString& folder, const QStringList& before)
    {
        // Compares names only, so a file overwritten in place does not show up here. The result
        // keeps the order of filesIn(), which the exact list comparisons below depend on.
        QStringList out;
        for (const QString& f : filesIn(folder))
            if (!before.contains(f))
                out << f;
        return out;
    }
};

} // namespace

TEST_F(RollForwardTest, ACopyCarriesTheNoteButNotItsDoneMarkStatusOrRule)
{
    // Two copies: 8 days back, weekly.
    const int idx = add(QStringLiteral("Shop"), weeklyDue(at(2026, 6, 1, 9)));
    Data_Note src = note(idx);
    // Each field gets a value that differs from what a copy should reset it to, or that is easy to
    // tell from a default, so a field that is dropped or wrongly carried over shows up.
    src.setChecked(1);
    src.setStatus(5);
    src.setPriority(4);
    src.setFontidx(12);
    src.setFontsize(20);
    src.setBgidx(3);
    src.setSettitle(1);
    src.setEditlock(1);
    src.setFolderidx(0);
    src.setTags(QStringLiteral("00000|milk|00000|eggs"));
    ASSERT_TRUE(gDBAccess->updateNoteWithNoteDataAndText(src, QStringLiteral("Buy milk\nand eggs"),
                                                         QStringLiteral("Buy milk\nand eggs"), true));
    // Read back after the update, so the later checks compare with what the database really holds
    // and not with the object in memory.
    const Data_Note before = note(idx);

    run();
    const QList<Data_Note> copies = copiesOf(QStringLiteral("Shop"), idx);
    ASSERT_EQ(copies.size(), 2);
    for (const Data_Note& c : copies) {
        EXPECT_EQ(c.checked(), 0) << "a to-do copy is not done";
        EXPECT_EQ(c.status(), 0) << "no copy keeps the status";
        EXPECT_EQ(c.priority(), 4);
        EXPECT_EQ(c.fontidx(), 12);
        EXPECT_EQ(c.fontsize(), 20);
        EXPECT_EQ(c.bgidx(), 3);
        EXPECT_EQ(c.settitle(), 1);
        EXPECT_EQ(c.editlock(), 1);
        EXPECT_EQ(c.nodate(), 0);
        // The note type follows the kind of the repeat setup: 1 here, 3 for the anniversary below.
        EXPECT_EQ(c.notetype(), 1);
        EXPECT_EQ(c.extraint3(), 3);
        EXPECT_EQ(c.createdate(), before.createdate());
        // The creation date comes from the source, but the registration date moves with the copy
        // to its own due date.
        EXPECT_EQ(c.regdate(), c.duedate());
        EXPECT_EQ(gDBAccess->getTagsFromNote(c.idx()), gDBAccess->getTagsFromNote(idx));
        EXPECT_EQ(gDBAccess->getNoteTextByIdx(c.idx()), QStringLiteral("Buy milk\nand eggs"));
        EXPECT_EQ(c.summary(), QStringLiteral("Buy milk\nand eggs"));
    }
    // Only the newest copy carries the rule on. If the June 8 copy repeated as well, a later run
    // would roll both and make duplicates.
    EXPECT_EQ(copies[0].repeatmode(), 0);
    EXPECT_EQ(copies[1].repeatmode(), 1);
    // The source keeps its date, text, done mark and status.
    const Data_Note after = note(idx);
    // The reset of done mark and status applies to the copies alone; the source stays a finished
    // to-do.
    EXPECT_EQ(after.checked(), 1);
    EXPECT_EQ(after.status(), 5);
    EXPECT_EQ(after.duedate(), before.duedate());
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(idx), QStringLiteral("Buy milk\nand eggs"));
    // Tag counts follow the copies.
    EXPECT_EQ(scalarInt("SELECT notecount FROM taglist WHERE tag='milk'"), 3);
}

// The rule is yearly from 2025-05-01, so the two copies fall on 2026-05-01, which has passed, and
// 2027-05-01. Unlike a to-do, kind 3 keeps its done mark, while the status is cleared for both
// kinds.
TEST_F(RollForwardTest, AnAnniversaryCopyKeepsTheDoneMark)
{
    RepeatSetup s;
    s.kind = 3;
    s.mode = 1;
    s.unit = 3;
    s.due = at(2025, 5, 1, 12);
    const int idx = add(QStringLiteral("Wedding"), s);
    Data_Note src = note(idx);
    src.setChecked(1);
    src.setStatus(-5);
    ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(src, true));
    run();
    const QList<Data_Note> copies = copiesOf(QStringLiteral("Wedding"), idx);
    ASSERT_EQ(copies.size(), 2);
    for (const Data_Note& c : copies) {
        EXPECT_EQ(c.checked(), 1);
        EXPECT_EQ(c.status(), 0);
        EXPECT_EQ(c.notetype(), 3);
    }
}

// Two accounts; the source was uploaded to the note service only.
TEST_F(RollForwardTest, TwoAccountsGetSplitOffAndNewRows)
{
    const int drive = addAccount(QStringLiteral("d@example.com"), 1);
    const int ever = addAccount(QStringLiteral("alice"), 2);
    const int idx = add(QStringLiteral("Report"), weeklyDue(at(2026, 6, 1, 9)));
    // Both source rows start with no change bits, so bits found on them afterwards come from the
    // run. An UPDATE that matches no row succeeds too, so the note must already have a row in each
    // table. Only the syncnote_ever row gets a server id, which sets the two cases apart.
    ASSERT_TRUE(gDBAccess->exec(
        QStringLiteral("UPDATE syncnote_ever SET servnoteid='GUID-1', belocalupdated=0 WHERE localnoteid=%1").arg(idx)));
    ASSERT_TRUE(gDBAccess->exec(
        QStringLiteral("UPDATE syncnote_google SET servnoteid='', belocalupdated=0 WHERE localnoteid=%1").arg(idx)));

    run();
    const QList<Data_Note> copies = copiesOf(QStringLiteral("Report"), idx);
    ASSERT_EQ(copies.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const Data_Note& c = copies[i];
        // The newest copy's final store marks its rows changed as well.
        const int changed = i == 1 ? SyncBits::Changed : 0;
        const QString where = QStringLiteral(" WHERE localnoteid=%1").arg(c.idx());
        EXPECT_EQ(scalarInt("SELECT count(*) FROM syncnote_ever" + where), 1);
        EXPECT_EQ(scalarInt("SELECT count(*) FROM syncnote_google" + where), 1);
        // The comparison is exact, so a stray bit fails as well. The row whose source has a server
        // id is marked RollCopy, the one without is marked Created; for the first copy that is the
        // whole value, for the second Changed is added.
        EXPECT_EQ(scalarInt("SELECT belocalupdated FROM syncnote_ever" + where), SyncBits::RollCopy | changed);
        EXPECT_EQ(scalarInt("SELECT belocalupdated FROM syncnote_google" + where), SyncBits::Created | changed);
        EXPECT_EQ(scalarInt("SELECT useridx FROM syncnote_ever" + where), ever);
        EXPECT_EQ(scalarInt("SELECT useridx FROM syncnote_google" + where), drive);
        EXPECT_EQ(scalar("SELECT localupdate FROM syncnote_ever" + where).toDouble(), c.createdate().value_or(-1));
        EXPECT_EQ(scalarInt("SELECT localparentfid FROM syncnote_ever" + where), c.folderidx());
        // The copy must not inherit GUID-1, or two local notes would point to the same note on the
        // server.
        EXPECT_EQ(scalar("SELECT ifnull(servnoteid,'') FROM syncnote_ever" + where), QString());
    }
    // The source's rows are marked changed for both accounts.
    const QString src = QStringLiteral(" WHERE localnoteid=%1").arg(idx);
    // The source gets Changed and nothing else; the RollCopy and Created marks belong to the rows
    // of the copies.
    EXPECT_EQ(scalarInt("SELECT belocalupdated FROM syncnote_ever" + src), SyncBits::Changed);
    EXPECT_EQ(scalarInt("SELECT belocalupdated FROM syncnote_google" + src), SyncBits::Changed);
}

// Two pictures, a drawing and a map: each copy gets its own files named by
// the time of copying, "_1", "_2" ... while a name is taken; no thumbnails.
TEST_F(CopyFiles, PicturesDrawingAndMapAreCopiedUnderNewNames)
{
    const int idx = add(QStringLiteral("Trip"), weeklyDue(at(2026, 6, 1, 9)));
    touch("image", "img_100.jpg");
    touch("image", "img_101.jpg");
    touch("draw", "draw_7.jpg");
    touch("map", "map_3.jpg");
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"img_100.jpg", "img_101.jpg"}, idx, true));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithDrawArray({"draw_7.jpg"}, idx, true));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("37.5|127.0|Seoul|map_3.jpg", idx, true));
    ASSERT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|0|IMAGE|4|DRAW|8|MAP|12", idx, true));
    // The folders are listed before the run so that added() can subtract these names; an
    // unexpected extra file then shows up as a surplus entry.
    const QStringList images = filesIn("image");
    const QStringList draws = filesIn("draw");
    const QStringList maps = filesIn("map");

    run();
    const QList<Data_Note> copies = copiesOf(QStringLiteral("Trip"), idx);
    ASSERT_EQ(copies.size(), 2);
    // Whole seconds of the time of the run, converted to an integer first because
    // QString::number() could write a double of this size with an exponent.
    const QString s = QString::number(qint64(at(2026, 6, 9, 8)));
    // The first copy takes the plain name and "_1"; the second finds both taken and goes on with
    // "_2" and "_3". Drawings and maps have their own names, so their numbering starts afresh.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(copies[0].idx()), "img_" + s + ".jpg|img_" + s + "_1.jpg");
    EXPECT_EQ(gDBAccess->getNoteAttachImage(copies[1].idx()), "img_" + s + "_2.jpg|img_" + s + "_3.jpg");
    EXPECT_EQ(gDBAccess->getNoteAttachDraw(copies[0].idx()), "draw_" + s + ".jpg");
    EXPECT_EQ(gDBAccess->getNoteAttachDraw(copies[1].idx()), "draw_" + s + "_1.jpg");
    // Only the last field, the file name, changes; the coordinates and the place name are carried
    // over as they are.
    EXPECT_EQ(gDBAccess->getNoteAttachMap(copies[0].idx()), "37.5|127.0|Seoul|map_" + s + ".jpg");
    EXPECT_EQ(gDBAccess->getNoteAttachMap(copies[1].idx()), "37.5|127.0|Seoul|map_" + s + "_1.jpg");
    for (const Data_Note& c : copies)
        EXPECT_EQ(gDBAccess->getNoteAttachInfo(c.idx()), "IMAGE|0|IMAGE|4|DRAW|8|MAP|12");

    // The files themselves, with the source's content and no thumbnails.
    EXPECT_EQ(added("image", images),
              QStringList({"img_" + s + ".jpg", "img_" + s + "_1.jpg", "img_" + s + "_2.jpg", "img_" + s + "_3.jpg"}));
    EXPECT_EQ(added("draw", draws), QStringList({"draw_" + s + ".jpg", "draw_" + s + "_1.jpg"}));
    EXPECT_EQ(added("map", maps), QStringList({"map_" + s + ".jpg", "map_" + s + "_1.jpg"}));
    // The "_1" file belongs to the second picture, so its content must be that of img_101.jpg.
    // This catches a copy that repeats the first picture or swaps the two.
    QFile copied(quilo("image/img_" + s + "_1.jpg"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("jpeg img_101.jpg"));
    // The source keeps its own columns.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), "img_100.jpg|img_101.jpg");
}

// A picture that cannot be copied (missing, or a name that is not a plain
// file name) is left out, and so is its place in attachinfo.
TEST_F(CopyFiles, APictureThatCannotBeCopiedLosesItsPlace)
{
    // Due on June 5 and weekly, the next date is June 12, still ahead of the run, so there is a
    // single copy.
    const int idx = add(QStringLiteral("Album"), weeklyDue(at(2026, 6, 5, 9)));
    touch("image", "a.jpg");
    touch("image", "c.jpg");
    touch("map", "m.jpg");
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"a.jpg", "missing.jpg", "../c.jpg", "c.jpg"}, idx, true));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithDrawArray({"gone.jpg"}, idx, true));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("1|2|Somewhere|m.jpg", idx, true));
    // The IMAGE entries match the picture list by position, whatever stands between them: 0 is
    // a.jpg, 2 missing.jpg, 4 ../c.jpg and 6 c.jpg.
    ASSERT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|0|IMAGE|2|IMAGE|4|DRAW|5|IMAGE|6|MAP|8", idx, true));
    const QStringList draws = filesIn("draw");

    run();
    const QList<Data_Note> copies = copiesOf(QStringLiteral("Album"), idx);
    ASSERT_EQ(copies.size(), 1);
    const int c = copies[0].idx();
    const QString s = QString::number(qint64(at(2026, 6, 9, 8)));
    // Pictures left out use up no name, so c.jpg, fourth in the source, gets "_1".
    EXPECT_EQ(gDBAccess->getNoteAttachImage(c), "img_" + s + ".jpg|img_" + s + "_1.jpg");
    // With its only drawing gone, the column is null rather than an empty text.
    EXPECT_TRUE(gDBAccess->getNoteAttachDraw(c).isNull());
    EXPECT_EQ(gDBAccess->getNoteAttachMap(c), "1|2|Somewhere|map_" + s + ".jpg");
    // Entries 2, 4 and 5 go together with their files. The remaining ones keep their numbers and
    // are not closed up, so c.jpg stays at 6 and the map at 8.
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(c), "IMAGE|0|IMAGE|6|MAP|8");
    // The failed drawing must not leave a file behind under its new name either.
    EXPECT_EQ(added("draw", draws), QStringList());
}
