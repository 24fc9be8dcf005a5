// The attachment columns: writers, readers, parsing, and removing the files.

#include "NotesFixture.h"

#include "model/EditingNote.h"
#include "store/NoteAttachColumns.h"
#include "store/SyncBits.h"

using NoteAttachColumns::Kind;

// The columns differ in how they treat emptiness: the image reader turns empty text into null,
// while the attachinfo reader keeps empty and null apart. Callers that test isNull() depend on
// this difference.
TEST_F(NotesTest, ColumnsRoundTripWithTheirNullRules)
{
    const int idx = insert(0, 0, "n");
    EXPECT_TRUE(gDBAccess->getNoteAttachImage(idx).isNull());

    EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"a.jpg", "b.jpg"}, idx, false));
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), "a.jpg|b.jpg");
    // An empty list stores empty text, not NULL. The reader hides that by returning null, so the
    // raw SELECT is needed to see what the column holds.
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({}, idx, false));
    EXPECT_EQ(scalar(QStringLiteral("SELECT image FROM note WHERE idx=%1").arg(idx)), "");
    EXPECT_TRUE(gDBAccess->getNoteAttachImage(idx).isNull());

    EXPECT_TRUE(gDBAccess->updateNoteAttachWithDrawArray({"d.jpg"}, idx, false));
    EXPECT_EQ(gDBAccess->getNoteAttachDraw(idx), "d.jpg");

    EXPECT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("37.5|127.0|Seoul|map_1.jpg", idx, false));
    EXPECT_EQ(gDBAccess->getNoteAttachMap(idx), "37.5|127.0|Seoul|map_1.jpg");
    // Unlike the image writer, a null map text is stored as SQL NULL.
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithMapInfo(QString(), idx, false));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT map FROM note WHERE idx=%1").arg(idx)).isNull());

    EXPECT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|3", idx, false));
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(idx), "IMAGE|3");
    // The empty text keeps what was there.
    EXPECT_FALSE(gDBAccess->updateNoteAttachInfo("", idx, false));   // skipped
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(idx), "IMAGE|3");
    // Set through SQL because the writer has just been shown to skip empty text. The reader must
    // then return an empty string that is not null.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET attachinfo='' WHERE idx=%1").arg(idx)));
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(idx), "");
    EXPECT_FALSE(gDBAccess->getNoteAttachInfo(idx).isNull());
    // A missing note also reads as null, so null alone does not tell whether the row exists.
    EXPECT_TRUE(gDBAccess->getNoteAttachInfo(987654).isNull());
}

// The one read of a note's text and attachment columns gives each exactly
// as its own reader does, nulls and empties included.
TEST_F(NotesTest, BodyColumnsReadTogetherAsEachReaderGivesThem)
{
    struct Case {
        const char* name;
        // Pasted unescaped into the UPDATE below, so each entry must be valid SQL with its own
        // quotes.
        const char* set;   // SQL assignments for the row
    } cases[] = {
        {"all NULL", "text=NULL, attachinfo=NULL, image=NULL, draw=NULL, map=NULL"},
        {"all empty", "text='', attachinfo='', image='', draw='', map=''"},
        {"all set", "text='a\nb', attachinfo='IMAGE|1|DRAW|2', image='p.jpg', draw='d.jpg', map='1|2|Here|m.jpg'"},
        {"mixed", "text=NULL, attachinfo='', image='p.jpg|q.jpg', draw=NULL, map=''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int idx = insert(0, 0, "n");
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET %1 WHERE idx=%2").arg(QLatin1String(c.set)).arg(idx)));
        const DBAccess::NoteBodyColumns got = gDBAccess->getNoteBodyColumns(idx);
        // The single readers supply the expected values, so a change to one of their null rules
        // must be made in the combined read too. The order here must match that of the other
        // array, as the loop pairs them by position.
        const QString want[] = {gDBAccess->getNoteTextByIdx(idx), gDBAccess->getNoteAttachInfo(idx),
                                gDBAccess->getNoteAttachImage(idx), gDBAccess->getNoteAttachDraw(idx),
                                gDBAccess->getNoteAttachMap(idx)};
        const QString have[] = {got.text, got.attachinfo, got.image, got.draw, got.map};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(have[i], want[i]) << i;
            // Qt treats a null and an empty QString as equal, so the comparison above would pass
            // even if the two were mixed up.
            EXPECT_EQ(have[i].isNull(), want[i].isNull()) << i;
        }
    }
    // No such note.
    const DBAccess::NoteBodyColumns none = gDBAccess->getNoteBodyColumns(987654);
    // For an unknown index the text comes back empty but not null, while the four attachment
    // columns come back null.
    EXPECT_EQ(none.text, gDBAccess->getNoteTextByIdx(987654));
    EXPECT_FALSE(none.text.isNull());
    EXPECT_TRUE(none.attachinfo.isNull() && none.image.isNull() && none.draw.isNull() && none.map.isNull());
}

TEST_F(NotesTest, AttachmentWritersMarkTheSyncRowsUnlessFromSync)
{
    addAccount("alice|us", SyncSite::NoteService);
    const int idx = insert(0, 0, "n");
    auto bits = [&] {
        return scalarInt(QStringLiteral("SELECT belocalupdated FROM syncnote_ever WHERE localnoteid=%1").arg(idx));
    };
    // Clears the mark first, so that any bit seen later was set by the writers under test.
    ASSERT_TRUE(gDBAccess->exec("UPDATE syncnote_ever SET belocalupdated=0"));
    // The last argument says the change came from a sync. Marking the row then would report the
    // change as a local one.
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"a.jpg"}, idx, true));
    EXPECT_EQ(bits(), 0);
    // A false result means only that no text was written; the sync row is changed all the same.
    EXPECT_FALSE(gDBAccess->updateNoteAttachInfo("", idx, false));   // nothing written, still marked
    EXPECT_EQ(bits(), SyncBits::Changed);
}

TEST(NoteAttachColumnsTest, AttachInfoSkipsWhatItCannotRead)
{
    struct Case {
        const char* text;
        QList<std::pair<Kind, int>> expected;
    };
    // Empty pieces are dropped before kinds and offsets are paired, so "IMAGE||12||" gives Image
    // at 12. An unknown kind, a non-number or a negative offset loses only its own entry. In
    // "IMAGE|DRAW|8" the piece after IMAGE is no number, yet it isn't used up as a bad offset: it
    // is read again as a kind, giving Draw at 8.
    const Case cases[] = {
        {"IMAGE|12|DRAW|40|MAP|7", {{Kind::Image, 12}, {Kind::Draw, 40}, {Kind::Map, 7}}},
        {"", {}},
        {"IMAGE||12||", {{Kind::Image, 12}}},
        {"|IMAGE|5|", {{Kind::Image, 5}}},
        {"VOICE|3|IMAGE|4", {{Kind::Image, 4}}},
        {"IMAGE|x|DRAW|9", {{Kind::Draw, 9}}},
        {"IMAGE|-4|MAP|2", {{Kind::Map, 2}}},
        {"IMAGE", {}},
        {"IMAGE|DRAW|8", {{Kind::Draw, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QList<NoteAttachColumns::Place> places = NoteAttachColumns::places(QString::fromUtf8(c.text));
        // Has to be an ASSERT, since the loop below indexes both lists by the same counter.
        ASSERT_EQ(places.size(), c.expected.size());
        for (int i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].kind, c.expected[i].first);
            EXPECT_EQ(places[i].offset, c.expected[i].second);
        }
    }
    // Writing parsed places back normalises the text: doubled and trailing separators disappear,
    // and the entries keep their order.
    EXPECT_EQ(NoteAttachColumns::attachInfoText(NoteAttachColumns::places("IMAGE||12|MAP|3|")), "IMAGE|12|MAP|3");
}

TEST(NoteAttachColumnsTest, FileNamesAndMapFields)
{
    EXPECT_EQ(NoteAttachColumns::fileNames("a.jpg||b.jpg|"), QStringList({"a.jpg", "b.jpg"}));
    EXPECT_TRUE(NoteAttachColumns::fileNames("").isEmpty());

    struct MapCase { const char* text; const char* address; const char* file; };
    // The first two fields are passed over, the last one is the file and whatever lies between is
    // the address, so "Main St | 4" keeps its own separator. With only three fields the third is
    // the address and there is no file. Trailing separators do not count as fields that could
    // displace the file name: "Seoul|map_4.jpg||" still ends in map_4.jpg.
    const MapCase cases[] = {
        {"37.5|127.0|Seoul|map_1.jpg", "Seoul", "map_1.jpg"},
        {"37.5|127.0|Seoul", "Seoul", ""},
        {"37.5|127.0|Main St | 4|map_2.jpg", "Main St | 4", "map_2.jpg"},
        {"37.5|127.0||", "", ""},
        {"37.5|127.0|Seoul|map_3.jpg|", "Seoul", "map_3.jpg"},
        {"37.5|127.0|Seoul|map_4.jpg||", "Seoul", "map_4.jpg"},
        {"37.5|127.0|||", "", ""},
        {"37.5", "", ""},
        {"", "", ""},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.text);
        const NoteAttachColumns::MapInfo info = NoteAttachColumns::mapInfo(QString::fromUtf8(c.text));
        EXPECT_EQ(info.address, QString::fromUtf8(c.address));
        EXPECT_EQ(info.fileName, QString::fromUtf8(c.file));
    }
    // Both slash styles are refused, as are the empty name and the two dot names, which stand for
    // folders.
    for (const char* bad : {"", ".", "..", "../notebase.db", "a/b.jpg", "..\\x.jpg"})
        EXPECT_FALSE(NoteAttachColumns::isPlainFileName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(NoteAttachColumns::isPlainFileName("img_1781000000_2.jpg"));
}

TEST_F(NotesTest, RemovingEmbeddedFilesPassesOverMissingOnes)
{
    const int idx = insert(0, 0, "pics");
    touch("image", "a.jpg");
    touch("image", "c.jpg", false);          // no thumbnail
    touch("draw", "d.jpg");
    touch("map", "m.jpg");
    // The missing name sits between two real ones, so the removal of c.jpg shows that the work
    // goes on past a file that isn't there.
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"a.jpg", "missing.jpg", "c.jpg"}, idx, false));
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithDrawArray({"d.jpg"}, idx, false));
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("1|2|addr|m.jpg", idx, false));

    // With false only the pictures go: their files, their thumbnails and the image column. The
    // drawing and the map are left for the call with true below.
    ASSERT_TRUE(gDBAccess->deleteEmbeddedImageInNote(idx, false));
    EXPECT_FALSE(exists("image", "a.jpg"));
    EXPECT_FALSE(exists("image", "thumb_a.jpg"));
    EXPECT_FALSE(exists("image", "c.jpg"));
    EXPECT_TRUE(gDBAccess->getNoteAttachImage(idx).isNull());
    EXPECT_TRUE(exists("draw", "d.jpg"));
    EXPECT_TRUE(exists("map", "m.jpg"));

    // The image column is already empty by now, so this call also covers a note that has no
    // pictures left but still has a drawing and a map.
    ASSERT_TRUE(gDBAccess->deleteEmbeddedImageInNote(idx, true));
    EXPECT_FALSE(exists("draw", "d.jpg"));
    EXPECT_FALSE(exists("draw", "thumb_d.jpg"));
    EXPECT_FALSE(exists("map", "m.jpg"));
    EXPECT_FALSE(exists("map", "thumb_m.jpg"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT map FROM note WHERE idx=%1").arg(idx)).isNull());
    EXPECT_TRUE(gDBAccess->getNoteAttachDraw(idx).isNull());
}

TEST_F(NotesTest, AMapOfThreeFieldsRemovesNoFileButEmptiesTheColumn)
{
    const int idx = insert(0, 0, "map");
    // A file named like the address is planted in the map folder. If the third field were taken
    // for a file name, this file would be deleted.
    touch("map", "Seoul");
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("1|2|Seoul", idx, false));
    ASSERT_TRUE(gDBAccess->deleteEmbeddedImageInNote(idx, true));
    EXPECT_TRUE(exists("map", "Seoul"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT map FROM note WHERE idx=%1").arg(idx)).isNull());
}

TEST_F(NotesTest, IndexZeroRemovesNothing)
{
    touch("image", "a.jpg");
    // Inserted by SQL to get a row whose index really is 0, with a picture that could be removed.
    ASSERT_TRUE(gDBAccess->exec("INSERT INTO note (idx, title, image, html) VALUES (0, 'zero', 'a.jpg', 1)"));
    // Reports success although it does nothing; both the file and the column must be as before.
    ASSERT_TRUE(gDBAccess->deleteEmbeddedImageInNote(0, true));
    EXPECT_TRUE(exists("image", "a.jpg"));
    EXPECT_EQ(gDBAccess->getNoteAttachImage(0), "a.jpg");
}

TEST_F(NotesTest, NamesThatLeaveTheFolderAreNeverRemoved)
{
    const int idx = insert(0, 0, "evil");
    const QString outside = quilo("keep.txt");
    {
        // The inner scope closes the file before the removal runs.
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The writer accepts such names and stores them, so the check has to happen at removal. Each
    // name climbs one level out of the image folder.
    EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"../keep.txt", "../notebase.db"}, idx, true));
    ASSERT_TRUE(gDBAccess->deleteEmbeddedImageInNote(idx, true));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(dbPath()));
}

TEST_F(NotesTest, OddSeparatorsStillFindTheFilesToRemove)
{
    struct Case {
        const char* image;   // image column
        const char* map;     // map column
    };
    // Each row has stray separators at the start, middle or end, or one inside the address. All
    // must resolve to the same three files: a.jpg, b.jpg and m.jpg.
    const Case cases[] = {
        {"a.jpg||b.jpg|", "1|2|addr|m.jpg|"},
        {"|a.jpg|b.jpg", "1|2|Main St | 4|m.jpg"},
        {"a.jpg|b.jpg||", "1|2|addr|m.jpg||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        const int idx = insert(0, 0, "odd");
        touch("image", "a.jpg");
        touch("image", "b.jpg");
        touch("map", "m.jpg");
        // Written by SQL so that the odd separators reach the columns exactly as listed, without
        // passing through the column writers.
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET image='%1', map='%2' WHERE idx=%3")
                                        .arg(QString::fromUtf8(c.image), QString::fromUtf8(c.map))
                                        .arg(idx)));
        ASSERT_TRUE(gDBAccess->deleteEmbeddedImageInNote(idx, true));
        EXPECT_FALSE(exists("image", "a.jpg"));
        EXPECT_FALSE(exists("image", "thumb_b.jpg"));
        EXPECT_FALSE(exists("map", "m.jpg"));
        EXPECT_FALSE(exists("map", "thumb_m.jpg"));
        EXPECT_TRUE(gDBAccess->getNoteAttachImage(idx).isNull());
        EXPECT_TRUE(gDBAccess->getNoteAttachMap(idx).isNull());
    }
}

// The pictures the open editor shows keep their files while held: a removal
// meanwhile waits, and once let go the file goes unless a note names it again.
TEST_F(NotesTest, AHeldPictureKeepsItsFileUntilLetGo)
{
    struct Case {
        const char* name;
        bool namedAgain;   // a save names the held picture again before it is let go
    };
    // The order matters, because both cases share one database. The named-again case leaves its
    // note naming old.jpg, which would conflict with the unnamed case expecting that file to go.
    const Case cases[] = {{"let go unnamed", false}, {"named again", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int idx = insert(0, 0, "held");
        touch("image", "old.jpg");
        touch("image", "other.jpg");
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"old.jpg", "other.jpg"}, idx, true));
        // False here, as no removal is waiting yet; the later hold({}) returns true because the
        // removal of old.jpg was put off in between.
        EXPECT_FALSE(ShownPictures::hold({"old.jpg"}));

        // A rewrite of the note drops both pictures.
        ASSERT_TRUE(gDBAccess->deleteEmbeddedImageInNote(idx, false));
        EXPECT_TRUE(exists("image", "old.jpg"));
        EXPECT_TRUE(exists("image", "thumb_old.jpg"));
        EXPECT_FALSE(exists("image", "other.jpg"));

        if (c.namedAgain) {
            ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"old.jpg"}, idx, false));
        }
        // Holding an empty list lets go of the earlier pictures. That deletes nothing by itself;
        // the files go only when the released names are handed to the store in the next step.
        EXPECT_TRUE(ShownPictures::hold({}));
        gDBAccess->removeFilesAfterCommit(ShownPictures::takeReleased());
        // File and thumbnail share one fate: both stay when a note names the picture again,
        // otherwise both go.
        EXPECT_EQ(exists("image", "old.jpg"), c.namedAgain);
        EXPECT_EQ(exists("image", "thumb_old.jpg"), c.namedAgain);
        // Nothing waits any more.
        EXPECT_TRUE(ShownPictures::takeReleased().isEmpty());
    }
}
