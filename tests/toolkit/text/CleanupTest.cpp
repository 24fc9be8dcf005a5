/*
 * Runs tables of input and expected output through four FunctionText cleaners: the title, the
 * name, the trailing blanks and the control characters. QString's == treats a null and an empty
 * string as equal, so the tables cannot tell them apart; separate isNull checks do that where it
 * matters.
 */
#include "toolkit/text/FunctionText.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    QString in;
    QString out;
};

class CleanupTest : public ::testing::Test {
protected:
    FunctionText f;
};

TEST_F(CleanupTest, TitleIsOneCleanLineAndNeverEmpty)
{
    // Only the first line counts, so text that starts with a line break has no title even though
    // abc follows. Blanks go in pairs: three between a and b leave one, four leave none. A colon
    // at the ends is dropped but the one inside "Shopping: list" stays.
    const Case cases[] = {
        {QString(), QStringLiteral("No title")},
        {QStringLiteral(""), QStringLiteral("No title")},
        {QStringLiteral("\n\nabc"), QStringLiteral("No title")},
        {QStringLiteral("  Shopping: list  \nmilk"), QStringLiteral("Shopping: list")},
        {QStringLiteral(":/a  b/:"), QStringLiteral("ab")},
        {QStringLiteral("a   b"), QStringLiteral("a b")},
        {QStringLiteral("a    b"), QStringLiteral("ab")},
        {QStringLiteral("\uFFFCPhoto\uFFFC day"), QStringLiteral("Photo day")},
        {QStringLiteral("x\t<br/>y\r"), QStringLiteral("xy")},
        {QStringLiteral("\uFFFC"), QStringLiteral("No title")},
        {QStringLiteral("회의 😀 메모"), QStringLiteral("회의 😀 메모")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.cleanupStringForTitle(c.in), c.out) << c.in.toStdString();
}

TEST_F(CleanupTest, NameIsTheFirstLineTrimmedWithTabsAsSpaces)
{
    // Null stays null here, while the last check of this test wants an empty but not null result
    // for empty input.
    EXPECT_TRUE(f.cleanupString(QString()).isNull());
    const Case cases[] = {
        {QStringLiteral("\tAlpha\r\nBeta"), QStringLiteral("Alpha")},
        {QStringLiteral("a\tb"), QStringLiteral("a b")},
        {QStringLiteral("R&D\u0003<br/>"), QStringLiteral("R&D")},
        {QStringLiteral(""), QStringLiteral("")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.cleanupString(c.in), c.out) << c.in.toStdString();
    EXPECT_FALSE(f.cleanupString(QStringLiteral("")).isNull());
}

// The run is cut from its end, so its first two characters survive whatever they are: a line
// break, a blank and a line break become a line break and a blank. Runs of one or two are left
// alone.
TEST_F(CleanupTest, TrailingBlankRunIsCutToTwoCharacters)
{
    EXPECT_TRUE(f.cleanupStringForEndLine(QString()).isNull());
    const Case cases[] = {
        {QStringLiteral("abc\n\n\n\n"), QStringLiteral("abc\n\n")},
        {QStringLiteral("abc \n"), QStringLiteral("abc \n")},
        {QStringLiteral("abc\n \n"), QStringLiteral("abc\n ")},
        {QStringLiteral("abc\u00A0\u00A0\r\n"), QStringLiteral("abc\u00A0\u00A0")},
        {QStringLiteral("\n"), QStringLiteral("\n")},
        {QStringLiteral("\n\n\n"), QStringLiteral("\n\n")},
        {QStringLiteral("abc"), QStringLiteral("abc")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.cleanupStringForEndLine(c.in), c.out) << c.in.toStdString();
}

TEST_F(CleanupTest, ControlCharactersGoWhiteSpaceStays)
{
    EXPECT_TRUE(f.cleanControlString(QString()).isNull());
    // Tab, line feed, carriage return, U+2028 and U+0085 stay. Vertical tab and form feed go, and
    // so do the invisible U+200B and U+00AD, which are format characters rather than controls.
    const QString in = QStringLiteral("a\u0001b\u0007c\td\ne\rf\u000Bg\u000Ch\u200Bi\u00ADj\u2028k\u0085l");
    EXPECT_EQ(f.cleanControlString(in), QStringLiteral("abc\td\ne\rfgh" "ij\u2028k\u0085l"));
    // Emoji, including surrogate pairs and joined sequences, are text.
    const QString emoji = QStringLiteral("😀 👨\u200D👩\u200D👧 ☑");
    // U+200D is a format character like the ones removed above, but it has to stay here, since
    // without it the family would fall apart into three separate faces.
    EXPECT_EQ(f.cleanControlString(emoji), emoji);
    // A format character outside the BMP (a tag character) goes as a whole pair.
    const QString tagChar = QString::fromUcs4(U"x\U000E0041y");
    // The tag character takes two UTF-16 units; dropping just one of them would leave a lone
    // surrogate between x and y.
    EXPECT_EQ(f.cleanControlString(tagChar), QStringLiteral("xy"));
}

} // namespace
