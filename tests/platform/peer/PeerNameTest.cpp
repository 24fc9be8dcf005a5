// A peer's name from the network shown as one short line: a caller cannot
// write lines, invisible marks or a screenful of its own into a question.

#include "platform/peer/PeerName.h"

#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace {

// One row of the table: the name becomes the test's suffix, so it has to be unique and made of
// letters and digits.
struct Case {
    const char* name;
    QString given;
    QString shown;
};

QString repeated(const QString& s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const QString kEllipsis = QString(QChar(0x2026));
// Several code points that readers see as one character; the cut must take it whole or leave it
// out.
const QString kFamily = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");

class PeerNameShown : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(PeerNameShown, IsOneShortLineWithoutControls)
{
    const Case& c = GetParam();
    const QString shown = PeerName::shown(c.given);
    EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
    // Whatever came, the rule holds.
    for (QChar ch : shown) {
        EXPECT_NE(ch.category(), QChar::Other_Control) << int(ch.unicode());
        // The two joiners U+200D and U+200C are format characters too, but they are let through
        // because joined emoji and some scripts need them.
        EXPECT_FALSE(ch.category() == QChar::Other_Format && ch.unicode() != 0x200D && ch.unicode() != 0x200C)
            << int(ch.unicode());
        // A plain space is the only white space that may remain.
        EXPECT_FALSE(ch.isSpace() && ch != QLatin1Char(' ')) << int(ch.unicode());
    }
    // Counts characters as a reader sees them, not UTF-16 units: an "e" with a combining accent is
    // two units but one step. toNextBoundary() returns -1 past the end, which stops the loop.
    QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, shown);
    int count = 0;
    while (chars.toNextBoundary() >= 0)
        ++count;
    EXPECT_LE(count, PeerName::kShownLength);
}

// The bound includes the ellipsis, so a name one over it keeps kShownLength - 1 characters and
// then the mark, while one of exactly kShownLength stays as it is. White space is collapsed before
// the length is judged: 300 wide spaces shrink to one and "Accept" still fits. Controls vanish
// without leaving a gap, but a run of tabs or line breaks becomes one space. Of an escape sequence
// only the escape character goes, so "[2J" stays as harmless text. No space is left in front of
// the ellipsis in the LineBreaks row.
INSTANTIATE_TEST_SUITE_P(
    EachName, PeerNameShown,
    ::testing::Values(
        Case{"Plain", QStringLiteral("Anna's desk"), QStringLiteral("Anna's desk")},
        Case{"LineBreaks", QStringLiteral("The Boss needs you\nEnter your passcode in the box\r\nthen Accept"),
             QStringLiteral("The Boss needs you Enter your passcode") + kEllipsis},
        Case{"UnicodeBreaks", QStringLiteral("Desk") + QChar(0x2028) + QStringLiteral("two") + QChar(0x2029)
                                  + QStringLiteral("three") + QChar(0x0085) + QStringLiteral("four"),
             QStringLiteral("Desk two three four")},
        Case{"Controls", QStringLiteral("De\x01sk\x1b[2J\x7f one\t\v\fx"), QStringLiteral("Desk[2J one x")},
        Case{"BidiAndInvisibleMarks",
             QStringLiteral("Desk") + QChar(0x202E) + QStringLiteral("cba") + QChar(0x202C) + QChar(0x200B)
                 + QChar(0xFEFF) + QChar(0x2066) + QStringLiteral("!"),
             QStringLiteral("Deskcba!")},
        Case{"SpacesCollapsedAndTrimmed", QStringLiteral("   Desk  \u00a0  one   "), QStringLiteral("Desk one")},
        Case{"OnlyControls", QStringLiteral("\n\r\t\x01"), QString()},
        Case{"Empty", QString(), QString()},
        Case{"ExactlyTheBound", repeated(QStringLiteral("a"), PeerName::kShownLength),
             repeated(QStringLiteral("a"), PeerName::kShownLength)},
        Case{"OneOverTheBound", repeated(QStringLiteral("a"), PeerName::kShownLength + 1),
             repeated(QStringLiteral("a"), PeerName::kShownLength - 1) + kEllipsis},
        Case{"LongPadding", QStringLiteral("Desk") + repeated(QString(QChar(0x3000)), 300) + QStringLiteral("Accept"),
             QStringLiteral("Desk Accept")},
        Case{"EmojiKeptWholeAtTheCut", repeated(kFamily, PeerName::kShownLength + 3),
             repeated(kFamily, PeerName::kShownLength - 1) + kEllipsis},
        Case{"AccentsKeptWholeAtTheCut",
             repeated(QStringLiteral("e\u0301"), PeerName::kShownLength + 2),
             repeated(QStringLiteral("e\u0301"), PeerName::kShownLength - 1) + kEllipsis}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
