// The restore's rules on small hand-made archives: folders by index and
// title, by title or new; name clashes of pictures; notes whose folder is
// unknown; duplicates; newer archives.

#include "ArchiveItems.h"
#include "BackupFixture.h"

#include "platform/core/DataHome.h"
#include "toolkit/text/ZipArchive.h"

#include <QFile>

namespace {

// Checks the decisions a restore makes by feeding it small archives whose index is written in the
// test. SetUp() empties notes and folders, addFolderRow() and putFile() then lay out what is
// already there, and restoreArchive() packs the entries and merges them. Results are read back by
// note title, because the indexes in an archive need not be those the store gives. The first test
// goes the other way and looks at what a backup of the empty store writes.
class MergeRulesTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        // Start from a store without notes or folders.
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM notefolder"));
    }
    int restoreArchive(const QList<std::pair<QString, QByteArray>>& entries)
    {
        // EXPECT and not ASSERT, because a method that returns a value cannot hold an ASSERT.
        EXPECT_TRUE(makeArchive(documentsFile("t.qlb"), entries, kDefaultPassword));
        return restore(0, "t.qlb");
    }
    // The title goes into the SQL text as it stands, so titles used in these tests contain no
    // single quote.
    int noteIdx(const QString& title)
    {
        return TestDB::scalar(dbPath(), QStringLiteral("SELECT idx FROM note WHERE title='%1'").arg(title)).toInt();
    }
    int folderOf(const QString& title)
    {
        return TestDB::scalar(dbPath(), QStringLiteral("SELECT folderidx FROM note WHERE title='%1'").arg(title)).toInt();
    }
    // The index is used twice, as idx and as orderidx: (7, "Zeta", true) inserts the values 7,
    // 'Zeta', 7, 1, 1, 0, 4369.
    void addFolderRow(int idx, const QString& title, bool lock)
    {
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("INSERT INTO notefolder (idx, title, orderidx, lock, sync, type, "
                                                   "calfilter) VALUES (%1, '%2', %1, %3, 1, 0, 4369)")
                                        .arg(idx)
                                        .arg(title)
                                        .arg(lock ? 1 : 0)));
    }
};

} // namespace

TEST_F(MergeRulesTest, AnEmptyStoreWritesEmptyElementsAndOnlyTheIndex)
{
    const QString name = backup(0);
    ASSERT_FALSE(name.isEmpty());
    ZipReader r;
    ASSERT_TRUE(r.open(documentsFile(name)));
    // The names are read before a password is set: the list of entries is open, and just their
    // content needs the password.
    EXPECT_EQ(r.entryNames(), QStringList{"noteinfo.xml"});
    r.setPassword(kDefaultPassword);
    QByteArray index;
    ASSERT_TRUE(r.readEntry("noteinfo.xml", &index));
    EXPECT_EQ(index, "<velvetquilobackup><packversion>1</packversion><folder></folder><note></note></velvetquilobackup>");
    // An archive without notes is a success and not an unreadable index.
    EXPECT_EQ(restore(0, name), BackupFunction::kMerged);
    EXPECT_EQ(noteCount(), 0);
}

TEST_F(MergeRulesTest, FoldersAreFoundByIndexAndTitleThenByTitleElseMade)
{
    addFolderRow(5, "Alpha", false);    // same idx, same title
    // Locked, while the Beta found by title is not. The result shows that a folder which merely
    // shares the index does not pass on its lock when the title is found elsewhere.
    addFolderRow(6, "Other", true);     // Beta's idx, another title
    addFolderRow(9, "Beta", false);     // Beta's title
    addFolderRow(7, "Zeta", true);      // Gamma's idx: lends its lock to the new Gamma
    // Each archived folder takes another path. Alpha matches row 5 by index and title. Beta has
    // index 6, which is "Other" here, so its title leads to row 9. Gamma has index 7, which is
    // "Zeta", and no row has its title, so it is made new and locked like Zeta. Delta matches
    // nothing and is made unlocked.
    const QList<std::pair<QString, QByteArray>> entries = {
        {"noteinfo.xml", indexXml({folderItem(8, "Delta"), folderItem(7, "Gamma"), folderItem(6, "Beta"),
                                   folderItem(5, "Alpha")},
                                  {noteItem(1, 5, "in alpha"), noteItem(2, 6, "in beta"), noteItem(3, 7, "in gamma"),
                                   noteItem(4, 8, "in delta")})},
    };
    ASSERT_EQ(restoreArchive(entries), BackupFunction::kMerged);
    const struct {
        const char* note;
        const char* folderTitle;
        bool lock;
    } cases[] = {
        {"in alpha", "Alpha", false},
        {"in beta", "Beta", false},
        {"in gamma", "Gamma", true},
        {"in delta", "Delta", false},
    };
    for (const auto& c : cases) {
        const DBAccess::FolderRef f = gDBAccess->getFolderWithIdx(folderOf(c.note));
        ASSERT_TRUE(f) << c.note;
        EXPECT_EQ(f->title(), c.folderTitle) << c.note;
        EXPECT_EQ(f->lock(), c.lock) << c.note;
    }
    EXPECT_EQ(folderOf("in alpha"), 5);
    EXPECT_EQ(folderOf("in beta"), 9);
    // Gamma and Delta; Alpha and Beta were found.
    EXPECT_EQ(engine->report().foldersCreated, 2);
    EXPECT_EQ(gDBAccess->getFolderWithIdx(folderOf("in gamma"))->iconidx(), 5);
}

TEST_F(MergeRulesTest, AFolderKeptOutOfSyncComesBackOutOfSyncAndUnknownFoldersMeanNone)
{
    // This folder is in the store but not in the archive's index, and one of the archived notes
    // refers to it by number.
    addFolderRow(3, "Kept", false);
    const QList<std::pair<QString, QByteArray>> entries = {
        {"noteinfo.xml", indexXml({folderItem(2, "Private", 0), folderItem(1, "Shared", 1)},
                                  {noteItem(1, 2, "private note"), noteItem(2, 1, "shared note"),
                                   noteItem(3, 3, "in a folder of this store"), noteItem(4, 44, "in a folder gone")})},
    };
    ASSERT_EQ(restoreArchive(entries), BackupFunction::kMerged);
    EXPECT_FALSE(gDBAccess->getFolderWithIdx(folderOf("private note"))->sync());
    EXPECT_TRUE(gDBAccess->getFolderWithIdx(folderOf("shared note"))->sync());
    // The archive does not describe folder 3, so the number is taken as one of this store.
    EXPECT_EQ(folderOf("in a folder of this store"), 3);
    // Neither the archive nor the store knows folder 44, so the note ends up in no folder, which
    // is 0.
    EXPECT_EQ(folderOf("in a folder gone"), 0);
}

TEST_F(MergeRulesTest, PictureNameClashesCountUpWithinTheSameSecond)
{
    // Each archived picture below meets a local file of the same name in its own folder, so each
    // has to be renamed.
    putFile("image", "p.jpg", "local p");
    putFile("image", "q.jpg", "local q");
    putFile("draw", "d.jpg", "local d");
    putFile("map", "m.jpg", "local m");
    const QList<std::pair<QString, QByteArray>> entries = {
        {"m.jpg", "archived m"}, {"p.jpg", "archived p"}, {"q.jpg", "archived q"}, {"d.jpg", "archived d"},
        {"text_1.txt", "body"},
        {"noteinfo.xml", indexXml({}, {noteItem(1, 0, "pictures",
                                                "<mapinfo>1.5|2.5|Addr|m.jpg</mapinfo><imageinfo>p.jpg|q.jpg</imageinfo>"
                                                "<drawinfo>d.jpg</drawinfo>")})},
    };
    ASSERT_EQ(restoreArchive(entries), BackupFunction::kMerged);
    const int idx = noteIdx("pictures");
    // A new name is made of a prefix, the time in seconds and a counter. Both pictures fall in the
    // same second, so the counter goes from 1 to 2, and the order of the list is kept. Drawings
    // and maps start again at 1.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), "img_1781000000_1.jpg|img_1781000000_2.jpg");
    EXPECT_EQ(gDBAccess->getNoteAttachDraw(idx), "draw_1781000000_1.jpg");
    EXPECT_EQ(gDBAccess->getNoteAttachMap(idx), "1.5|2.5|Addr|map_1781000000_1.jpg");
    // The local file keeps its name and content; it is the archived one that gives way.
    EXPECT_EQ(fileBytes("image", "p.jpg"), "local p");
    EXPECT_EQ(fileBytes("image", "img_1781000000_1.jpg"), "archived p");
    EXPECT_EQ(fileBytes("image", "img_1781000000_2.jpg"), "archived q");
    EXPECT_EQ(fileBytes("map", "map_1781000000_1.jpg"), "archived m");
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(idx), "body");
}

TEST_F(MergeRulesTest, APictureFileNotesShareComesToEachNoteAsItsOwnFile)
{
    // For the last case, where the shared name is also taken by a local file.
    putFile("image", "taken.jpg", "local taken");
    // Each pair of notes names one file of the archive; the html bits say
    // which kinds of picture each note shows.
    const struct {
        const char* first;
        const char* second;
        const char* file;
        const char* children;   // of both notes
        int bit;
        // A pointer to the getter lets one loop read the three kinds of attachment.
        QString (DBAccess::*column)(int);
        const char* folder;
    } cases[] = {
        {"photo one", "photo two", "s.jpg", "<imageinfo>s.jpg</imageinfo><html>1</html>", 0x1,
         &DBAccess::getNoteAttachImage, "image"},
        {"drawing one", "drawing two", "t.jpg", "<drawinfo>t.jpg</drawinfo><html>256</html>", 0x100,
         &DBAccess::getNoteAttachDraw, "draw"},
        {"map one", "map two", "u.jpg", "<mapinfo>1.5|2.5|Addr|u.jpg</mapinfo><html>16</html>", 0x10,
         &DBAccess::getNoteAttachMap, "map"},
        {"taken one", "taken two", "taken.jpg", "<imageinfo>taken.jpg</imageinfo><html>1</html>", 0x1,
         &DBAccess::getNoteAttachImage, "image"},
    };
    QList<std::pair<QString, QByteArray>> entries;
    QStringList items;
    int idx = 0;
    for (const auto& c : cases) {
        // The file is packed once for the two notes, so the restore cannot use up the entry on the
        // first of them.
        entries << std::pair<QString, QByteArray>(c.file, QByteArray("archived ") + c.file);
        for (const char* title : {c.first, c.second}) {
            // Runs from 1 to 8 over the four cases, tying each text file to its note item.
            ++idx;
            entries << std::pair<QString, QByteArray>(QStringLiteral("text_%1.txt").arg(idx), title);
            items << noteItem(idx, 0, title, c.children);
        }
    }
    entries << std::pair<QString, QByteArray>("noteinfo.xml", indexXml({}, items));
    ASSERT_EQ(restoreArchive(entries), BackupFunction::kMerged) << engine->report().detail.toStdString();
    EXPECT_TRUE(engine->report().skippedNames.isEmpty()) << engine->report().skippedNames.join(", ").toStdString();
    for (const auto& c : cases) {
        QStringList files;
        for (const char* title : {c.first, c.second}) {
            const int stored = noteIdx(title);
            EXPECT_TRUE(gDBAccess->getNoteWithIdx(stored)->html() & c.bit) << title;
            // The map column reads like "1.5|2.5|Addr|u.jpg", so the file name is the last part. A
            // single picture name has no separator and comes back whole.
            const QString file = (gDBAccess->*c.column)(stored).split(QLatin1Char('|')).last();
            ASSERT_FALSE(file.isEmpty()) << title;
            EXPECT_EQ(fileBytes(c.folder, file), QByteArray("archived ") + c.file) << title;
            files << file;
        }
        // If both notes named one file, removing the picture of one would take it from the other.
        EXPECT_NE(files[0], files[1]) << c.first << ": each note has a file of its own";
    }
    EXPECT_EQ(fileBytes("image", "taken.jpg"), "local taken");
}

TEST_F(MergeRulesTest, TheDuplicateTestComparesTitleAndTextAndAMissingTextIsEmpty)
{
    Data_Note same;
    same.setTitle("same");
    addNote(same, "text one");
    // Note 1 has the title and text of the local note and is skipped. Note 2 shares just the title
    // and is added. Note 3 has no text entry and is added with an empty text.
    const QList<std::pair<QString, QByteArray>> entries = {
        {"text_1.txt", "text one"}, {"text_2.txt", "text two"},
        {"noteinfo.xml", indexXml({}, {noteItem(1, 0, "same"), noteItem(2, 0, "same"), noteItem(3, 0, "no text")})},
    };
    ASSERT_EQ(restoreArchive(entries), BackupFunction::kMerged);
    EXPECT_EQ(engine->report().duplicatesSkipped, 1);
    // The local note plus the two that were added.
    EXPECT_EQ(noteCount(), 3);
    EXPECT_EQ(gDBAccess->findNoteWithTitle("same", "text two") > 0, true);
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(noteIdx("no text")), "");
}

TEST_F(MergeRulesTest, ANewerArchiveMergesNothingAndSaysSo)
{
    // The index is well formed and holds a folder and a note, so the version number 2 is what
    // stops the merge.
    const QList<std::pair<QString, QByteArray>> entries = {
        {"noteinfo.xml", "<velvetquilobackup><packversion>2</packversion><folder>" + folderItem(1, "F").toUtf8()
                             + "</folder><note>" + noteItem(1, 1, "n").toUtf8() + "</note></velvetquilobackup>"},
    };
    EXPECT_EQ(restoreArchive(entries), BackupFunction::kIndexUnreadable);
    EXPECT_EQ(engine->report().failure, BackupReport::Failure::NewerVersion);
    EXPECT_EQ(noteCount(), 0);
    // Folders are counted too, since a folder made before the version was looked at would stay
    // behind.
    EXPECT_EQ(folderCount(), 0);
}

TEST_F(MergeRulesTest, ARepeatingNoteWithAPastDueDateIsRolledForward)
{
    // The due date lies 81000000 seconds, or 937.5 days, before the time 1781000000 that the check
    // below starts from, so a date left as it was fails clearly.
    const QList<std::pair<QString, QByteArray>> entries = {
        {"noteinfo.xml", indexXml({}, {noteItem(1, 0, "weekly",
                                                "<notetype>1</notetype><nodate>0</nodate><repeatmode>1</repeatmode>"
                                                "<repeatunit>1</repeatunit><repeatcount>1</repeatcount>"
                                                "<duedate>1700000000.000000</duedate>")})},
    };
    ASSERT_EQ(restoreArchive(entries), BackupFunction::kMerged);
    const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(noteIdx("weekly"));
    ASSERT_TRUE(n);
    // The due date is optional and has to be there before it is read.
    ASSERT_TRUE(n->duedate());
    // The bound is 1780913600, one day before that time, so a date rolled to the current day
    // passes even if its hour is already over.
    EXPECT_GE(*n->duedate(), 1781000000.0 - 86400);
}
