// Deleting folders in both modes, the sync marks of folder writes, and the
// all-or-nothing behaviour of a deletion that fails part-way.

#include "FolderFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "store/Data_SyncUser.h"

#include <QDir>
#include <QFile>

namespace {

// Rows of a table as "a,b,c" per row joined by ";" in a stable order.
QString rowsOf(const QString& db, const QString& columns, const QString& table, const QString& where = "1",
               const QString& order = "idx")
{
    return TestDB::scalar(db, QStringLiteral("SELECT group_concat(r, ';') FROM (SELECT %1 AS r FROM %2 WHERE %3 "
                                             "ORDER BY %4)")
                                  .arg(columns, table, where, order));
}

const QString kNoteCols = QStringLiteral("localnoteid || ',' || servnoteid || ',' || servparentfid || ',' || "
                                         "localparentfid || ',' || belocalupdated");
const QString kFolderCols = QStringLiteral("localfolderid || ',' || servfolderid || ',' || belocalupdated || ',' || dosync");

} // namespace

class FolderDeleteTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        ever = addUser("alice", 2);
        drive = addUser("bob@example.com", 1);
        gDBAccess->setNoteAlarmCanceller([this](int idx) { cancelled << idx; });
        NotificationCenter::defaultCenter().addObserver(this, "RELOAD_RECENTLIST_EVENT",
                                                        [this](const Notification&) { ++recentNotices; });
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(this);
        if (gDBAccess)
            gDBAccess->setNoteAlarmCanceller(nullptr);
        FolderTest::TearDown();
    }
    Data_SyncUser addUser(const QString& name, int site)
    {
        Data_SyncUser u;
        u.setUsername(name);
        u.setSyncsite(site);
        EXPECT_TRUE(gDBAccess->insertSyncUser(u));
        return u;
    }
    void exec(const QString& sql) { ASSERT_TRUE(gDBAccess->exec(sql)) << sql.toStdString(); }
    void noteRow(const char* table, int note, const QString& servid, const QString& parent, int localParent,
                 int bits, const Data_SyncUser& user)
    {
        exec(QStringLiteral("INSERT INTO %1 (servnoteid, localnoteid, servupdate, localupdate, servparentfid, "
                            "localparentfid, belocalupdated, beservupdated, useridx) VALUES ('%2', %3, 0, 0, '%4', "
                            "%5, %6, 0, %7)")
                 .arg(QLatin1String(table), servid).arg(note).arg(parent).arg(localParent).arg(bits)
                 .arg(user.useridx()));
    }
    QString notes(const char* table, const Data_SyncUser& user) const
    {
        return rowsOf(dbPath(), kNoteCols, QLatin1String(table), QStringLiteral("useridx=%1").arg(user.useridx()));
    }
    QString folders(const char* table) const { return rowsOf(dbPath(), kFolderCols, QLatin1String(table)); }
    // Everything a deletion may touch, for before/after comparisons.
    QString snapshot() const
    {
        QStringList parts;
        parts << rowsOf(dbPath(), "idx || ',' || orderidx || ',' || title", "notefolder")
              << rowsOf(dbPath(), "idx || ',' || folderidx || ',' || regdate || ',' || ifnull(tagids,'')", "note")
              << folders("syncfolder_ever") << folders("syncfolder_google")
              << rowsOf(dbPath(), kNoteCols, "syncnote_ever") << rowsOf(dbPath(), kNoteCols, "syncnote_google")
              << rowsOf(dbPath(), "noteidx", "recentnote") << rowsOf(dbPath(), "tag || notecount", "taglist")
              << rowsOf(dbPath(), "folderidx || ',' || calid", "calhidelist", "1", "folderidx");
        return parts.join('\n');
    }

    // The world of the deletion tests: folder F (uploaded for the note
    // service, not for Drive) before folder G; the note service has a
    // no-folder row, Drive has none.
    //  n1: uploaded to the note service ("s1"), created-only for Drive; a photo,
    //      a tag, a recent entry.
    //  n2: created-only for the note service, no Drive row.
    //  n3: uploaded to Drive ("g3"), no note-service row.
    void makeWorld()
    {
        f = addFolder("F");
        g = addFolder("G");
        exec(QStringLiteral("UPDATE syncfolder_ever SET servfolderid='nbF', belocalupdated=0 WHERE localfolderid=%1").arg(f));
        exec(QStringLiteral("INSERT INTO syncfolder_ever (servfolderid, localfolderid, servupdate, localupdate, "
                            "belocalupdated, beservupdated, dosync, useridx) VALUES ('nb0', 0, 0, 0, 0, 0, 1, %1)")
                 .arg(ever.useridx()));
        n1 = addNote(f, 0, 0, 0, 1, "00001|");
        n2 = addNote(f);
        n3 = addNote(f);
        other = addNote(g);
        exec(QStringLiteral("UPDATE note SET html=1, image='img_9.jpg' WHERE idx=%1").arg(n1));
        QDir().mkpath(quilo("image"));
        QFile photo(quilo("image/img_9.jpg"));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("jpeg");
        photo.close();
        exec("INSERT INTO taglist (idx, tag, notecount) VALUES (1, 'work', 2)");
        exec(QStringLiteral("INSERT INTO foldertaglist (folderidx, tag, notecount) VALUES (%1, 'work', 1)").arg(f));
        exec(QStringLiteral("INSERT INTO recentnote (noteidx, folderidx, notetype, title, regdate, type) VALUES "
                            "(%1, %2, 0, 'n', 0, 0)").arg(n1).arg(f));
        exec(QStringLiteral("INSERT INTO calhidelist (folderidx, calid) VALUES (%1, 'cal-x')").arg(f));
        noteRow("syncnote_ever", n1, "s1", "nbF", f, 0, ever);
        noteRow("syncnote_google", n1, "", "", f, 1, drive);
        noteRow("syncnote_ever", n2, "", "", f, 1, ever);
        noteRow("syncnote_google", n3, "g3", "gF", f, 0, drive);
        noteRow("syncnote_ever", other, "s9", "nbG", g, 0, ever);
        gDBAccess->resetTagDic();
    }

    Data_SyncUser ever, drive;
    int f = 0, g = 0, n1 = 0, n2 = 0, n3 = 0, other = 0;
    QList<int> cancelled;
    int recentNotices = 0;
};

TEST_F(FolderDeleteTest, InsertWritesOneCreatedRowPerAccount)
{
    const int a = addFolder("A", 0, false);
    const int mirror = addFolder("Cal", -3);
    EXPECT_EQ(folders("syncfolder_ever"), QStringLiteral("%1,,1,0").arg(a));
    EXPECT_EQ(folders("syncfolder_google"), QStringLiteral("%1,,1,0").arg(a));
    EXPECT_GT(mirror, a);   // mirror folders get no rows
}

TEST_F(FolderDeleteTest, UpdateMarksByAccount)
{
    struct Case {
        const char* what;
        int rowDosync, rowBits;
        bool newSync;
        int bitsAfter, dosyncAfter;
    };
    const QList<Case> cases = {
        {"sync switched back on", 0, 0, true, 0x8, 1},
        {"ordinary rewrite", 1, 0, true, 0x2, 1},
        {"sync switched off", 1, 0x1, false, 0x3, 0},
        {"stays off", 0, 0, false, 0x2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int a = addFolder("A");
        exec(QStringLiteral("UPDATE syncfolder_ever SET dosync=%1, belocalupdated=%2 WHERE localfolderid=%3")
                 .arg(c.rowDosync).arg(c.rowBits).arg(a));
        exec(QStringLiteral("DELETE FROM syncfolder_google WHERE localfolderid=%1").arg(a));   // no Drive row
        ASSERT_TRUE(gDBAccess->updateFolderWithIdx(a, "A", "", "", 0, 0, false, 0, 16, 0, 0, 0, 0, c.newSync, 0, 0,
                                                   "", 1));
        EXPECT_EQ(rowsOf(dbPath(), kFolderCols, "syncfolder_ever", QStringLiteral("localfolderid=%1").arg(a)),
                  QStringLiteral("%1,,%2,%3").arg(a).arg(c.bitsAfter).arg(c.dosyncAfter));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM syncfolder_google WHERE localfolderid=%1").arg(a)), 0);

        // The object save marks the same way.
        exec(QStringLiteral("UPDATE syncfolder_ever SET dosync=%1, belocalupdated=%2 WHERE localfolderid=%3")
                 .arg(c.rowDosync).arg(c.rowBits).arg(a));
        Data_Folder obj = *gDBAccess->getFolderWithIdx(a);
        obj.setSync(c.newSync);
        ASSERT_TRUE(gDBAccess->updateFolderWithFolderData(obj));
        EXPECT_EQ(rowsOf(dbPath(), kFolderCols, "syncfolder_ever", QStringLiteral("localfolderid=%1").arg(a)),
                  QStringLiteral("%1,,%2,%3").arg(a).arg(c.bitsAfter).arg(c.dosyncAfter));
        // A sync run's save leaves the marks alone.
        exec(QStringLiteral("UPDATE syncfolder_ever SET belocalupdated=0 WHERE localfolderid=%1").arg(a));
        ASSERT_TRUE(gDBAccess->updateFolderWithFolderDataForSync(obj));
        EXPECT_EQ(count(QStringLiteral("SELECT belocalupdated FROM syncfolder_ever WHERE localfolderid=%1").arg(a)), 0);
    }
    // A deleted row is not the live row: nothing is marked.
    const int d = addFolder("D");
    exec(QStringLiteral("UPDATE syncfolder_ever SET belocalupdated=4 WHERE localfolderid=%1").arg(d));
    ASSERT_TRUE(gDBAccess->updateFolderWithIdx(d, "D", "", "", 0, 0, false, 0, 16, 0, 0, 0, 0, true, 0, 0, "", 1));
    EXPECT_EQ(count(QStringLiteral("SELECT belocalupdated FROM syncfolder_ever WHERE localfolderid=%1").arg(d)), 4);
}

TEST_F(FolderDeleteTest, DeleteWithNotes)
{
    makeWorld();
    const int gOrder = orderOf(g);
    Data_Folder folder = *gDBAccess->getFolderWithIdx(f);
    ASSERT_TRUE(gDBAccess->deleteFolderByData(&folder, true));

    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM notefolder WHERE idx=%1").arg(f)), 0);
    EXPECT_EQ(orderOf(g), gOrder - 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM note WHERE folderidx=%1").arg(f)), 0);
    EXPECT_EQ(count("SELECT count(*) FROM note"), 1);   // the other folder's note
    // Folder rows: uploaded -> 4; never uploaded -> gone. Per account:
    EXPECT_EQ(folders("syncfolder_ever"), QStringLiteral("%1,nbF,4,1;%2,,1,1;0,nb0,0,1").arg(f).arg(g));
    EXPECT_EQ(folders("syncfolder_google"), QStringLiteral("%1,,1,1").arg(g));
    // Note rows: uploaded -> 4, others gone; other folders untouched.
    EXPECT_EQ(notes("syncnote_ever", ever), QStringLiteral("%1,s1,nbF,%2,4;%3,s9,nbG,%4,0").arg(n1).arg(f).arg(other).arg(g));
    EXPECT_EQ(notes("syncnote_google", drive), QStringLiteral("%1,g3,gF,%2,4").arg(n3).arg(f));
    // Files, alarms, tags, recent entries and hide list of the deleted notes.
    EXPECT_FALSE(QFile::exists(quilo("image/img_9.jpg")));
    EXPECT_TRUE(cancelled.contains(n1) && cancelled.contains(n2) && cancelled.contains(n3));
    EXPECT_EQ(count("SELECT notecount FROM taglist WHERE idx=1"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM recentnote"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM calhidelist"), 0);
    EXPECT_GE(recentNotices, 1);
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
}

TEST_F(FolderDeleteTest, DeleteKeepingNotes)
{
    makeWorld();
    Data_Folder folder = *gDBAccess->getFolderWithIdx(f);
    ASSERT_TRUE(gDBAccess->deleteFolderByData(&folder, false));

    // The notes are in the no-folder view, dated at the deletion.
    EXPECT_EQ(count("SELECT count(*) FROM note WHERE folderidx=0"), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM note WHERE folderidx=0 AND regdate=%1").arg(Clock::now(), 0, 'f', 0)), 3);
    EXPECT_EQ(count("SELECT count(*) FROM recentnote"), 1);
    EXPECT_TRUE(QFile::exists(quilo("image/img_9.jpg")));
    EXPECT_TRUE(cancelled.isEmpty());
    EXPECT_EQ(count("SELECT notecount FROM taglist WHERE idx=1"), 2);

    // Note service (has a no-folder row "nb0"): n1's server copy is deleted and
    // made again under "nb0"; n2's never-uploaded row is replaced.
    EXPECT_EQ(notes("syncnote_ever", ever),
              QStringLiteral("%1,s1,nbF,%2,4;%3,s9,nbG,%4,0;%1,,nb0,0,1;%5,,nb0,0,1")
                  .arg(n1).arg(f).arg(other).arg(g).arg(n2));
    // Drive (no no-folder row): the live rows follow the notes to folder 0;
    // the uploaded n3 is moved on the server, not deleted.
    EXPECT_EQ(notes("syncnote_google", drive),
              QStringLiteral("%1,,,0,1;%2,g3,gF,0,18").arg(n1).arg(n3));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM syncnote_google WHERE belocalupdated & 4")), 0);
    EXPECT_EQ(folders("syncfolder_ever"), QStringLiteral("%1,nbF,4,1;%2,,1,1;0,nb0,0,1").arg(f).arg(g));
    EXPECT_EQ(folders("syncfolder_google"), QStringLiteral("%1,,1,1").arg(g));
}

// A note whose first sync row is an old, deleted one: the new row must come
// from its live row, never from the deleted one.
TEST_F(FolderDeleteTest, KeptNoteCopiesItsLiveRowNotADeletedOne)
{
    makeWorld();
    exec(QStringLiteral("DELETE FROM syncnote_ever WHERE localnoteid=%1").arg(n2));
    noteRow("syncnote_ever", n2, "old", "nbX", 77, 4, ever);   // earlier folder, deletion pending
    noteRow("syncnote_ever", n2, "", "", f, 0x13, ever);       // live row
    Data_Folder folder = *gDBAccess->getFolderWithIdx(f);
    ASSERT_TRUE(gDBAccess->deleteFolderByData(&folder, false));
    EXPECT_EQ(rowsOf(dbPath(), kNoteCols, "syncnote_ever", QStringLiteral("localnoteid=%1").arg(n2)),
              QStringLiteral("%1,old,nbX,77,4;%1,,nb0,0,19").arg(n2));
}

TEST_F(FolderDeleteTest, OldFolderKindMarksEveryRow)
{
    const int old = addRow("Old kind", 1, -2);
    exec(QStringLiteral("INSERT INTO syncfolder_ever (servfolderid, localfolderid, belocalupdated, useridx) VALUES "
                        "('', %1, 1, %2), ('nb', %1, 0, %2)").arg(old).arg(ever.useridx()));
    Data_Folder folder = *gDBAccess->getFolderWithIdx(old);
    ASSERT_TRUE(gDBAccess->deleteFolderByData(&folder, true));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM syncfolder_ever WHERE localfolderid=%1 AND belocalupdated=4").arg(old)), 2);
}

// A failure part-way leaves folder, notes and sync rows as they were.
TEST_F(FolderDeleteTest, FailurePartWayChangesNothing)
{
    struct Case {
        const char* what;
        bool alsoDelNote;
        const char* trigger;   // makes one statement of the deletion fail
    };
    const QList<Case> cases = {
        {"with notes, folder row refuses to go", true,
         "CREATE TRIGGER inject BEFORE DELETE ON notefolder BEGIN SELECT RAISE(ABORT, 'injected'); END"},
        {"with notes, Drive folder rows refuse", true,
         "CREATE TRIGGER inject BEFORE DELETE ON syncfolder_google BEGIN SELECT RAISE(ABORT, 'injected'); END"},
        {"keeping notes, the last note move fails", false,
         "CREATE TRIGGER inject BEFORE UPDATE OF folderidx ON note BEGIN SELECT RAISE(ABORT, 'injected'); END"},
        {"keeping notes, the new sync row fails", false,
         "CREATE TRIGGER inject BEFORE INSERT ON syncnote_ever BEGIN SELECT RAISE(ABORT, 'injected'); END"},
    };
    makeWorld();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QLatin1String(c.trigger));
        const QString before = snapshot();
        Data_Folder folder = *gDBAccess->getFolderWithIdx(f);
        EXPECT_FALSE(gDBAccess->deleteFolderByData(&folder, c.alsoDelNote));
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(QFile::exists(quilo("image/img_9.jpg")));
        EXPECT_TRUE(cancelled.isEmpty());
        EXPECT_EQ(gDBAccess->transactionDepth(), 0);
        exec("DROP TRIGGER inject");
    }
    // And with the fault gone the same deletion goes through.
    Data_Folder folder = *gDBAccess->getFolderWithIdx(f);
    EXPECT_TRUE(gDBAccess->deleteFolderByData(&folder, true));
}

TEST_F(FolderDeleteTest, SyncRunDeletion)
{
    makeWorld();
    const int gOrder = orderOf(g);
    const QString syncRows = rowsOf(dbPath(), kNoteCols, "syncnote_ever") + folders("syncfolder_ever");

    // Kept notes keep their folder index; nothing else moves.
    Data_Folder keep = *gDBAccess->getFolderWithIdx(g);
    ASSERT_TRUE(gDBAccess->deleteFolderByDataForSync(&keep, false));
    EXPECT_EQ(count(QStringLiteral("SELECT folderidx FROM note WHERE idx=%1").arg(other)), g);

    // With notes, inside the engine's transaction.
    ASSERT_TRUE(gDBAccess->beginTransaction());
    Data_Folder folder = *gDBAccess->getFolderWithIdx(f);
    ASSERT_TRUE(gDBAccess->deleteFolderByDataForSync(&folder, true));
    EXPECT_TRUE(QFile::exists(quilo("image/img_9.jpg")));   // not before the engine commits
    ASSERT_TRUE(gDBAccess->endTransaction());
    gDBAccess->removeFilesOfDeletedNotes();
    EXPECT_FALSE(QFile::exists(quilo("image/img_9.jpg")));

    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM note WHERE folderidx=%1").arg(f)), 0);
    EXPECT_EQ(count("SELECT count(*) FROM notefolder"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM recentnote"), 0);
    EXPECT_EQ(count("SELECT notecount FROM taglist WHERE idx=1"), 1);
    EXPECT_EQ(rowsOf(dbPath(), kNoteCols, "syncnote_ever") + folders("syncfolder_ever"), syncRows);
    Q_UNUSED(gOrder)
}

TEST_F(FolderDeleteTest, SyncRunFailureInsideTheEnginesTransactionUndoesOnlyTheDeletion)
{
    makeWorld();
    ASSERT_TRUE(gDBAccess->beginTransaction());
    const int before = addFolder("Made by the engine");
    exec("CREATE TRIGGER inject BEFORE DELETE ON notefolder BEGIN SELECT RAISE(ABORT, 'injected'); END");
    Data_Folder folder = *gDBAccess->getFolderWithIdx(f);
    EXPECT_FALSE(gDBAccess->deleteFolderByDataForSync(&folder, true));
    EXPECT_EQ(gDBAccess->transactionDepth(), 1);
    ASSERT_TRUE(gDBAccess->endTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM note WHERE folderidx=%1").arg(f)), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM notefolder WHERE idx=%1").arg(before)), 1);
    EXPECT_TRUE(QFile::exists(quilo("image/img_9.jpg")));
}

TEST_F(FolderDeleteTest, MirrorFolders)
{
    const int a = addRow("A", 1);
    const int cal = addRow("Calendar", 2, -3, 1);
    const int list = addRow("Reminders", 3, -4, 1);
    const int b = addRow("B", 4);

    // The user's deletion only hides a mirror folder.
    gDBAccess->reloadFolderList();
    auto cached = gDBAccess->getFolderFromDic(list);
    ASSERT_TRUE(gDBAccess->deleteFolderByData(cached.get(), true));
    EXPECT_EQ(count(QStringLiteral("SELECT calfilter FROM notefolder WHERE idx=%1").arg(list)), 0);
    gDBAccess->reloadFolderList();
    EXPECT_EQ(gDBAccess->getFolderFromDic(list), nullptr);
    EXPECT_EQ(recentNotices, 1);

    // A calendar that is gone: its row goes and the gap closes, whatever
    // order index the object carries.
    Data_Folder gone;
    gone.setIdx(cal);
    gone.setType(-3);
    EXPECT_TRUE(gDBAccess->deleteCalendarFolder(&gone));
    EXPECT_EQ(orders(), QStringList({QStringLiteral("%1:1").arg(a), QStringLiteral("%1:2").arg(list),
                                     QStringLiteral("%1:3").arg(b)}));
    // Anything else is left alone.
    Data_Folder plain = *gDBAccess->getFolderWithIdx(a);
    EXPECT_FALSE(gDBAccess->deleteCalendarFolder(&plain));
    EXPECT_FALSE(gDBAccess->deleteCalendarFolder(nullptr));
    EXPECT_FALSE(gDBAccess->deleteFolderByData(nullptr, true));
    EXPECT_EQ(count("SELECT count(*) FROM notefolder"), 3);
}

// Counts and marks per account after each mode, and exactly one notice, sent
// once the deletion's transaction is over.
TEST_F(FolderDeleteTest, BothModesCountsAndMarksPerAccount)
{
    struct Case {
        const char* what;
        bool alsoDelNote;
        int allNotes, noFolder;
        // Per account (note service, Drive): rows marked deleted, new rows
        // under the no-folder copy, rows in all.
        int everDeleted, everNew, everRows;
        int driveDeleted, driveAtNoFolder, driveRows;
        int tagUses;
    };
    const QList<Case> cases = {
        {"with notes", true, 1, 0, 1, 0, 2, 1, 0, 1, 1},
        {"keeping notes", false, 4, 3, 1, 2, 4, 0, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM notefolder");
        exec("DELETE FROM note");
        for (const char* t : {"syncnote_ever", "syncnote_google", "syncfolder_ever", "syncfolder_google", "taglist",
                              "foldertaglist", "recentnote", "calhidelist"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        makeWorld();
        recentNotices = 0;
        int depthAtNotice = -1;
        NotificationCenter::defaultCenter().addObserver(&depthAtNotice, "RELOAD_RECENTLIST_EVENT",
                                                        [&](const Notification&) {
                                                            depthAtNotice = gDBAccess->transactionDepth();
                                                        });
        Data_Folder folder = *gDBAccess->getFolderWithIdx(f);
        ASSERT_TRUE(gDBAccess->deleteFolderByData(&folder, c.alsoDelNote));
        NotificationCenter::defaultCenter().removeObserver(&depthAtNotice);

        EXPECT_EQ(recentNotices, 1);
        EXPECT_EQ(depthAtNotice, 0);
        EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(0), c.allNotes);
        EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(-1), c.noFolder);
        EXPECT_EQ(count("SELECT count(*) FROM syncnote_ever WHERE belocalupdated=4"), c.everDeleted);
        EXPECT_EQ(count("SELECT count(*) FROM syncnote_ever WHERE localparentfid=0 AND servparentfid='nb0' AND "
                        "(belocalupdated & 1)"), c.everNew);
        EXPECT_EQ(count("SELECT count(*) FROM syncnote_ever"), c.everRows);
        EXPECT_EQ(count("SELECT count(*) FROM syncnote_google WHERE belocalupdated=4"), c.driveDeleted);
        EXPECT_EQ(count("SELECT count(*) FROM syncnote_google WHERE localparentfid=0"), c.driveAtNoFolder);
        EXPECT_EQ(count("SELECT count(*) FROM syncnote_google"), c.driveRows);
        EXPECT_EQ(count("SELECT notecount FROM taglist WHERE idx=1"), c.tagUses);
        // The folder's own rows, the same in both modes.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM syncfolder_ever WHERE localfolderid=%1 AND "
                                       "belocalupdated=4").arg(f)), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM syncfolder_google WHERE localfolderid=%1").arg(f)), 0);
    }
}

// A sync row that still names the folder for a note living in another folder
// belongs to that note: neither mode deletes its server copy. A row naming
// the folder for a note that exists nowhere is retired as before.
TEST_F(FolderDeleteTest, RowsOfNotesLivingElsewhereStay)
{
    for (const bool alsoDelNote : {true, false}) {
        SCOPED_TRACE(alsoDelNote ? "with notes" : "keeping notes");
        const int gone = addFolder("Gone");
        const int home = addFolder("Home");
        const int inGone = addNote(gone);
        const int elsewhere = addNote(home);
        noteRow("syncnote_google", elsewhere, "g-else", "gGone", gone, 0, drive);   // left naming the old folder
        noteRow("syncnote_ever", elsewhere, "e-else", "eGone", gone, 0x2, ever);
        noteRow("syncnote_google", 99999, "g-orphan", "gGone", gone, 0, drive);     // its note is gone
        noteRow("syncnote_google", inGone, "g-in", "gGone", gone, 0, drive);
        Data_Folder folder = *gDBAccess->getFolderWithIdx(gone);
        ASSERT_TRUE(gDBAccess->deleteFolderByData(&folder, alsoDelNote));
        EXPECT_EQ(rowsOf(dbPath(), kNoteCols, "syncnote_google", QStringLiteral("localnoteid=%1").arg(elsewhere)),
                  QStringLiteral("%1,g-else,gGone,%2,0").arg(elsewhere).arg(gone));
        EXPECT_EQ(rowsOf(dbPath(), kNoteCols, "syncnote_ever", QStringLiteral("localnoteid=%1").arg(elsewhere)),
                  QStringLiteral("%1,e-else,eGone,%2,2").arg(elsewhere).arg(gone));
        EXPECT_EQ(count("SELECT belocalupdated FROM syncnote_google WHERE localnoteid=99999"), 4);
        // The note that was in the folder: deleted with it, or moved on the
        // server (Drive has no no-folder row here).
        EXPECT_EQ(count(QStringLiteral("SELECT belocalupdated FROM syncnote_google WHERE localnoteid=%1").arg(inGone)),
                  alsoDelNote ? 4 : 0x12);
        exec("DELETE FROM syncnote_google");
        exec("DELETE FROM syncnote_ever");
    }
}

// A kept note whose only row for an account is already marked deleted gets
// no new row there: that account stopped syncing it before.
TEST_F(FolderDeleteTest, KeptNoteWithOnlyADeletedRowGetsNoNewRow)
{
    makeWorld();
    exec(QStringLiteral("UPDATE syncnote_ever SET servnoteid='old', belocalupdated=4 WHERE localnoteid=%1").arg(n2));
    Data_Folder folder = *gDBAccess->getFolderWithIdx(f);
    ASSERT_TRUE(gDBAccess->deleteFolderByData(&folder, false));
    EXPECT_EQ(rowsOf(dbPath(), kNoteCols, "syncnote_ever", QStringLiteral("localnoteid=%1").arg(n2)),
              QStringLiteral("%1,old,,%2,4").arg(n2).arg(f));
}

// More faults part-way: the rolled-back deletion keeps notes, files, alarms,
// recent entries and every sync row; a sync run's deletion outside a
// transaction is all or nothing too.
TEST_F(FolderDeleteTest, MoreFaultsPartWayChangeNothing)
{
    struct Case {
        const char* what;
        bool forSync, alsoDelNote;
        const char* trigger;
    };
    const QList<Case> cases = {
        {"with notes, the note rows refuse to go", false, true,
         "CREATE TRIGGER inject BEFORE DELETE ON note BEGIN SELECT RAISE(ABORT, 'injected'); END"},
        {"with notes, the recent entries refuse to go", false, true,
         "CREATE TRIGGER inject BEFORE DELETE ON recentnote BEGIN SELECT RAISE(ABORT, 'injected'); END"},
        {"with notes, the uploaded note rows cannot be marked", false, true,
         "CREATE TRIGGER inject BEFORE UPDATE ON syncnote_ever BEGIN SELECT RAISE(ABORT, 'injected'); END"},
        {"keeping notes, Drive's row cannot follow its note", false, false,
         "CREATE TRIGGER inject BEFORE UPDATE ON syncnote_google BEGIN SELECT RAISE(ABORT, 'injected'); END"},
        {"keeping notes, the gap cannot close", false, false,
         "CREATE TRIGGER inject BEFORE UPDATE OF orderidx ON notefolder BEGIN SELECT RAISE(ABORT, 'injected'); END"},
        {"sync run, with notes, the folder row refuses to go", true, true,
         "CREATE TRIGGER inject BEFORE DELETE ON notefolder BEGIN SELECT RAISE(ABORT, 'injected'); END"},
        {"sync run, with notes, the note rows refuse to go", true, true,
         "CREATE TRIGGER inject BEFORE DELETE ON note BEGIN SELECT RAISE(ABORT, 'injected'); END"},
    };
    makeWorld();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QLatin1String(c.trigger));
        const QString before = snapshot();
        Data_Folder folder = *gDBAccess->getFolderWithIdx(f);
        EXPECT_FALSE(c.forSync ? gDBAccess->deleteFolderByDataForSync(&folder, c.alsoDelNote)
                               : gDBAccess->deleteFolderByData(&folder, c.alsoDelNote));
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(QFile::exists(quilo("image/img_9.jpg")));
        EXPECT_TRUE(cancelled.isEmpty());
        EXPECT_EQ(gDBAccess->transactionDepth(), 0);
        exec("DROP TRIGGER inject");
    }
    // A later, successful deletion of another folder does not take the
    // survivors' files or alarms with it.
    Data_Folder other = *gDBAccess->getFolderWithIdx(g);
    ASSERT_TRUE(gDBAccess->deleteFolderByData(&other, true));
    EXPECT_TRUE(QFile::exists(quilo("image/img_9.jpg")));
    EXPECT_FALSE(cancelled.contains(n1));
}
