// The list statement's clauses, without a database.

#include "store/NoteListQuery.h"

#include <gtest/gtest.h>

using namespace NoteListQuery;

// The filter has one hex digit per kind, and the digits do not run in kind order: 0x1 is kind 0,
// 0x10 is kind 1, 0x1000 is kind 3 and 0x100 is kind 4. The clause is written by kind number, so
// 0x1001 gives 0 and 3.
TEST(NoteListQueryTest, KindClauseFollowsTheFilterBitsInKindOrder)
{
    // An empty clause has two meanings, no restriction for 0x1111 and no stored kind for 0x10000,
    // so a caller cannot tell them apart by the text. The first needs an exact match: with higher
    // bits added, the four kinds are spelled out.
    const struct { int filter; const char* clause; } cases[] = {
        {0x1111, ""},                                   // exactly the four stored kinds: no restriction
        {0x1111111, "(notetype=0 OR notetype=1 OR notetype=3 OR notetype=4)"},
        {0x110, "(notetype=1 OR notetype=4)"},
        {0x1001, "(notetype=0 OR notetype=3)"},
        {0x100, "(notetype=4)"},
        {0x10000, ""},                                  // events only: no stored kind
        {0x101111, "(notetype=0 OR notetype=1 OR notetype=3 OR notetype=4)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kindClause(c.filter), QString::fromLatin1(c.clause)) << std::hex << c.filter;
    // The second argument replaces the column name in each term, for statements that use a table
    // alias.
    EXPECT_EQ(kindClause(0x11, QStringLiteral("a.notetype")), "(a.notetype=0 OR a.notetype=1)");
}

TEST(NoteListQueryTest, NoStatementWithoutStoredKinds)
{
    ListRequest r;
    // None of these bits names a stored kind. The result is no statement at all, since one with an
    // empty kind clause would list every note.
    r.filter = 0x10000 | 0x1000000 | 0x100000;
    EXPECT_FALSE(listStatement(r).has_value());
    EXPECT_FALSE(monthStatement(0, r.filter, 0, 1).has_value());
    r.filter = 0x10;
    EXPECT_TRUE(listStatement(r).has_value());
}

// The second number reverses an order's own direction and does not mean descending: reversed,
// order 0 becomes ascending while the title order becomes descending. A reversed order type is the
// order plus 5, so 3 gives 8, and a flag of 7 counts like 1.
TEST(NoteListQueryTest, OrderTypesAndClauses)
{
    EXPECT_EQ(orderType(0, 0), 0);
    EXPECT_EQ(orderType(3, 1), 8);
    EXPECT_EQ(orderType(4, 7), 9);
    EXPECT_EQ(orderClause(9, 0), "regdate DESC");   // outside 1-4 acts as 0
    EXPECT_EQ(orderClause(-1, 1), "regdate ASC");
    EXPECT_EQ(orderClause(1, 1), "title COLLATE NOCASE DESC");
}

TEST(NoteListQueryTest, SearchWordIsBoundWithItsWildcardsEscaped)
{
    // The backslash is escaped too, as it is the escape character itself. The quote stays as it
    // is, because the word is bound and not written into the statement.
    EXPECT_EQ(escapeLike(QStringLiteral("100%_a\\b'")), QStringLiteral("100\\%\\_a\\\\b'"));
    ListRequest r;
    r.searchWord = QStringLiteral("it's 100%");
    const auto st = listStatement(r);
    ASSERT_TRUE(st);
    EXPECT_FALSE(st->sql.contains(QStringLiteral("it's")));
    // The outer percent signs are wildcards, the escaped one is part of the word. The same pattern
    // is bound twice.
    EXPECT_EQ(st->binds, QStringList({QStringLiteral("%it's 100\\%%"), QStringLiteral("%it's 100\\%%")}));
}

TEST(NoteListQueryTest, TagNumberIsBoundAsOneWholeFiveDigitId)
{
    ListRequest r;
    r.tagId = 42;
    const auto st = listStatement(r);
    ASSERT_TRUE(st);
    EXPECT_FALSE(st->sql.contains(QStringLiteral("00042"))) << st->sql.toStdString();
    // The number is padded to five digits and enclosed in bars, so 42 becomes 00042 and cannot
    // match part of a longer run of digits.
    EXPECT_EQ(st->binds, QStringList({QStringLiteral("%|00042|%")}));
}

TEST(NoteListQueryTest, ListViewModeOneReadsNoSummary)
{
    ListRequest r;
    r.listviewmode = 1;
    // Leaving the column out means that a note read in this mode has no summary, whatever is
    // stored.
    EXPECT_FALSE(listStatement(r)->sql.contains(QStringLiteral("summary")));
    r.listviewmode = 2;
    EXPECT_TRUE(listStatement(r)->sql.contains(QStringLiteral("summary,extraint2,")));
}

TEST(NoteListQueryTest, SummaryRulesByViewMode)
{
    // A null in the last column means that no summary is shown. The length is judged after line
    // breaks have become blanks: "a\nb" turns into "a b", three characters, and shrinks to "ab",
    // while "ab\ncd" turns into five characters and keeps its blank.
    const struct { const char* stored; const char* title; int mode; const char* shown; } cases[] = {
        // Nothing to show.
        {nullptr, "T", 0, nullptr},
        {"", "T", 2, nullptr},
        {"\n", "T", 3, nullptr},
        // Modes 2-4: a repeat of the title is hidden, line breaks become blanks,
        // three characters or fewer lose their blanks.
        {"T", "T", 2, nullptr},
        {"a\nb c", "T", 3, "a b c"},
        {"a\nb", "T", 4, "ab"},
        {"ab\ncd", "T", 2, "ab cd"},
        // Other modes: as stored.
        {"T", "T", 0, "T"},
        {"a\nb", "T", 5, "a\nb"},
    };
    for (const auto& c : cases) {
        // A null stored text is passed as a null string, to cover a column without a value as well
        // as an empty one.
        const auto shown = listSummary(c.stored ? QString::fromUtf8(c.stored) : QString(),
                                       QString::fromUtf8(c.title), c.mode);
        if (!c.shown)
            EXPECT_FALSE(shown.has_value()) << (c.stored ? c.stored : "(null)") << " mode " << c.mode;
        else
            EXPECT_EQ(shown.value_or(QStringLiteral("(none)")), QString::fromUtf8(c.shown)) << c.stored;
    }
}
