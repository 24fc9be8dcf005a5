// A note's tags from the note service's tag ids, and names with LIKE
// wildcards in every tag operation.

#include "NotesFixture.h"

#include "store/SyncBits.h"
#include "store/TagText.h"

class TagLinkTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        addFolder(3, "Three");
        ever = addAccount("alice|us", SyncSite::NoteService);
        other = addAccount("bob|us", SyncSite::NoteService);
        note = insert(0, 3, "n", "00000|work|00000|home");
        work = gDBAccess->getTagIdFromName("work");
        home = gDBAccess->getTagIdFromName("home");
        // "play" came from the server and no note uses it yet.
        play = gDBAccess->addTagByServer("play");
        Data_SyncTag row;
        row.setLocaltagid(play);
        row.setName("play");
        row.setUseridx(ever);
        ASSERT_TRUE(gDBAccess->insertSyncTag(row, SyncSite::NoteService));
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE synctag_ever SET servtagid='G-' || name WHERE useridx=%1")
                                        .arg(ever)));
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE synctag_ever SET servtagid='O-' || name WHERE useridx=%1")
                                        .arg(other)));
        // A server tag with no local tag.
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("INSERT INTO synctag_ever (name, servtagid, localtagid, useridx) "
                                                   "VALUES ('orphan', 'G-orphan', -1, %1)").arg(ever)));
    }

    int ever = 0, other = 0, note = 0, work = 0, home = 0, play = 0;
};

TEST_F(TagLinkTest, TheNoteTakesTheLocalTagsOfTheServerIdsInOrder)
{
    ASSERT_EQ(tagCount("play"), 0);
    // Unknown ids, ids without a local tag and another account's ids are skipped.
    EXPECT_TRUE(gDBAccess->linkTagsFromServer({"G-play", "G-missing", "G-orphan", "O-work", "G-home"}, note, ever));
    EXPECT_EQ(gDBAccess->getTagIdsByNoteIdx(note), TagText::storedForm({play, home}));
    EXPECT_EQ(tagCount("work"), 0);   // dropped, the row stays
    EXPECT_EQ(tagCount("home"), 1);   // kept: counted once
    EXPECT_EQ(tagCount("play"), 1);
    EXPECT_EQ(folderTagCount("work", 3), -1);
    EXPECT_EQ(folderTagCount("home", 3), 1);
    EXPECT_EQ(folderTagCount("play", 3), 1);
    EXPECT_EQ(gDBAccess->getTagsFromNote(note), QStringList({"play", "home"}));
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
    // The dropped tag still exists, so its server rows stay as they were.
    EXPECT_EQ(scalar(QStringLiteral("SELECT belocalupdated FROM synctag_ever WHERE localtagid=%1 AND useridx=%2")
                         .arg(work).arg(ever)), "0");

    // The same ids again change no count.
    EXPECT_TRUE(gDBAccess->linkTagsFromServer({"G-play", "G-home"}, note, ever));
    EXPECT_EQ(tagCount("home"), 1);
    EXPECT_EQ(tagCount("play"), 1);
    EXPECT_EQ(folderTagCount("play", 3), 1);
}

TEST_F(TagLinkTest, NoIdsClearTheTags)
{
    EXPECT_TRUE(gDBAccess->linkTagsFromServer({}, note, ever));
    EXPECT_TRUE(gDBAccess->getTagIdsByNoteIdx(note).isNull());
    EXPECT_EQ(tagCount("work"), 0);
    EXPECT_EQ(tagCount("home"), 0);
    EXPECT_EQ(folderTagCount("work", 3), -1);
    EXPECT_EQ(folderTagCount("home", 3), -1);
    // Only unusable ids: the same.
    insert(0, 3, "m", "00000|work");
    EXPECT_TRUE(gDBAccess->linkTagsFromServer({"G-orphan"}, note, ever));
    EXPECT_TRUE(gDBAccess->getTagIdsByNoteIdx(note).isNull());
    EXPECT_EQ(tagCount("work"), 1);
}

TEST_F(TagLinkTest, NoIdsForAnUntaggedNoteAreNoChange)
{
    ASSERT_TRUE(gDBAccess->linkTagsFromServer({}, note, ever));   // clears its tags
    const int work0 = tagCount("work");
    EXPECT_TRUE(gDBAccess->linkTagsFromServer({}, note, ever));   // none to give, none to take
    EXPECT_TRUE(gDBAccess->getTagIdsByNoteIdx(note).isNull());
    EXPECT_EQ(tagCount("work"), work0);
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
    EXPECT_FALSE(gDBAccess->linkTagsFromServer({}, 987654, ever));   // a missing note is still refused
}

TEST_F(TagLinkTest, AMissingNoteChangesNothing)
{
    EXPECT_FALSE(gDBAccess->linkTagsFromServer({"G-play"}, 987654, ever));
    EXPECT_EQ(tagCount("play"), 0);
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
}

TEST_F(TagLinkTest, InsideTheEnginesTransactionItIsPartOfIt)
{
    ASSERT_TRUE(gDBAccess->beginTransaction());
    EXPECT_TRUE(gDBAccess->linkTagsFromServer({"G-play"}, note, ever));
    EXPECT_EQ(gDBAccess->transactionDepth(), 1);
    gDBAccess->rollbackTransaction();
    gDBAccess->resetTagDic();
    EXPECT_EQ(gDBAccess->getTagIdsByNoteIdx(note), TagText::storedForm({work, home}));
    EXPECT_EQ(tagCount("play"), 0);
    EXPECT_EQ(tagCount("work"), 1);
}

TEST_F(NotesTest, WildcardNamesNeverTouchOtherTags)
{
    addFolder(3, "Three");
    struct Case {
        const char* wild;
        const char* lookalike;   // what the name would match as a LIKE pattern
    };
    const Case cases[] = {{"%", "abc"}, {"a_b", "axb"}, {"A%", "Apple"}, {"_", "x"}, {"50%_off", "50 percent off"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wild);
        const QString wild = QString::fromUtf8(c.wild);
        const QString look = QString::fromUtf8(c.lookalike);
        const int kept = insert(0, 3, "kept", "00000|" + look);
        const int lookIdx = gDBAccess->getTagIdFromName(look);
        EXPECT_EQ(gDBAccess->getTagIdFromName(wild), -1);
        EXPECT_FALSE(gDBAccess->getTagIdx(wild).has_value());

        // A note with the wildcard name makes a tag of its own.
        const int withWild = insert(0, 3, "wild", "00000|" + wild);
        const int wildIdx = gDBAccess->getTagIdFromName(wild);
        EXPECT_NE(wildIdx, lookIdx);
        EXPECT_EQ(tagCount(look), 1);
        EXPECT_EQ(folderTagCount(look, 3), 1);
        EXPECT_EQ(tagCount(wild), 1);

        // Deleting that note takes only its own uses away.
        const Data_Note gone = *gDBAccess->getNoteWithIdx(withWild);
        EXPECT_TRUE(gDBAccess->deleteNoteByData(&gone));
        EXPECT_EQ(tagCount(wild), 0);
        EXPECT_EQ(folderTagCount(wild, 3), -1);
        EXPECT_EQ(tagCount(look), 1);
        EXPECT_EQ(folderTagCount(look, 3), 1);

        // Renaming and force-deleting it leave the other tag alone.
        insert(0, 3, "wild again", "00000|" + wild);
        ASSERT_TRUE(gDBAccess->renameTagFromLocal(wildIdx, wild + "!"));
        EXPECT_EQ(folderTagCount(look, 3), 1);
        EXPECT_EQ(folderTagCount(wild + "!", 3), 1);
        ASSERT_TRUE(gDBAccess->deleteTag(wild + "!", true));
        EXPECT_FALSE(gDBAccess->getTagFromIdx(wildIdx).has_value());
        EXPECT_EQ(tagCount(look), 1);
        EXPECT_EQ(folderTagCount(look, 3), 1);
        EXPECT_EQ(gDBAccess->getTagIdsByNoteIdx(kept), TagText::storedForm({lookIdx}));

        const Data_Note done = *gDBAccess->getNoteWithIdx(kept);
        EXPECT_TRUE(gDBAccess->deleteNoteByData(&done));
    }
}

TEST_F(NotesTest, ServerTagsStartUnusedAndCaseDoesNotMakeANewTag)
{
    const int idx = gDBAccess->addTagByServer("Remote");
    EXPECT_GT(idx, 0);
    EXPECT_EQ(tagCount("Remote"), 0);
    // Known already (any ASCII case): the same tag, one use more.
    EXPECT_EQ(gDBAccess->addTagByServer("REMOTE"), idx);
    EXPECT_EQ(tagCount("Remote"), 1);
    EXPECT_EQ(gDBAccess->addTag("remote", false), idx);
    EXPECT_EQ(tagCount("Remote"), 2);
    ASSERT_TRUE(gDBAccess->deleteTag("remote", false));
    ASSERT_TRUE(gDBAccess->deleteTag("remote", false));
    ASSERT_TRUE(gDBAccess->deleteTag("remote", false));
    EXPECT_EQ(tagCount("Remote"), 0);   // never below 0, the row stays
}
