// The tags string through the store: written by the editor's rules, read back
// in the same form; odd names ("%", "|") never break it or another tag's match.

#include "StoreTestSupport.h"

#include "editor/tags/TagRules.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"

namespace {

class TagStoreTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    }
    int saveNew(const QStringList& tokens)
    {
        Data_Note n;
        n.setNoteType(0);
        n.setTitle(QStringLiteral("tagged"));
        n.setTags(TagRules::write(tokens, [](const QString& name) { return gDBAccess->getIdFromTag(name); }));
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, "x", "x");
        EXPECT_TRUE(stored);
        return stored ? stored->idx() : -1;
    }
};

} // namespace

TEST_F(TagStoreTest, RoundTripKeepsNamesAndCompareUnchanged)
{
    const QStringList tokens{"work", "여행", "50%", "%05d", "Mixed Case"};
    const int idx = saveNew(tokens);
    const QString back = gDBAccess->getTagStrByNoteIdx(idx);
    EXPECT_EQ(TagRules::namesOf(back), tokens) << back.toStdString();
    EXPECT_FALSE(TagRules::isUpdateTag(tokens, back));
    EXPECT_FALSE(TagRules::isUpdateTag({"WORK", "%05D", "여행", "mixed case", "50%"}, back));

    // Written again with the ids the store knows now, the string is the same.
    const QString again = TagRules::write(tokens, [](const QString& n) { return gDBAccess->getIdFromTag(n); });
    EXPECT_EQ(again, back);
}

TEST_F(TagStoreTest, PercentAndBarNamesMatchOnlyThemselves)
{
    saveNew({"50%", "a_b"});
    saveNew({"50"});
    EXPECT_EQ(gDBAccess->getTagIdFromName("%"), -1);
    EXPECT_EQ(gDBAccess->getTagIdFromName("5%"), -1);
    EXPECT_EQ(gDBAccess->getTagIdFromName("a%b"), -1);
    EXPECT_EQ(gDBAccess->getTagIdFromName("a_c"), -1);
    EXPECT_NE(gDBAccess->getTagIdFromName("50%"), gDBAccess->getTagIdFromName("50"));

    // A "|" typed into a name never reaches the string: the name loses it.
    const TagRules::AddResult r = TagRules::addTag({}, "tr|ip");
    const int idx = saveNew(r.tokens);
    EXPECT_EQ(TagRules::namesOf(gDBAccess->getTagStrByNoteIdx(idx)), QStringList{"trip"});
    // Even a token that holds one (given by hand) is written without it.
    const int idx2 = saveNew({"x|y", "z"});
    EXPECT_EQ(TagRules::namesOf(gDBAccess->getTagStrByNoteIdx(idx2)), (QStringList{"xy", "z"}));
}

TEST_F(TagStoreTest, ChangedTagsAreSavedAndCompared)
{
    const int idx = saveNew({"work", "trip"});
    std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(idx);
    ASSERT_TRUE(note);
    const QString before = gDBAccess->getTagStrByNoteIdx(idx);
    const QStringList now{"trip", "home"};
    ASSERT_TRUE(TagRules::isUpdateTag(now, before));
    note->setTags(TagRules::write(now, [](const QString& n) { return gDBAccess->getIdFromTag(n); }));
    ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*note, false));
    EXPECT_FALSE(TagRules::isUpdateTag(now, gDBAccess->getTagStrByNoteIdx(idx)));
}
