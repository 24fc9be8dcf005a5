// The footer's fields are found and taken out by hand: for every text, the
// scan must give what the footer patterns give, including blanks of every
// kind, line ends, repeated keys, keys inside values and empty values.

#include "TextTestSupport.h"

#include "toolkit/text/FooterScan.h"
#include "toolkit/text/TextRegex.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace vqtext;

// The reference answer for one field. The first letter may be in either case, so Created becomes
// [Cc]reated; the rest must match exactly. The match runs from a bar to the next bar, then the
// bars and the label are taken off: "| To-do : Completed |" gives "Completed " with its last blank
// kept. The key must not be empty.
FooterField byPattern(const QString& text, const QString& key)
{
    const QString kp = QStringLiteral("[%1%2]").arg(key[0].toUpper(), key[0].toLower()) + key.mid(1);
    FooterField f;
    const RegexMatch m = regexFirstMatch(text, QStringLiteral("\\|\\s*") + kp + QStringLiteral("\\s*:\\s*.*?\\|"));
    if (!m.found())
        return f;
    f.found = true;
    QString v = m.text;
    v.remove(QLatin1Char('|'));
    // Every label in the value goes, not just the leading one: "| Created : a created: b Created:c
    // |" gives "abc ". The hand-written scan has to do the same.
    f.value = regexReplaceAll(v, QStringLiteral("\\s*") + kp + QStringLiteral("\\s*:\\s*"), QString());
    return f;
}

const char* const kKeys[] = {"Created", "Style", "Tags", "Priority", "To-do", "Due date", "Repeat", "Alarm",
                             "Status", "Extraint1", "Extratext3"};

// The footer taken out by its patterns, in their order.
QString removedByPatterns(const QString& text)
{
    // Each pattern works on what the one before left, so the order counts. Most stop in front of
    // the next bar, which then opens the following field; Style and To-do also take their closing
    // bar and the line breaks after it. From "| Created : x | Style : y |" the first leaves "|
    // Style : y |" and Style removes the rest. A field ending in [^\|]+ needs a character after
    // its colon, so "| Created :|" stays.
    static const char* const patterns[] = {
        "\\n?\\|\\s*[Cc]reated\\s*:\\s*[^\\|]+",  "\\n?\\|\\s*[Pp]riority\\s*:\\s*[^\\|]+",
        "\\n?\\|\\s*[Tt]ags\\s*:\\s*[^\\|]+",     "\\n?\\|\\s*[Ss]tyle\\s*:\\s*.*?\\|\\n*",
        "\\|\\s*[Dd]ue date\\s*:\\s*[^\\|]+",      "\\|\\s*[Rr]epeat\\s*:\\s*[^\\|]+",
        "\\|\\s*[Ss]tatus\\s*:\\s*[^\\|]+",        "\\|\\s*[Ee]xtraint1\\s*:\\s*[^\\|]+",
        "\\|\\s*[Ee]xtraint2\\s*:\\s*[^\\|]+",     "\\|\\s*[Ee]xtraint3\\s*:\\s*[^\\|]+",
        "\\|\\s*[Ee]xtratext3\\s*:\\s*[^\\|]+",    "\\|\\s*[Aa]larm\\s*:\\s*[^\\|]+",
        "\\|\\s*[Tt]o-do\\s*:\\s*.*?\\|\\n*",
    };
    QString s = text;
    for (const char* p : patterns)
        s = regexReplaceAll(s, QString::fromLatin1(p), QString());
    return s;
}

// Compares four functions with their patterns on one text. ASSERT leaves this function at the
// first difference, but the caller's loop goes on to its next text.
void expectSame(const QString& text)
{
    ASSERT_EQ(withoutFooterFields(text), removedByPatterns(text)) << text.toStdString();
    for (const char* k : kKeys) {
        const QString key = QString::fromLatin1(k);
        const FooterField want = byPattern(text, key);
        const FooterField got = footerField(text, key);
        // found is compared on its own because a missing field and a field with no value can both
        // have an empty value.
        ASSERT_EQ(got.found, want.found) << k << " in \"" << text.toStdString() << "\"";
        ASSERT_EQ(got.value, want.value) << k << " in \"" << text.toStdString() << "\"";
    }
    ASSERT_EQ(withoutWhiteSpace(text), regexReplaceAll(text, QStringLiteral("\\s+"), QString()))
        << text.toStdString();
    // Only the first ^ negates the class; the second is a plain caret, so carets are kept along
    // with digits and commas: "Size^7" gives "^7".
    ASSERT_EQ(digitsCommasAndCarets(text), regexReplaceAll(text, QStringLiteral("[^\\d^,]*"), QString()))
        << text.toStdString();
}

TEST(FooterScan, FootersInEveryFormMetSoFar)
{
    const char* const footers[] = {
        "Note\n| Created : May 15, 2013, 2:30 PM | Style : Background1, Font2, Size16 |",
        "Note\n| Created : May 15, 2013, 2:30 PM | Priority : \xe2\x98\x85\xe2\x98\x85 | Style : Background1, Font2, "
        "Size16 | Tags : a, b |\n| To-do : Incomplete | Due date : May 16, 2013, 9:00 AM | Repeat : Weekly,2 "
        "| Extraint1 : 3 | Alarm : Min,5 | Status : InProgress |",
        "| To-do : Completed |",
        "| to-do : Diary |\n",
        "|created:May 1, 2020, 1:00 AM|",
        "|  Created  :  \n  May 1  |",
        "| Created : May 1\n |",
        "| Created : a | Created : b |",
        "| Created :| Tags : | Tags :x|\n| Style : s |\n\n\nrest",
        "Milk\n| Created : x\n| Style : Background1 |\n| To-do : Incomplete | Due date : y |",
        "| Created : a Created : b |",
        "| Created : a created: b Created:c |",
        "| Created | Created : x |",
        "| Style : a\xe2\x80\xa8 | Style : b |",
        "| Style : a\xc2\x85 |",
        "| Style :\xc2\xa0\xe3\x80\x80 Background\xd9\xa3, Font\xf0\x9d\x9f\x8e, Size^7 |",
        "| Due date : SomeDay |",
        "| Due date: x|| Repeat : Mon,Wed |",
        "|\tTags\t:\t\t|",
        "||||",
        "| Created :",
        "Created : x |",
        "| Cre ated : x |",
        "| CREATED : x |",
        "",
    };
    // The table spells its special characters as UTF-8 bytes, so fromLatin1 would turn each into
    // several wrong ones.
    for (const char* f : footers)
        expectSame(QString::fromUtf8(f));
}

TEST(FooterScan, RandomTextsOfFooterPieces)
{
    // Besides whole keys and blanks of many kinds there are near misses, such as "reated" and "due
    // date" with two blanks, which must not be taken for a field unless a neighbouring piece
    // completes them.
    const QStringList pieces{
        "|", " ", "  ", "\n", "\r", "\t", "\v", "\f", QString(QChar(0x85)), QString(QChar(0xa0)),
        QString(QChar(0x2028)), QString(QChar(0x3000)), ":", "Created", "created", "reated", "Style", "style",
        "Tags", "To-do", "to-do", "Due date", "due  date", "Repeat", "Alarm", "Status", "Extraint1", "Extratext3",
        "x", "May 15, 2013", "7", ",", "^", QString(QChar(0x663)), QStringLiteral("\U0001D7CE"),
        QString(QChar(0x2605)), "Priority"};
    // The seed is fixed and mt19937's sequence is set by the C++ standard, so a failing text comes
    // up again on each run.
    std::mt19937 rng(57);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        // From 0 to 23 pieces, so the empty text is covered too.
        const int n = int(rng() % 24);
        for (int i = 0; i < n; ++i)
            text += pieces[int(rng() % pieces.size())];
        expectSame(text);
    }
}

} // namespace
