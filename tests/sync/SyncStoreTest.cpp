// The base's work on the store: folder renaming, the pending-change count,
// the live-row tests, and the folder-settings document written, rewritten
// and applied.
#include "SyncRowsFixture.h"

#include "sync/ConfigNoteXMLParser.h"
#include "sync/FolderSettingsDocument.h"
#include "sync/Sync.h"

#include "platform/core/DataHome.h"
#include "store/DBAccess.h"
#include "store/DBStatement.h"
#include "store/SyncBits.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <utility>

namespace {

class SyncStoreTest : public SyncRowsFixture {
protected:
    // The store must exist before the engine is made, because SyncStore is given a reference
    // obtained through gDBAccess.
    void SetUp() override
    {
        SyncRowsFixture::SetUp();
        makeStore(2);
        engine.emplace(SyncStore(*gDBAccess));
        engine->syncuserinfo = a1;
    }

    // A folder row with the given title as stored (no cleaning), and type.
    int addFolder(const QString& title, int type = 0)
    {
        // The row is inserted under a placeholder title and then overwritten by SQL, so that empty
        // or clashing titles reach the table exactly as given.
        DBAccess::FolderRef f = gDBAccess->insertFolderForSync(QStringLiteral("x"));
        EXPECT_TRUE(f);
        if (!f)
            return -1;
        // This writes the table directly, past the folder list in memory. The renaming tests
        // therefore call reloadFolderList before they run the engine.
        DBStatement st(gDBAccess->handle(), QStringLiteral("UPDATE notefolder SET title = ?, type = ? WHERE idx = ?"));
        st.bindText(1, title).bindInt(2, type).bindInt(3, f->idx());
        EXPECT_TRUE(st.run()) << st.errorText().toStdString();
        return f->idx();
    }

    // Reads the list in memory, in its own order. Entries with an index of 0 or less are left out,
    // so the root folder at its head does not count.
    QStringList cachedTitles()
    {
        QStringList out;
        for (const auto& f : gDBAccess->getFolderList()) {
            if (f->idx() > 0)
                out << f->title();
        }
        return out;
    }

    // Reads the table itself, with no filter. Compared with cachedTitles it shows that a rename
    // reached both places; the tests empty the table first, so only their own rows come back.
    QStringList storedTitles()
    {
        QStringList out;
        DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT title FROM notefolder ORDER BY orderidx"));
        while (st.next())
            out << st.columnText(0);
        return out;
    }

    // Optional because the engine can only be made once SetUp has a store to hand it.
    std::optional<Sync> engine;
};

TEST_F(SyncStoreTest, RenamingTable)
{
    struct Case {
        const char* what;
        QStringList before;
        QStringList after;
    };
    // A title is compared with those before it, and underscores are added until it is free. In the
    // second row the first T stays, as only T_ precedes it; the last T finds T and then T_ taken
    // and becomes T__. An empty title starts from "No title".
    const Case cases[] = {
        {"three empty titles", {"", "", ""}, {"No title", "No title_", "No title__"}},
        {"a longer title meets an earlier one", {"T_", "T", "T"}, {"T_", "T", "T__"}},
        {"case is ignored", {"Work", "work"}, {"Work", "work_"}},
        {"three the same", {"T", "T", "T"}, {"T", "T_", "T__"}},
        {"distinct titles stay", {"A", "B", "No title"}, {"A", "B", "No title"}},
        {"an empty title meets a named one", {"No title", ""}, {"No title", "No title_"}},
    };
    for (const Case& c : cases) {
        // Both tables are emptied for each case, since a folder or account row left from the last
        // one would disturb the titles and the marks.
        sql(QStringLiteral("DELETE FROM notefolder"));
        sql(QStringLiteral("DELETE FROM syncfolder_ever"));
        QList<int> ids;
        for (const QString& t : c.before)
            ids << addFolder(t);
        // Each folder gets an account row without a change mark, so a mark found after the
        // renaming must come from the renaming.
        for (int id : ids)
            addFolderRow(2, 1, id, QStringLiteral("nb-%1").arg(id));
        gDBAccess->reloadFolderList();
        EXPECT_TRUE(engine->localFolderRename()) << c.what;
        EXPECT_EQ(cachedTitles(), c.after) << c.what;
        EXPECT_EQ(storedTitles(), c.after) << c.what;
        // Renamed folders are marked changed for the account; the others not.
        for (int k = 0; k < ids.size(); ++k) {
            const bool renamed = c.before[k] != c.after[k];
            // The mark matters because a renamed folder has to be sent to the server. In {"Work",
            // "work"} only the second row may carry it.
            const int bits = count(QStringLiteral("SELECT belocalupdated FROM syncfolder_ever WHERE localfolderid = %1")
                                       .arg(ids[k]));
            EXPECT_EQ(bits != 0, renamed) << c.what << " folder " << k;
        }
    }
}

TEST_F(SyncStoreTest, RootAndMirrorFoldersAreNeverRenamed)
{
    sql(QStringLiteral("DELETE FROM notefolder"));
    const int calendar = addFolder(QStringLiteral("Home"), -3);
    const int reminders = addFolder(QStringLiteral(""), -4);
    // This title equals the calendar folder's when case is ignored, yet it must stay: a mirror
    // folder's title does not count as taken. Nor may the reminders folder's empty title turn into
    // "No title".
    const int folder = addFolder(QStringLiteral("home"));
    sql(QStringLiteral("UPDATE notefolder SET calfilter = 1 WHERE idx IN (%1, %2)").arg(calendar).arg(reminders));
    gDBAccess->reloadFolderList();
    const QString rootTitle = gDBAccess->getFolderList().first()->title();
    ASSERT_TRUE(engine->localFolderRename());
    EXPECT_EQ(gDBAccess->getFolderList().first()->title(), rootTitle);
    EXPECT_EQ(gDBAccess->getFolderWithIdx(calendar)->title(), QStringLiteral("Home"));
    EXPECT_EQ(gDBAccess->getFolderWithIdx(reminders)->title(), QStringLiteral(""));
    EXPECT_EQ(gDBAccess->getFolderWithIdx(folder)->title(), QStringLiteral("home"));
}

TEST_F(SyncStoreTest, RenamingStopsAtAnAbort)
{
    sql(QStringLiteral("DELETE FROM notefolder"));
    addFolder(QStringLiteral(""));
    addFolder(QStringLiteral(""));
    gDBAccess->reloadFolderList();
    engine->abortSync = true;
    EXPECT_TRUE(engine->localFolderRename());   // stopped, nothing refused
    // Without the abort these two would have become "No title" and "No title_", so unchanged rows
    // prove that the flag was tested before the first rename.
    EXPECT_EQ(storedTitles(), (QStringList{"", ""}));
}

TEST_F(SyncStoreTest, PendingChangesAreCounted)
{
    addFolderRow(2, 1, 11, QStringLiteral("f"), SyncBits::Changed);
    addFolderRow(2, 1, 12, QStringLiteral("g"), 0);
    addNoteRow(2, 1, 21, 11, QStringLiteral("n"), QStringLiteral("f"), SyncBits::Created);
    addNoteRow(2, 6, 22, 11, QStringLiteral("m"), QStringLiteral("f"), SyncBits::Created);
    addTagRow(1, 31, QStringLiteral("t"), QStringLiteral(""), SyncBits::Created);
    // A wrong starting value shows that the count is replaced, not added to.
    engine->localitems = 99;
    engine->checkLocalProgressValue();
    // The expected sum comes from the store's own counters, so this checks that the engine adds up
    // folders, notes and tags for its account, not how each counter works.
    EXPECT_EQ(engine->getLocalItems(),
              gDBAccess->getFolderSyncCount(a1) + gDBAccess->getNoteSyncCount(a1) + gDBAccess->getTagSyncCount(a1));
    // Guards against the comparison above passing because both sides are 0.
    EXPECT_GT(engine->getLocalItems(), 0);
}

TEST_F(SyncStoreTest, LiveRowTests)
{
    Data_Note n;
    n.setTitle(QStringLiteral("kept"));
    const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteDataForSync(n, QStringLiteral("text"), {});
    ASSERT_TRUE(stored);
    const int id = stored->idx();
    // Three rows point at the same note: one marked deleted, one live, and one under another
    // account. Only the row index can tell them apart.
    const int old = addNoteRow(2, 1, id, 0, QStringLiteral("old"), QString(), SyncBits::Deleted);
    const int live = addNoteRow(2, 1, id, 0, QStringLiteral("live"), QString(), SyncBits::Changed);
    const int other = addNoteRow(2, 6, id, 0, QStringLiteral("other"), QString(), 0);
    // The row passed in carries only its own index and the note's. It has no marks, so the refusal
    // of the deleted row must come from what the store holds.
    auto row = [&](int rowIdx) {
        Data_SyncNote r;
        r.setIdx(rowIdx);
        r.setLocalnoteid(id);
        return r;
    };
    EXPECT_FALSE(engine->isSameSyncNoteDb(row(old))) << "a stale row";
    ASSERT_TRUE(engine->isSameSyncNoteDb(row(live)));
    // The answer is the note itself, not the sync row: the title is "kept", while the row was
    // stored with "live".
    EXPECT_EQ(engine->isSameSyncNoteDb(row(live))->title(), QStringLiteral("kept"));
    EXPECT_FALSE(engine->isSameSyncNoteDb(row(other))) << "another account's row";
    // The note goes but its sync row stays, so a live row alone is not enough for a match.
    sql(QStringLiteral("DELETE FROM note WHERE idx = %1").arg(id));
    EXPECT_FALSE(engine->isSameSyncNoteDb(row(live))) << "a deleted note";

    const int folder = addFolder(QStringLiteral("F"));
    // The same rule for folders: a row marked deleted gives nothing, while a live row leads to the
    // local folder.
    const int staleF = addFolderRow(2, 1, folder, QStringLiteral("s"), SyncBits::Deleted);
    const int liveF = addFolderRow(2, 1, folder, QStringLiteral("l"), 0);
    Data_SyncFolder fr;
    fr.setLocalfolderid(folder);
    fr.setIdx(staleF);
    EXPECT_FALSE(engine->isSameSyncFolderDb(fr));
    fr.setIdx(liveF);
    ASSERT_TRUE(engine->isSameSyncFolderDb(fr));
    EXPECT_EQ(engine->isSameSyncFolderDb(fr)->title(), QStringLiteral("F"));

    ASSERT_TRUE(engine->checkExistClientFolder(QStringLiteral("l")));
    // The lookup goes by server id and returns the account's row, whose index is liveF, not the
    // local folder's index.
    EXPECT_EQ(engine->checkExistClientFolder(QStringLiteral("l"))->idx(), liveF);
    // The id has to be treated as a plain value. Pasted into the SQL text, this one would make the
    // condition true for every row and a folder would come back.
    EXPECT_FALSE(engine->checkExistClientFolder(QStringLiteral("' OR '1'='1")));
}

// ---- The folder-settings document ------------------------------------------

class SettingsDocumentTest : public SyncStoreTest {
protected:
    // The folder table is emptied after the base setup, so the item counts below cover only
    // folders a test adds itself.
    void SetUp() override
    {
        SyncStoreTest::SetUp();
        sql(QStringLiteral("DELETE FROM notefolder"));
    }
    // A folder with settings and a server id for account 1.
    int addSynced(const QString& title, const QString& serverId, int bits = 0, int icon = 2)
    {
        const int id = addFolder(title);
        // The fixed values let a test see where a setting came from. The applier test, for one,
        // offers a font size of 30 and no lock against the 20 and the lock stored here.
        sql(QStringLiteral("UPDATE notefolder SET iconidx = %1, theme = 3, fontsize = 20, lock = 1 WHERE idx = %2")
                .arg(icon)
                .arg(id));
        addFolderRow(2, 1, id, serverId, bits);
        return id;
    }
    // Must run before updateFolderXML or overwriteFolderSettings, which work on the items held by
    // this parser. A new parser is made each time so that items edited by an earlier call do not
    // carry over.
    void parse(const QString& doc)
    {
        engine->confignoteParser = std::make_shared<ConfigNoteXMLParser>();
        engine->confignoteParser->parse(doc);
    }
};

TEST_F(SettingsDocumentTest, NoSyncedFoldersGiveHeadAndTail)
{
    // A folder without an account row has no server id to be listed under, so it adds no item.
    addFolder(QStringLiteral("local only"));
    EXPECT_EQ(engine->makeFolderXML(), FolderSettingsDocument::head() + FolderSettingsDocument::tail());
}

TEST_F(SettingsDocumentTest, HostileTitlesRoundTrip)
{
    // The titles hold markup characters, quotes, non-Latin text and the sequence that closes a
    // CDATA section. The server ids carry markup characters as well, so both fields must survive
    // writing and parsing.
    const QStringList names = {"&", "<", "R&D", "\uD55C\uAD6D\uC5B4 \uBA54\uBAA8", "a]]>b", "say \"hi\" & 'bye'"};
    for (int i = 0; i < names.size(); ++i)
        addSynced(names[i], QStringLiteral("NB&<%1>").arg(i));
    const QString doc = engine->makeFolderXML();
    EXPECT_TRUE(doc.startsWith(FolderSettingsDocument::head()));
    EXPECT_TRUE(doc.endsWith(QStringLiteral("\r\n\r\n") + FolderSettingsDocument::tail()));
    // One marker per item: a title that broke the markup, or a folder left out, would upset either
    // this count or the parsed list.
    EXPECT_EQ(doc.count(QStringLiteral("<New>YES</New>")), names.size());
    parse(doc);
    ASSERT_EQ(engine->confignoteParser->folderItemList.size(), names.size());
    // From the last folder to the first.
    for (int i = 0; i < names.size(); ++i) {
        // With six names, folder 0 is item 5 and folder 5 is item 0.
        const Data_Folder& item = engine->confignoteParser->folderItemList[names.size() - 1 - i];
        EXPECT_EQ(item.title(), names[i]);
        EXPECT_EQ(item.notebookguid(), QStringLiteral("NB&<%1>").arg(i));
        EXPECT_EQ(item.iconidx(), 2);
        EXPECT_EQ(item.fontsize(), 20);
        EXPECT_TRUE(item.lock());
    }
}

TEST_F(SettingsDocumentTest, StatusWords)
{
    const int work = addSynced(QStringLiteral("Work"), QStringLiteral("NB-W"), 0, 5);
    const int home = addSynced(QStringLiteral("Home"), QStringLiteral("NB-H"));
    const int mirror = addFolder(QStringLiteral("Cal"), -3);
    // The starting document holds two items, Home and Work. The mirror folder has no account row
    // and so is not among them.
    const QString base = engine->makeFolderXML();
    auto rowOf = [](int local, const QString& id) {
        Data_SyncFolder r;
        r.setLocalfolderid(local);
        r.setServfolderid(id);
        return r;
    };
    struct Case {
        const char* what;
        Data_SyncFolder row;
        int kind;
        QString status;
        int items;
    };
    // Kind 1 adds an item, 2 replaces or adds one, 4 removes one, and another kind changes
    // nothing. From two items, a successful creation gives 3 and a deletion 1. Failed cases keep
    // 2. Server ids match whatever their case, as "nb-w" does for NB-W.
    const Case cases[] = {
        {"created", rowOf(work, "NB-NEW"), 1, "Created", 3},
        {"created, mirror folder", rowOf(mirror, "NB-C"), 1, "Created Fail (folder type)", 2},
        {"created, no folder", rowOf(9999, "NB-X"), 1, "(null)", 2},
        {"updated", rowOf(work, "nb-w"), 2, "Updated", 2},
        {"updated, no folder", rowOf(9999, "NB-W"), 2, "Updated Fail", 2},
        {"updated, mirror folder", rowOf(mirror, "NB-W"), 2, "Updated Fail (folder type)", 2},
        {"updated, not in the list", rowOf(home, "NB-OTHER"), 2, "Updated (Created)", 3},
        {"updated, no server id", rowOf(home, ""), 2, "Updated (Created) Fail", 2},
        {"deleted", rowOf(home, "nb-h"), 4, "Deleted", 1},
        {"deleted, not in the list", rowOf(home, "NB-GONE"), 4, "Deleted Fail", 2},
        {"another kind", rowOf(home, "NB-H"), 8, "(null)", 2},
    };
    for (const Case& c : cases) {
        // Parsed again for each case because updateFolderXML edits the parsed list itself: after
        // "created" it would start the next case with three items.
        parse(base);
        const std::optional<QString> doc = engine->updateFolderXML(c.row, c.kind);
        ASSERT_TRUE(doc) << c.what;
        // The status is repeated for each item, so its count equals the item count. Searching with
        // the closing tag keeps "Updated" from also matching "Updated Fail".
        EXPECT_EQ(doc->count(QStringLiteral("<Updated>") + c.status + QStringLiteral("</Updated>")), c.items) << c.what;
        EXPECT_EQ(doc->count(QStringLiteral("<folderitem>")), c.items) << c.what;
        EXPECT_EQ(engine->confignoteParser->folderItemList.size(), c.items) << c.what << ": the parsed copy follows";
    }
    // An update takes the folder's settings but keeps the item's order and sync switch.
    parse(base);
    // The document runs from the last folder to the first, so index 1 is Work. The parsed item
    // says 77 and the table is about to say 5, which shows whose order survives.
    engine->confignoteParser->folderItemList[1].setOrderidx(77);
    sql(QStringLiteral("UPDATE notefolder SET title = 'Job', iconidx = 9, orderidx = 5 WHERE idx = %1").arg(work));
    engine->updateFolderXML(rowOf(work, QStringLiteral("NB-W")), 2);
    const Data_Folder& item = engine->confignoteParser->folderItemList[1];
    EXPECT_EQ(item.title(), QStringLiteral("Job"));
    EXPECT_EQ(item.iconidx(), 9);
    EXPECT_EQ(item.orderidx(), 77);
    // Deleting from an empty list gives no status.
    parse(FolderSettingsDocument::head() + FolderSettingsDocument::tail());
    EXPECT_EQ(*engine->updateFolderXML(rowOf(home, QStringLiteral("NB-H")), 4),
              FolderSettingsDocument::head() + FolderSettingsDocument::tail());
}

TEST_F(SettingsDocumentTest, NullItemsAreSkipped)
{
    parse(FolderSettingsDocument::head()
          + QStringLiteral("<New>YES</New><folderitem><title>A</title><notebookid>(NULL)</notebookid></folderitem>"
                           "<New>YES</New><folderitem><title>B</title><notebookid></notebookid></folderitem>"
                           "<New>YES</New><folderitem><title>C</title><notebookid>nb-c</notebookid></folderitem>")
          + FolderSettingsDocument::tail());
    // The parser keeps all three items. Those with an empty or "(NULL)" id are dropped only when
    // the document is written again, which leaves just C.
    ASSERT_EQ(engine->confignoteParser->folderItemList.size(), 3);
    Data_SyncFolder r;
    // An id that matches no item makes the deletion fail, so the list is rewritten without losing
    // an item to the deletion itself.
    r.setServfolderid(QStringLiteral("none"));
    const QString doc = *engine->updateFolderXML(r, 4);
    EXPECT_EQ(doc.count(QStringLiteral("<folderitem>")), 1);
    EXPECT_TRUE(doc.contains(QStringLiteral("<Updated>Deleted Fail</Updated><folderitem><title>C</title>")));
}

TEST_F(SettingsDocumentTest, NewerVersionIsNeitherAppliedNorRewritten)
{
    const int work = addSynced(QStringLiteral("Work"), QStringLiteral("NB-W"), 0, 5);
    QString doc = engine->makeFolderXML();
    doc.replace(QStringLiteral("<configversion>1</configversion>"), QStringLiteral("<configversion>2</configversion>"));
    // The icon is changed to 8 while the table holds 5, so applying the document by mistake would
    // be visible.
    doc.replace(QStringLiteral("<iconidx>5</iconidx>"), QStringLiteral("<iconidx>8</iconidx>"));
    parse(doc);
    EXPECT_EQ(engine->confignoteParser->errorCode, 1);
    EXPECT_TRUE(engine->confignoteParser->folderItemList.isEmpty());
    // True here means that nothing failed, not that something was applied: the list is empty, and
    // the icon stays 5.
    EXPECT_TRUE(engine->overwriteFolderSettings());
    EXPECT_EQ(gDBAccess->getFolderWithIdx(work)->iconidx(), 5);
    Data_SyncFolder r;
    r.setLocalfolderid(work);
    r.setServfolderid(QStringLiteral("NB-W"));
    // No document comes back for any of the three kinds, so the caller has nothing with which to
    // replace the newer one.
    for (int kind : {1, 2, 4})
        EXPECT_FALSE(engine->updateFolderXML(r, kind)) << "kind " << kind;
}

TEST_F(SettingsDocumentTest, ApplierSkipsUnsentChangesAndMatchesIgnoringCase)
{
    const int plain = addSynced(QStringLiteral("Plain"), QStringLiteral("NB-P"));
    const int created = addSynced(QStringLiteral("Created"), QStringLiteral("NB-C"), SyncBits::Created);
    const int changed = addSynced(QStringLiteral("Changed"), QStringLiteral("NB-X"), SyncBits::Changed);
    // This mark, unlike Created and Changed, does not hold the server's settings back. The folder
    // also tests matching, as its item arrives as "Nb-M".
    const int moved = addSynced(QStringLiteral("Compare"), QStringLiteral("NB-M"), SyncBits::CompareFolder);
    const int unmatched = addSynced(QStringLiteral("Other"), QStringLiteral("NB-O"));
    auto item = [](const QString& id) {
        return QStringLiteral("<New>YES</New><folderitem><title>Server</title><notebookid>%1</notebookid>"
                              "<iconidx>7</iconidx><orderidx>99</orderidx><fontsize>30</fontsize><lock>0</lock>"
                              "<filter>17</filter><dosync>0</dosync></folderitem>")
            .arg(id);
    };
    // There is no item for NB-O, so that folder must keep its settings just as the two with unsent
    // changes do.
    parse(FolderSettingsDocument::head() + item("nb-p") + item("nb-c") + item("nb-x") + item("Nb-M")
          + FolderSettingsDocument::tail());
    // Remembered because the item offers 99, and the order, like the title and the sync switch,
    // must not be taken from it.
    const int orderBefore = gDBAccess->getFolderWithIdx(plain)->orderidx();
    ASSERT_TRUE(engine->overwriteFolderSettings());
    for (int id : {plain, moved}) {
        const auto f = gDBAccess->getFolderWithIdx(id);
        EXPECT_EQ(f->iconidx(), 7);
        EXPECT_EQ(f->fontsize(), 30);
        EXPECT_FALSE(f->lock());
        EXPECT_EQ(f->filter(), 17);
        EXPECT_TRUE(f->sync()) << "the sync switch is not taken";
        EXPECT_NE(f->title(), QStringLiteral("Server"));
    }
    EXPECT_EQ(gDBAccess->getFolderWithIdx(plain)->orderidx(), orderBefore);
    // These still show the icon 2 and the lock set by addSynced, not the 7 and the open lock in
    // the items.
    for (int id : {created, changed, unmatched}) {
        const auto f = gDBAccess->getFolderWithIdx(id);
        EXPECT_EQ(f->iconidx(), 2);
        EXPECT_TRUE(f->lock());
    }
    // Sync rows are not marked by the applier.
    EXPECT_EQ(count(QStringLiteral("SELECT belocalupdated FROM syncfolder_ever WHERE localfolderid = %1").arg(plain)), 0);
}

// ---- The engine's own store ---------------------------------------------------

// The engine is made over a store that is not the shared one: the base
// renames that store's folders, counts its pending rows and tests its live
// rows, and leaves the shared store as it is. Both stores hold folders "T"
// and "t" and one note; only the engine's has the account's sync rows.
class HandedStoreTest : public SyncRowsFixture {
protected:
    void SetUp() override
    {
        SyncRowsFixture::SetUp();
        ASSERT_TRUE(otherHome_.isValid());
        // The engine's store, made as the shared one in a home of its own,
        // then set apart; the shared store is made after it.
        DataHome::init(otherHome_.path());
        makeStore(2);
        // An ASSERT inside fill only leaves fill. This wrapper makes SetUp stop too, instead of
        // going on with a half-filled store.
        ASSERT_NO_FATAL_FAILURE(fill(QStringLiteral("handed"), true));
        // Takes the store out of gDBAccess and gives it to the test to own. The pointer is left
        // null, so the next makeStore sets up a separate shared store.
        handed_.reset(std::exchange(gDBAccess, nullptr));
        DataHome::init(home->path());
        makeStore(2);
        ASSERT_NO_FATAL_FAILURE(fill(QStringLiteral("shared"), false));
        engine.emplace(SyncStore(*handed_));
        engine->syncuserinfo = a1;
    }
    void TearDown() override
    {
        // The engine goes first because it works on a reference to the store in handed_. The data
        // home is switched back before the base closes the shared store.
        engine.reset();
        // Closed in its own home (the close leaves a stamp beside its file).
        DataHome::init(otherHome_.path());
        handed_.reset();
        DataHome::init(home->path());
        SyncRowsFixture::TearDown();
    }

    // Fills the shared store as it is now.
    void fill(const QString& noteTitle, bool withRows)
    {
        // The two titles clash when case is ignored, so each store has a rename waiting; only the
        // engine's may carry it out.
        for (const QString& title : {QStringLiteral("T"), QStringLiteral("t")}) {
            DBAccess::FolderRef f = gDBAccess->insertFolderForSync(title);
            ASSERT_TRUE(f);
            if (withRows)
                addFolderRow(2, 1, f->idx(), QStringLiteral("nb-%1").arg(title), SyncBits::Changed);
        }
        gDBAccess->reloadFolderList();
        Data_Note n;
        n.setTitle(noteTitle);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteDataForSync(n, noteTitle, {});
        ASSERT_TRUE(stored);
        // The second fill overwrites this with the shared store's note, while liveRow keeps the
        // first fill's row. The test uses both against the engine's store, so it counts on two
        // stores filled alike giving their note the same index.
        noteIdx = stored->idx();
        if (withRows)
            liveRow = addNoteRow(2, 1, noteIdx, 0, QStringLiteral("n1"), QString(), SyncBits::Changed);
    }

    static QStringList titlesIn(DBAccess& store)
    {
        // The lock is declared before the statement, so the statement is finished before the lock
        // is let go.
        std::lock_guard lock(store.lock());
        QStringList out;
        DBStatement st(store.handle(), QStringLiteral("SELECT title FROM notefolder ORDER BY orderidx"));
        while (st.next())
            out << st.columnText(0);
        return out;
    }

    // Declared before the engine, and so destroyed after it, even if TearDown did not get to run
    // in full.
    std::unique_ptr<DBAccess> handed_;
    std::optional<Sync> engine;
    int noteIdx = 0;
    int liveRow = 0;

private:
    // Being declared last, this directory is removed first among the members, so TearDown must
    // close handed_ while its home still exists.
    QTemporaryDir otherHome_;
};

TEST_F(HandedStoreTest, TheBaseWorksInTheEnginesStoreAndLeavesTheSharedOneAlone)
{
    EXPECT_TRUE(engine->localFolderRename());
    // "t" meets "T" and gets an underscore here, while the same pair in the shared store stays as
    // it was.
    EXPECT_EQ(titlesIn(*handed_), (QStringList{"T", "t_"}));
    EXPECT_EQ(titlesIn(*gDBAccess), (QStringList{"T", "t"}));

    Data_SyncNote row;
    row.setIdx(liveRow);
    row.setLocalnoteid(noteIdx);
    const std::optional<Data_Note> live = engine->isSameSyncNoteDb(row);
    ASSERT_TRUE(live);
    // The title tells the stores apart: a lookup in the shared one would give "shared".
    EXPECT_EQ(live->title(), QStringLiteral("handed"));

    const std::optional<Data_SyncFolder> folderRow = engine->checkExistClientFolder(QStringLiteral("nb-T"));
    ASSERT_TRUE(folderRow);
    const std::shared_ptr<Data_Folder> folder = engine->isSameSyncFolderDb(*folderRow);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->title(), QStringLiteral("T"));

    engine->checkLocalProgressValue();
    // No tag rows were added, so folders and notes make up the whole count.
    EXPECT_EQ(engine->getLocalItems(), handed_->getFolderSyncCount(a1) + handed_->getNoteSyncCount(a1));
    EXPECT_GT(engine->getLocalItems(), 0);

    // The shared store has no account rows, so this id can only come from the engine's store.
    EXPECT_TRUE(engine->makeFolderXML().contains(QLatin1String("nb-T")));
}

} // namespace
