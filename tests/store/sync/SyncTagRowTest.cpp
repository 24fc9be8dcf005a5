// Tag rows of the note service: writes, lookups by server id, name and local
// tag, the will-sync list, the dictionary and the server-side tag changes.

#include "SyncRowsFixture.h"

#include "store/SyncBits.h"

// SetUp() runs before each test, so the tests below use gDBAccess and the row helpers without
// making a store of their own.
class SyncTagRows : public SyncRowsFixture {
protected:
    void SetUp() override
    {
        SyncRowsFixture::SetUp();
        makeStore(2);
    }
};

TEST_F(SyncTagRows, InsertUpdateDelete)
{
    Data_SyncTag tag;
    tag.setUseridx(6);
    // The single quote would end an SQL literal put together without escaping, so reading the name
    // back whole shows that it went in as data.
    tag.setName("it's \"quoted\" 100% a_b");
    tag.setLocaltagid(12);
    ASSERT_TRUE(tag.insertToDB(2));
    ASSERT_GT(tag.idx(), 0);
    // A NULL operand makes a whole || chain NULL in SQLite, so this match also shows that
    // servtagid was stored as an empty string: it is the nothing between the two bars after the
    // name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT name || '|' || servtagid || '|' || localtagid || '|' || useridx "
                                    "FROM synctag_ever WHERE idx=%1").arg(tag.idx())),
              "it's \"quoted\" 100% a_b||12|6");
    tag.setServtagid("guid");
    tag.addBeLUpdated(SyncBits::Changed);
    ASSERT_TRUE(tag.updateToDB(2));
    EXPECT_EQ(gDBAccess->getTagFromSyncDB(12, 6)->servtagid(), "guid");
    ASSERT_TRUE(tag.deleteDB(2));
    EXPECT_FALSE(gDBAccess->getTagFromSyncDB(12, 6).has_value());

    // A failing insert falls back to the update, which finds no row for idx -1.
    sql("CREATE TRIGGER notags BEFORE INSERT ON synctag_ever BEGIN SELECT RAISE(ABORT, 'no'); END");
    Data_SyncTag fresh;
    EXPECT_FALSE(gDBAccess->insertSyncTag(fresh, 2));
}

TEST_F(SyncTagRows, LookupsByServerIdNameAndLocalTag)
{
    int local = 1;
    for (const QString& key : awkwardKeys()) {
        SCOPED_TRACE(key.toStdString());
        QHash<int, int> row;
        // The three rows share name, server id and local tag and all exist before the first
        // lookup, so only useridx tells them apart. A lookup that ignored the account would give
        // the same idx for all three.
        for (int u : {1, 6, 0})
            row[u] = addTagRow(u, local, key + " name", key, 0);
        for (int u : {1, 6, 0}) {
            const auto byGuid = gDBAccess->getTagFromSyncDBByServerTagGuid(key, u);
            ASSERT_TRUE(byGuid.has_value());
            EXPECT_EQ(byGuid->idx(), row[u]);
            EXPECT_EQ(byGuid->useridx(), u);
            const auto byName = gDBAccess->getTagFromSyncDBByServerTagName(key + " name", u);
            ASSERT_TRUE(byName.has_value());
            EXPECT_EQ(byName->idx(), row[u]);
            EXPECT_EQ(gDBAccess->getTagFromSyncDB(local, u)->idx(), row[u]);
        }
        ++local;
    }
    // Decoys for a lookup that treats its key as a LIKE pattern: 100% would match 1000 too, and
    // a_b would match axb. Their local tags 99 and 98 would show up in the checks below.
    addTagRow(1, 99, "1000 name", "1000");
    addTagRow(1, 98, "axb name", "axb");
    // local counts from 1, so 3 and 4 stand for the third and fourth entries of awkwardKeys();
    // reordering that list breaks these two checks.
    EXPECT_EQ(gDBAccess->getTagFromSyncDBByServerTagGuid("100%", 1)->localtagid(), 3);
    EXPECT_EQ(gDBAccess->getTagFromSyncDBByServerTagName("A_B NAME", 1)->localtagid(), 4);
    // Keys are matched whole: 100 is only the start of the stored 100% and 1000, and a% is no
    // wildcard for "axb name".
    EXPECT_FALSE(gDBAccess->getTagFromSyncDBByServerTagGuid("100", 1).has_value());
    EXPECT_FALSE(gDBAccess->getTagFromSyncDBByServerTagName("a%", 1).has_value());
}

TEST_F(SyncTagRows, NameLookupIgnoresAsciiCaseAndReturnsTheNameAsPassed)
{
    const int row = addTagRow(1, 3, "Groceries", "g1");
    const auto found = gDBAccess->getTagFromSyncDBByServerTagName("gROCERIES", 1);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->idx(), row);
    // The stored spelling is Groceries, so the name in the result can't tell how the row spells
    // it; idx is what identifies the row.
    EXPECT_EQ(found->name(), "gROCERIES");
    EXPECT_FALSE(gDBAccess->getTagFromSyncDBByServerTagName("Groceries", 6).has_value());
}

TEST_F(SyncTagRows, WillSyncListAndDictionary)
{
    const int created = addTagRow(1, 1, "a", "t1", SyncBits::Created);
    const int inStep = addTagRow(1, 2, "b", "t2", 0);
    const int neverUploaded = addTagRow(1, 3, "c", "", 0);
    const int nullId = addTagRow(1, 4, "d", QString(), 0);
    const int deleted = addTagRow(1, 5, "e", "t5", SyncBits::Deleted);
    addTagRow(6, 1, "a", "t1", SyncBits::Created);

    QList<int> will;
    for (const auto& t : gDBAccess->getTagListFromWillSyncDB(1))
        will << t.idx();
    // A row is listed for its Created or Deleted bit, or for an empty or null server id even with
    // no bit set. Only inStep, with an id and no bit, stays out, as does the row of account 6.
    EXPECT_EQ(will, (QList<int>{created, neverUploaded, nullId, deleted}));
    EXPECT_EQ(gDBAccess->getTagListFromSyncDB(1).size(), 5);

    const auto dic = gDBAccess->getTagListDicFromSyncDB(1);
    // The keys are t1, t2 and t5: the deleted tag is kept, the two without a server id are not. A
    // null QString equals an empty one, so the contains("") check below covers both.
    EXPECT_EQ(dic.size(), 3);
    EXPECT_EQ(dic.value("t2").idx(), inStep);
    EXPECT_FALSE(dic.contains(""));
    EXPECT_TRUE(gDBAccess->getTagListDicFromSyncDB(42).isEmpty());
    EXPECT_TRUE(gDBAccess->getTagListFromSyncDB(42).isEmpty());
}

TEST_F(SyncTagRows, TagInfoTextFromServerIds)
{
    addTagRow(1, 7, "Work", "w");
    addTagRow(1, 12, "it's", "q'");
    addTagRow(1, -1, "orphan", "o");
    addTagRow(6, 3, "Other", "x");
    // Traced: q' gives local tag 12, padded to five digits, and w gives 7. Skipped are the unknown
    // id, o because its local tag is -1, and x because it belongs to account 6. 12 comes before 7,
    // so the pairs are not sorted by local tag.
    EXPECT_EQ(gDBAccess->tagInfoTextForServerTags({"q'", "missing", "o", "w", "x"}, 1), "00012|it's|00007|Work");
    EXPECT_EQ(gDBAccess->tagInfoTextForServerTags({}, 1), "");
}

TEST_F(SyncTagRows, RenameFromServerRenamesTheLocalTagAndOnlyItsFolderUses)
{
    // As a LIKE pattern 50% would match "50% off" as well, so that tag must come through the
    // rename unchanged.
    sql("INSERT INTO taglist (idx, tag, notecount) VALUES (1, '50%', 2), (2, '50% off', 1)");
    sql("INSERT INTO foldertaglist (folderidx, tag, notecount) VALUES (1, '50%', 1), (2, '50%', 1), (1, '50% off', 1)");
    const int row = addTagRow(6, 1, "50%", "guid 1", 0);
    ASSERT_TRUE(gDBAccess->renameTagFromServer("guid 1", "half", "50%", 6));
    // The inner ORDER BY gives group_concat its rows in idx order, which makes the joined text
    // comparable.
    EXPECT_EQ(scalar("SELECT group_concat(tag, ',') FROM (SELECT tag FROM taglist ORDER BY idx)"), "half,50% off");
    EXPECT_EQ(scalar("SELECT group_concat(tag, ',') FROM (SELECT tag FROM foldertaglist ORDER BY idx)"),
              "half,half,50% off");
    // The sync row itself stays as it was.
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM synctag_ever WHERE idx=%1").arg(row)), "50%");
    // Another account's guid, or none: nothing changes.
    EXPECT_FALSE(gDBAccess->renameTagFromServer("guid 1", "again", "half", 1));
    EXPECT_EQ(count("SELECT count(*) FROM taglist WHERE tag='again'"), 0);
}
