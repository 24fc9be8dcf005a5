// Lookups of folder and note rows on both services, over the accounts 1 and 6
// and the unowned rows of useridx 0, with keys that break pasted SQL.

#include "SyncRowsFixture.h"

#include "store/SyncBits.h"

#include <functional>

namespace {

// Keeps the order of the rows, so comparing with an expected list checks the order as well as the
// content.
QList<int> idxs(const QList<Data_SyncFolder>& rows)
{
    QList<int> out;
    for (const auto& r : rows)
        out << r.idx();
    return out;
}

QList<int> idxs(const QList<Data_SyncNote>& rows)
{
    QList<int> out;
    for (const auto& r : rows)
        out << r.idx();
    return out;
}

// Turns a missing row into -1, so a lookup that finds nothing fails the comparison with the
// expected idx instead of reading an empty optional. Serves folder and note rows alike.
template <class Row>
int idxOf(const std::optional<Row>& row)
{
    return row ? row->idx() : -1;
}

} // namespace

// The parameter is the service code, 1 or 2; each test runs once per service on a store made for
// it.
class SyncLookups : public SyncRowsFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SyncRowsFixture::SetUp();
        makeStore(GetParam());
    }

    // Any number other than 1 and 6 gives a0, the user with useridx 0.
    const Data_SyncUser& user(int useridx) const { return useridx == 1 ? a1 : useridx == 6 ? a6 : a0; }
};

INSTANTIATE_TEST_SUITE_P(BothServices, SyncLookups, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Drive" : "NoteService"; });

// Two rounds of inserts interleave the accounts, so a list that ignored the account would show
// foreign rows between the right ones. Both rounds use the same ids: account 1 gets local folder
// 11 twice, account 6 gets 16 and useridx 0 gets 10.
TEST_P(SyncLookups, WholeListsKeepToTheAccountAndUseridxZeroSeesEveryAccount)
{
    QHash<int, QList<int>> folders, notes;
    for (int u : {1, 6, 0, 1, 6, 0}) {
        folders[u] << addFolderRow(site, u, 10 + u, QStringLiteral("f%1").arg(u));
        notes[u] << addNoteRow(site, u, 100 + u, 10 + u, QStringLiteral("n%1").arg(u), QStringLiteral("f%1").arg(u));
    }
    for (int u : {1, 6}) {
        SCOPED_TRACE(u);
        const auto fl = gDBAccess->getFolderListSyncDB(user(u));
        EXPECT_EQ(idxs(fl), folders[u]);
        for (const auto& r : fl)
            EXPECT_EQ(r.useridx(), u);
        EXPECT_EQ(idxs(gDBAccess->getNoteListSyncDB(user(u))), notes[u]);
    }
    // Useridx 0: the rows of every account, in table order, each object
    // carrying its own row's account.
    const auto all = gDBAccess->getFolderListSyncDB(a0);
    // An assertion that stops the test, because the indexing below needs the rows to be there.
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(all[0].useridx(), 1);
    EXPECT_EQ(all[1].useridx(), 6);
    EXPECT_EQ(all[2].useridx(), 0);
    EXPECT_EQ(gDBAccess->getNoteListSyncDB(a0).size(), 6);
    // Folder 11 holds only the two notes of account 1, and useridx 0 still sees them.
    EXPECT_EQ(gDBAccess->getNoteListSyncDBByFolderIdx(11, a0).size(), 2);
    // ... while a keyed lookup of useridx 0 finds only the unowned rows.
    EXPECT_FALSE(gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(11, a0).has_value());
    // Both rounds stored local folder 10 for useridx 0; the lookup gives the first of the two
    // rows.
    EXPECT_EQ(idxOf(gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(10, a0)), folders[0][0]);
}

// The four times, 5 to 8, all differ and are not passed in here, so they are what the row helpers
// store. A reader that swapped the server and local times, or took a folder's for a note's, would
// fail.
TEST_P(SyncLookups, EveryFieldIsRead)
{
    const int f = addFolderRow(site, 6, 12, "server folder", SyncBits::CompareFolder, 0);
    const auto folder = gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(12, a6);
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->idx(), f);
    EXPECT_EQ(folder->servfolderid(), "server folder");
    EXPECT_EQ(folder->localfolderid(), 12);
    EXPECT_EQ(folder->servupdate(), 5.0);
    EXPECT_EQ(folder->localupdate(), 6.0);
    EXPECT_EQ(folder->beLUpdated(), SyncBits::CompareFolder);
    EXPECT_FALSE(folder->dosync());
    EXPECT_EQ(folder->useridx(), 6);

    const int n = addNoteRow(site, 6, 40, 12, "server note", "server folder", SyncBits::Created);
    const auto note = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(40, a6);
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->idx(), n);
    EXPECT_EQ(note->servnoteid(), "server note");
    EXPECT_EQ(note->localnoteid(), 40);
    EXPECT_EQ(note->servupdate(), 7.0);
    EXPECT_EQ(note->localupdate(), 8.0);
    EXPECT_EQ(note->servparentfid(), "server folder");
    EXPECT_EQ(note->localparentfid(), 12);
    EXPECT_EQ(note->beLUpdated(), SyncBits::Created);
    EXPECT_EQ(note->useridx(), 6);
}

// Each awkward key is stored for accounts 1 and 6 under different local ids,
// beside near misses that LIKE or pasted text would also match.
TEST_P(SyncLookups, ServerIdLookupsMatchTheKeyExactlyWithinTheAccount)
{
    // LIKE treats % and _ as wildcards and ignores ASCII case: the pattern a_b would match axb,
    // and 100% would match 1000. The local ids from 900 up keep these rows apart from those added
    // in the loop.
    addFolderRow(site, 1, 900, "1000");
    addFolderRow(site, 1, 901, "axb");
    addFolderRow(site, 1, 902, "IT'S");
    addNoteRow(site, 1, 900, 900, "1000", "1000");
    addNoteRow(site, 1, 901, 901, "axb", "axb");
    int local = 1;
    for (const QString& key : awkwardKeys()) {
        SCOPED_TRACE(key.toStdString());
        QHash<int, int> folderRow, noteRow;
        for (int u : {1, 6, 0}) {
            // Folder ids are local + u and note ids local * 10 + u. For the first key that gives
            // folders 2, 7 and 1 and notes 11, 16 and 10 for accounts 1, 6 and 0, so a row from
            // the wrong account shows in its local id too.
            folderRow[u] = addFolderRow(site, u, local + u, key);
            noteRow[u] = addNoteRow(site, u, local * 10 + u, local + u, key, key);
        }
        // Looked up only after all three accounts have their rows, so each lookup has two foreign
        // rows with the same key to pass over.
        for (int u : {1, 6, 0}) {
            SCOPED_TRACE(u);
            const auto f = gDBAccess->getFolderFromSyncDBByServerFolderIdx(key, user(u));
            ASSERT_TRUE(f.has_value());
            EXPECT_EQ(f->idx(), folderRow[u]);
            EXPECT_EQ(f->servfolderid(), key);
            EXPECT_EQ(f->localfolderid(), local + u);
            EXPECT_EQ(idxs(gDBAccess->getFolderListByServerFolderIdx(key, user(u))), QList<int>{folderRow[u]});
            EXPECT_EQ(idxOf(gDBAccess->getFolderFromSyncDBByLocalFolderIdx(local + u, key, user(u))), folderRow[u]);
            // The right local id with a wrong server id must find nothing: both have to match.
            EXPECT_FALSE(gDBAccess->getFolderFromSyncDBByLocalFolderIdx(local + u, key + "x", user(u)).has_value());

            const auto n = gDBAccess->getNoteFromSyncDBByServerNoteIdx(key, user(u));
            ASSERT_TRUE(n.has_value());
            EXPECT_EQ(n->idx(), noteRow[u]);
            EXPECT_EQ(n->servnoteid(), key);
            EXPECT_EQ(idxs(gDBAccess->getNoteListSyncDBByServerFolderIdx(key, user(u))), QList<int>{noteRow[u]});
        }
        ++local;
    }
    // Neither key is a whole stored id here: "it" only begins IT'S when case is ignored, and "100"
    // only begins 1000.
    EXPECT_FALSE(gDBAccess->getFolderFromSyncDBByServerFolderIdx("it", a1).has_value());
    EXPECT_FALSE(gDBAccess->getNoteFromSyncDBByServerNoteIdx("100", a1).has_value());
}

// In SQL a comparison with '' never matches NULL, so a plain equality test would miss half of
// these rows. A null and an empty QString as the key must behave the same.
TEST_P(SyncLookups, AnEmptyServerIdFindsRowsStoredWithNullOrEmpty)
{
    const int nullFolder = addFolderRow(site, 1, 5, QString());
    const int emptyFolder = addFolderRow(site, 1, 6, QStringLiteral(""));
    // An uploaded row, which the lookups for an empty id must leave out.
    addFolderRow(site, 1, 7, "uploaded");
    const int nullNote = addNoteRow(site, 1, 50, 5, QString(), QString());
    const int emptyNote = addNoteRow(site, 1, 51, 5, QStringLiteral(""), QStringLiteral(""));
    addNoteRow(site, 1, 52, 7, "uploaded", "uploaded");

    EXPECT_EQ(idxs(gDBAccess->getFolderListByServerFolderIdx("", a1)), (QList<int>{nullFolder, emptyFolder}));
    // Two rows qualify; the single lookup gives the one inserted first.
    EXPECT_EQ(idxOf(gDBAccess->getFolderFromSyncDBByServerFolderIdx(QString(), a1)), nullFolder);
    EXPECT_EQ(idxOf(gDBAccess->getFolderFromSyncDBByLocalFolderIdx(5, "", a1)), nullFolder);
    EXPECT_EQ(idxOf(gDBAccess->getNoteFromSyncDBByServerNoteIdx("", a1)), nullNote);
    EXPECT_EQ(idxs(gDBAccess->getNoteListSyncDBByServerFolderIdx("", a1)), (QList<int>{nullNote, emptyNote}));
    // A NULL server id reads as the empty text.
    EXPECT_TRUE(gDBAccess->getNoteFromSyncDBByLocalNoteIdx(50, a1)->servparentfid().isEmpty());
}

TEST_P(SyncLookups, LocalFolderLookups)
{
    // Three rows share local folder 20 in one account, and the insert order matters: each lookup
    // below stops at a different one, depending on the bits it accepts.
    const int deleted = addFolderRow(site, 1, 20, "gone", SyncBits::Deleted);
    const int live = addFolderRow(site, 1, 20, "live", SyncBits::Changed);
    const int live2 = addFolderRow(site, 1, 20, "live2", 0);
    addFolderRow(site, 6, 20, "other account", 0);
    const int rootRow = addFolderRow(site, 1, 0, "root id");

    // This lookup ignores the bits, so it gives the first row even though that is marked deleted.
    EXPECT_EQ(idxOf(gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(20, a1)), deleted);
    EXPECT_EQ(idxOf(gDBAccess->getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(20, a1)), live);
    // Stricter than the lookup above: it also passes over the row with the Changed bit and gives
    // the one with no bits set.
    EXPECT_EQ(idxOf(gDBAccess->getNotDeletedFolderFromSyncDBByLocalFolderIdx(20, a1)), live2);
    EXPECT_EQ(idxOf(gDBAccess->getFolderFromSyncDBByLocalFolderIdx(20, "live2", a1)), live2);
    // The notes without a folder: the server id is not compared.
    EXPECT_EQ(idxOf(gDBAccess->getFolderFromSyncDBByLocalFolderIdx(0, "anything", a1)), rootRow);
    // The server id comes from the stored row, not from the key that was asked for.
    EXPECT_EQ(gDBAccess->getFolderFromSyncDBByLocalFolderIdx(0, "anything", a1)->servfolderid(), "root id");

    // A folder whose only rows carry the Deleted bit.
    addFolderRow(site, 1, 21, "gone", SyncBits::Deleted);
    EXPECT_FALSE(gDBAccess->getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(21, a1).has_value());
    EXPECT_FALSE(gDBAccess->getNotDeletedFolderFromSyncDBByLocalFolderIdx(21, a1).has_value());
    EXPECT_TRUE(gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(21, a1).has_value());
    // Folder 22 has no row at all, unlike 21, whose deleted row this lookup still finds.
    EXPECT_FALSE(gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(22, a1).has_value());
}

TEST_P(SyncLookups, LocalNoteLookups)
{
    // The deleted row goes in first, so the plain lookup gives it and only the variant without
    // deleted rows reaches the live one.
    const int deleted = addNoteRow(site, 6, 70, 3, "gone", "f", SyncBits::Deleted);
    const int live = addNoteRow(site, 6, 70, 3, "live", "f", 0);
    addNoteRow(site, 1, 70, 3, "other", "f", 0);
    EXPECT_EQ(idxOf(gDBAccess->getNoteFromSyncDBByLocalNoteIdx(70, a6)), deleted);
    EXPECT_EQ(idxOf(gDBAccess->getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(70, a6)), live);
    // Accounts 1 and 6 both have note 70, but a keyed lookup with useridx 0 does not search across
    // accounts as the lists do.
    EXPECT_FALSE(gDBAccess->getNoteFromSyncDBByLocalNoteIdx(70, a0).has_value());
    EXPECT_FALSE(gDBAccess->getNoteFromSyncDBByLocalNoteIdx(71, a6).has_value());
}

// The two list methods differ for folder 0: the first gives the notes without a folder, while the
// second takes 0 and -1 as no filter and gives the whole account.
TEST_P(SyncLookups, NoteListsByLocalFolder)
{
    QHash<int, QList<int>> inFolder3, withoutFolder, all;
    for (int u : {1, 6, 0}) {
        const int a = addNoteRow(site, u, 1, 3, "a", "f3");
        const int b = addNoteRow(site, u, 2, 0, "b", "");
        const int c = addNoteRow(site, u, 3, 3, "c", "f3");
        inFolder3[u] = {a, c};
        withoutFolder[u] = {b};
        all[u] = {a, b, c};
    }
    for (int u : {1, 6}) {
        SCOPED_TRACE(u);
        EXPECT_EQ(idxs(gDBAccess->getNoteListSyncDBByFolderIdx(3, user(u))), inFolder3[u]);
        EXPECT_EQ(idxs(gDBAccess->getNoteListSyncDBByFolderIdx(0, user(u))), withoutFolder[u]);
        EXPECT_EQ(idxs(gDBAccess->getNoteListSyncDBByFolderIdx2(3, user(u))), inFolder3[u]);
        EXPECT_EQ(idxs(gDBAccess->getNoteListSyncDBByFolderIdx2(0, user(u))), all[u]);
        EXPECT_EQ(idxs(gDBAccess->getNoteListSyncDBByFolderIdx2(-1, user(u))), all[u]);
    }
    // Useridx 0 spans all three owners: two notes each in folder 3 make 6, and three notes each
    // without a filter make 9.
    EXPECT_EQ(gDBAccess->getNoteListSyncDBByFolderIdx(3, a0).size(), 6);
    EXPECT_EQ(gDBAccess->getNoteListSyncDBByFolderIdx2(0, a0).size(), 9);
    EXPECT_TRUE(gDBAccess->getNoteListSyncDBByFolderIdx(99, a1).isEmpty());
}

TEST_P(SyncLookups, OtherServiceCodesFindNothing)
{
    // Real rows for the same account, so the empty results below come from the service code and
    // not from an empty store.
    addFolderRow(site, 1, 1, "f");
    addNoteRow(site, 1, 1, 1, "n", "f");
    for (int bad : {0, 3}) {
        const Data_SyncUser u = account(1, bad);
        EXPECT_TRUE(gDBAccess->getFolderListSyncDB(u).isEmpty());
        EXPECT_TRUE(gDBAccess->getNoteListSyncDB(u).isEmpty());
        EXPECT_FALSE(gDBAccess->getFolderFromSyncDBByServerFolderIdx("f", u).has_value());
        EXPECT_FALSE(gDBAccess->getNoteFromSyncDBByLocalNoteIdx(1, u).has_value());
        EXPECT_EQ(gDBAccess->getFolderSyncCount(u), 0);
        EXPECT_EQ(gDBAccess->getNoteSyncCount(u), 0);
        // The reset reports failure for an unknown code, where the lookups just come back empty
        // and the counts 0.
        EXPECT_FALSE(gDBAccess->resetAllSyncNoteData(u));
    }
    // The other service's tables are not this one's.
    const Data_SyncUser otherService = account(1, site == 1 ? 2 : 1);
    EXPECT_TRUE(gDBAccess->getFolderListSyncDB(otherService).isEmpty());
}
