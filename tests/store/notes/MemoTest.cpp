// The dashboard text pad (memo row 0).

#include "NotesFixture.h"

// The text mixes a character outside the basic plane, a quote and the LIKE signs % and _, so wrong
// escaping or encoding on the way would show. Row 0 exists from the start and the update writes
// into it, which is why the count is 1.
TEST_F(NotesTest, MemoRoundTrip)
{
    Data_Note fonts;
    fonts.setFontidx(3);
    fonts.setFontsize(22);
    const QString text = QString::fromUtf8("line one\n\xE2\x98\x91 done \xF0\x9F\x98\x80 'quoted' %_");
    ASSERT_TRUE(gDBAccess->updateMemoWithIdx(0, fonts, text));
    EXPECT_EQ(gDBAccess->getMemoTextByIdx(0), text);
    const Data_Note memo = gDBAccess->getMemoWithIdx(0);
    EXPECT_EQ(memo.idx(), 0);
    EXPECT_EQ(memo.fontidx(), 3);
    EXPECT_EQ(memo.fontsize(), 22);
    EXPECT_EQ(scalarInt("SELECT count(*) FROM memo"), 1);
}

TEST_F(NotesTest, AMissingMemoRowGivesTheInitialValues)
{
    const Data_Note memo = gDBAccess->getMemoWithIdx(7);
    EXPECT_EQ(memo.idx(), -1);
    EXPECT_EQ(memo.fontsize(), Data_Note().fontsize());
    EXPECT_TRUE(gDBAccess->getMemoTextByIdx(7).isNull());
    // Updating a missing row inserts nothing.
    EXPECT_TRUE(gDBAccess->updateMemoWithIdx(7, memo, "x"));
    EXPECT_EQ(scalarInt("SELECT count(*) FROM memo"), 1);
    // A NULL text and a missing row both read as a null string.
    ASSERT_TRUE(gDBAccess->exec("UPDATE memo SET text=NULL WHERE idx=0"));
    EXPECT_TRUE(gDBAccess->getMemoTextByIdx(0).isNull());
}
