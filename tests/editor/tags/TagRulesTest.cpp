// The tag field's rules as tables: adding, writing and comparing tags.

#include "editor/tags/TagRules.h"
#include "store/TagText.h"

#include "TagPairs.h"

#include <gtest/gtest.h>

using namespace TagRules;

namespace {
// Joins a token list for failure messages only. The slash keeps the tokens apart even where one
// holds a bar or a space.
QString str(const QStringList& l) { return l.join(QStringLiteral(" / ")); }
}

// Each row gives the tokens already in the field, the typed text, the whole list wanted afterwards
// and whether the field is to be emptied. The typed text stays only where it yields no usable
// piece, as with a lone comma pair; a duplicate adds nothing either, yet counts as handled and is
// cleared.
TEST(TagRules, AddRules)
{
    // The last row shows the cleaning of each piece: "y|,|z" parts at the comma into "y|" and
    // "|z", both lose their bar, and y and z follow the x that was there. Existing tokens keep
    // their place and spelling, so "WORK" is not replaced by a typed "work".
    const struct { QStringList tokens; QString typed; QStringList want; bool clear; } cases[] = {
        {{}, "work, trip ,work", {"work", "trip"}, true},
        {{"work"}, "Work", {"work"}, true},                      // case-insensitive duplicate
        {{"WORK"}, "work", {"WORK"}, true},
        {{}, "`", {}, false},                                    // a lone backquote
        {{}, "``", {"``"}, true},
        {{}, "", {}, false},
        {{}, "a|b", {"ab"}, true},                               // "|" removed
        {{}, "|", {}, false},
        {{}, "  \tspaced\t ", {"spaced"}, true},
        {{}, "여행", {"여행"}, true},                            // Korean
        {{"여행"}, "여행, 가족", {"여행", "가족"}, true},
        {{}, ",,", {}, false},
        {{}, "Ärger,ärger", {"Ärger", "ärger"}, true},           // case beyond ASCII: two tags, as in the store
        {{}, "50%,%05d", {"50%", "%05d"}, true},
        {{"x"}, "y|,|z", {"x", "y", "z"}, true},
    };
    for (const auto& c : cases) {
        const AddResult r = addTag(c.tokens, c.typed);
        EXPECT_EQ(r.tokens, c.want) << c.typed.toStdString() << " -> " << str(r.tokens).toStdString();
        EXPECT_EQ(r.clearTyped, c.clear) << c.typed.toStdString();
    }
}

// Covers the upper bound on tokens: what still fits is taken in typed order, and the rest comes
// back in the refused list rather than vanishing silently.
TEST(TagRules, NoMoreTokensThanANoteTakes)
{
    // The bound comes from the store's own constant, so the rows follow it when it changes. The
    // hint text checked at the end spells out 100 and would have to be changed along with it.
    const int most = TagText::kMaxTagsPerNote;
    QStringList full;
    for (int i = 0; i < most; ++i)
        full << QStringLiteral("t%1").arg(i);
    // Room for exactly one more. Of "x, y,z" the x fills the list, then y and z are refused in
    // that order.
    const QStringList oneShort = full.mid(0, most - 1);
    // "T0" on the full list matches t0 without regard to case, so it is neither added nor refused:
    // a duplicate needs no room. Blank pieces are not refused either.
    const struct { const char* label; QStringList tokens; QString typed; QStringList want; QStringList refused; } cases[] = {
        {"the last one taken", oneShort, "new", oneShort + QStringList{"new"}, {}},
        {"one past the bound", full, "new", full, {"new"}},
        {"a token already there", full, "T0", full, {}},
        {"pieces past the bound", oneShort, "x, y,z", oneShort + QStringList{"x"}, {"y", "z"}},
        {"nothing to add", full, " , ", full, {}},
    };
    for (const auto& c : cases) {
        const AddResult r = addTag(c.tokens, c.typed);
        EXPECT_EQ(r.tokens, c.want) << c.label;
        EXPECT_EQ(r.refused, c.refused) << c.label;
    }
    // Two names were refused but the hint names just the first. An empty refused list gives an
    // empty hint, so there is nothing to show.
    EXPECT_EQ(refusalHint({"y", "z"}), QStringLiteral("A note can have at most 100 tags: \u201cy\u201d was not added."));
    EXPECT_TRUE(refusalHint({}).isEmpty());
}

// The ids come through a function handed to the writer, so the form of the string can be checked
// without a store.
TEST(TagRules, WriteGivesPairsWithIds)
{
    // An id of 12 is padded to five digits as 00012. A name without an id gets 0 and is still
    // written, as 00000 followed by the name.
    auto ids = [](const QString& n) { return n == QStringLiteral("work") ? 12 : 0; };
    const struct { QStringList tokens; QString want; } cases[] = {
        {{}, ""},
        {{"work"}, "00012|work"},
        {{"work", "trip"}, "00012|work|00000|trip"},
        {{"50%", "%05d|x"}, "00000|50%|00000|%05dx"},            // written as they stand, "|" never inside
        {{"여행"}, "00000|여행"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(write(c.tokens, ids), c.want) << str(c.tokens).toStdString();
}

// The result is true when the tags differ. Ids play no part, and the case with "work, home"
// against "work, trip" shows that equal counts are not enough: the names themselves have to match.
TEST(TagRules, CompareIgnoresOrderAndCase)
{
    const struct { QStringList tokens; QString tags; bool changed; } cases[] = {
        {{"work", "trip"}, "00012|Trip|00003|WORK", false},
        {{"work"}, "", true},
        {{}, "", false},
        {{}, "00012|work", true},
        {{"work", "trip"}, "00012|work", true},
        {{"work", "home"}, "00012|work|00003|trip", true},
        {{"여행"}, "00004|여행", false},
        {{"50%"}, "00004|50", true},                              // "%" is no wildcard
        {{"a"}, "00001|a|00002", false},                          // a trailing lone id is no pair
    };
    for (const auto& c : cases)
        EXPECT_EQ(isUpdateTag(c.tokens, c.tags), c.changed) << str(c.tokens).toStdString() << " vs "
                                                              << c.tags.toStdString();
}

// Runs one shared table of name pairs through three places that must agree on what one tag is: the
// store's key, adding to the field, and the comparison with a saved string. If one of them folded
// names differently, a pair here would fail.
TEST(TagRules, ATypedNameBesideATagIsDroppedOnlyWhenTheStoreHasThemAsOne)
{
    for (const TagPairs::Pair& p : TagPairs::kPairs) {
        SCOPED_TRACE(p.label);
        // Checks the table against the store's key first, so that the expectations below rest on
        // what the store really does.
        EXPECT_EQ(TagText::nameKey(p.first) == TagText::nameKey(p.second), p.sameTag);
        const AddResult r = addTag({p.first}, p.second);
        // When both names are one tag, the spelling that was there first survives.
        const QStringList want = p.sameTag ? QStringList{p.first} : QStringList{p.first, p.second};
        EXPECT_EQ(r.tokens, want);
        EXPECT_TRUE(r.clearTyped);
        // The note's tags changed only when a tag did.
        EXPECT_EQ(isUpdateTag({p.second}, "00001|" + p.first), !p.sameTag);
    }
}

// Reads the string back: four fields make two pairs, and the empty string makes none.
TEST(TagRules, NamesAndPairsOfAString)
{
    EXPECT_EQ(namesOf("00012|work|00000|trip"), (QStringList{"work", "trip"}));
    EXPECT_TRUE(namesOf("").isEmpty());
    EXPECT_EQ(pairCount(""), 0);
    EXPECT_EQ(pairCount("00012|work|00000|trip"), 2);
    EXPECT_EQ(cleanName("  first line \nsecond"), "first line");
    // Both the bar, which parts the fields of the saved string, and the comma, which parts typed
    // tags, are taken out, and the outer blanks go too.
    EXPECT_EQ(tokenSafe(" a|b,c "), "abc");
}
