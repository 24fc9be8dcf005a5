/*
 * Checks the line of note facts that FunctionText appends to a note's text, in its HTML form and
 * its DOCX form. A Data_Note goes through getNoteInfoStr or getNoteInfoStrForDocx, the markup is
 * reduced to what a reader sees, and getNoteInfo parses that back for comparison with the
 * original. Other tests feed hand-written footers to the parser, or join text around a footer and
 * check what removeNoteInfo leaves. Dates are built through the same WiredText whose FunctionText
 * is under test, so both sides share one date setup.
 */
#include "TextTestSupport.h"

#include <QRegularExpression>

#include <array>

#include <gtest/gtest.h>

namespace {

// Gathers the day flags into one array so a whole week compares in a single expectation. Index 0
// is Monday: "Mon,Wed" in ParserDetails sets 0 and 2.
std::array<bool, 7> weekdaysOf(const Data_Note& n)
{
    std::array<bool, 7> days{};
    for (int d = 0; d < 7; ++d)
        days[d] = n.repeatdayofweek(d);
    return days;
}

// Breaks are turned into newlines before the tags are removed, otherwise the footer's two lines
// would run together. Entities are not decoded, so a tag such as R&D would still read "R&amp;D"
// here.
QString visible(const QString& html)
{
    QString s = html;
    s.replace(QStringLiteral("<br/>"), QStringLiteral("\n"));
    s.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return s;
}

class FooterTest : public ::testing::Test {
protected:
    WiredText w;
    FunctionText& f = w.text;

    Data_Note weeklyTodo()
    {
        Data_Note n;
        n.setNotetypeOnly(1);
        n.setPriority(2);
        n.setBgidx(1);
        n.setFontidx(2);
        n.setFontsize(16);
        // Tags are stored as number and name pairs; the footer prints the names alone, here "work,
        // home".
        n.setTags(QStringLiteral("00003|work|00004|home"));
        n.setExtraint3(3);
        n.setNodate(0);
        n.setDuedate(w.date(2013, 1, 5, 9, 0));
        n.setRepeatmode(1);
        n.setRepeatunit(1);
        n.setRepeatcount(1);
        n.setAlarm(true);
        n.setAlarmvalunit(2);
        // The stored count is one below the printed one: 14 is written as "Min,15" and parses back
        // to 14. The repeat count has no such shift, so 1 prints as "Weekly,1".
        n.setAlarmvalcount(14);
        n.setStatus(5);
        return n;
    }
};

TEST_F(FooterTest, HtmlFooterOfAWeeklyTodo)
{
    const QString html = f.getNoteInfoStr(weeklyTodo(), 1);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<br/><br/><font size=\"1\"><span style=\"font-size: 9px;\"><font color=\"#AAAAAA\">")));
    EXPECT_EQ(visible(html),
              QStringLiteral("\n\n | Priority : ★★ | Style : Background1, Font2, Size16 | Tags : work, home |\n"
                             "| To-do : Incomplete | Due date : Jan 5, 2013, 9:00 AM | Repeat : Weekly,1 | Extraint3 : 3 | Alarm : Min,15 | Status : InProgress |"));
    Data_Note n = weeklyTodo();
    // A zero value drops its field altogether, so Repeat is followed directly by Alarm.
    n.setExtraint3(0);
    EXPECT_TRUE(visible(f.getNoteInfoStr(n, 1)).endsWith(
        QStringLiteral("| Repeat : Weekly,1 | Alarm : Min,15 | Status : InProgress |")));
}

TEST_F(FooterTest, ParsingTheWeeklyTodo)
{
    // The parser is given the visible text, not the HTML, as it would meet it after a document has
    // been read.
    const auto n = f.getNoteInfo(visible(f.getNoteInfoStr(weeklyTodo(), 1)));
    ASSERT_TRUE(n.has_value());
    Data_Note expected = weeklyTodo();
    expected.setTags(QStringLiteral("00000|work|00000|home")); // names only; the store numbers them
    EXPECT_EQ(*n, expected);
}

TEST_F(FooterTest, PlainNoteHasOneLine)
{
    // Unset priority and tags leave no field, while Style is written even with font 0. The second
    // line belongs to the to-do facts and is absent here.
    Data_Note n;
    n.setBgidx(3);
    n.setFontsize(20);
    const QString text = visible(f.getNoteInfoStr(n, 1));
    EXPECT_EQ(text, QStringLiteral("\n\n | Style : Background3, Font0, Size20 |"));
    const auto parsed = f.getNoteInfo(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->notetype(), 0);
    EXPECT_EQ(parsed->bgidx(), 3);
    EXPECT_EQ(parsed->fontsize(), 20);
}

TEST_F(FooterTest, ParserDetails)
{
    // "Someday" is a due date of its own kind: the parser returns kSomeDayDue and keeps nodate at
    // 0, as for a real date.
    auto n = f.getNoteInfo(QStringLiteral("| To-do : Anniversary | Due date : Someday |"));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->notetype(), 1);
    EXPECT_EQ(n->duedate(), kSomeDayDue);
    EXPECT_EQ(n->nodate(), 0);

    const QString due = QStringLiteral("| To-do : Incomplete | Due date : Jan 5, 2013, 9:00 AM | Repeat : %1 |");
    n = f.getNoteInfo(due.arg(QStringLiteral("Daily,150")));
    EXPECT_EQ(n->repeatmode(), 1);
    EXPECT_EQ(n->repeatunit(), 0);
    EXPECT_EQ(n->repeatcount(), 150); // counts up to 1,000 are kept
    n = f.getNoteInfo(due.arg(QStringLiteral("Monthly,1000")));
    EXPECT_EQ(n->repeatcount(), 1000);
    // One past the limit, the count falls to 0 instead of being cut to 1000, but the unit is still
    // read as yearly.
    n = f.getNoteInfo(due.arg(QStringLiteral("Yearly,1001")));
    EXPECT_EQ(n->repeatunit(), 3);
    EXPECT_EQ(n->repeatcount(), 0);
    // A list of day names selects repeat mode 2 instead of a unit and count. The unknown "Xyz" is
    // skipped without spoiling the days before it.
    n = f.getNoteInfo(due.arg(QStringLiteral("Mon,Wed,Xyz")));
    EXPECT_EQ(n->repeatmode(), 2);
    EXPECT_EQ(weekdaysOf(*n), (std::array<bool, 7>{true, false, true, false, false, false, false}));

    // Lower-case values and a date without the comma after the year are accepted. The alarm with
    // three parts is ignored, yet the Status field after it is still read.
    n = f.getNoteInfo(QStringLiteral("| To-do : completed | Due date : Jan 5, 2013 9:00 AM | Alarm : Min,15,3 | Status : waiting |"));
    EXPECT_EQ(n->checked(), 1);
    EXPECT_EQ(n->duedate(), w.date(2013, 1, 5, 9, 0));
    EXPECT_FALSE(n->alarm()); // not exactly two parts
    EXPECT_EQ(n->status(), -5);

    // Six stars give priority 0, not a value cut to five, and a Style field without a size falls
    // back to 16.
    n = f.getNoteInfo(QStringLiteral("| Priority : ★★★★★★ | Style : Background1, Font2 |"));
    EXPECT_EQ(n->priority(), 0);
    EXPECT_EQ(n->fontsize(), 16);

    // A bar in ordinary text does not make a footer; the parser needs fields it knows. Null text
    // has none either.
    EXPECT_FALSE(f.getNoteInfo(QStringLiteral("Milk | Eggs")).has_value());
    EXPECT_FALSE(f.getNoteInfo(QString()).has_value());
    // With 1 as the second argument a default note gets a null DOCX footer; the round trip below
    // passes 0 and does get one.
    EXPECT_TRUE(f.getNoteInfoStrForDocx(Data_Note{}, 1).isNull());
}

TEST_F(FooterTest, StrippingLeavesTheTextAndTheLeadingSpace)
{
    // The footer starts with two breaks and a space, and removal begins at the first bar, so those
    // three characters remain until cleanupStringForEndLine takes the space away.
    const QString footer = visible(f.getNoteInfoStr(weeklyTodo(), 1));
    const QString stripped = f.removeNoteInfo(QStringLiteral("Milk\nEggs") + footer);
    EXPECT_EQ(stripped, QStringLiteral("Milk\nEggs\n\n "));
    EXPECT_EQ(f.cleanupStringForEndLine(stripped), QStringLiteral("Milk\nEggs\n\n"));
}

// Lines another device typed after the footer (the last line written here),
// on lines of their own or joined to the footer's, stay lines of their own,
// after the text before the footer; lines before it and notes without one
// are as before. Every footer shape: the note service's
// one line and two, and the document's line with its creation date.
TEST_F(FooterTest, LinesAroundTheFooterStayLines)
{
    // This shape opens with a single break, so the fourth entry below adds another to cover a
    // blank line in front of it.
    const QString created = QStringLiteral("\n| Created : Jan 5, 2013, 9:00 AM | Style : Background0, Font0, Size16 |");
    const struct {
        const char* name;
        QString footer;
    } footers[] = {
        {"one line", visible(f.getNoteInfoStr(Data_Note{}, 1))},
        {"two lines", visible(f.getNoteInfoStr(weeklyTodo(), 1))},
        {"document", created},
        {"document, blank line first", QStringLiteral("\n") + created},
    };
    // Each case runs against each footer shape. Breaks directly after the footer shrink to one, so
    // "\n\nLater" follows the body on the next line, but a blank line further down, as before
    // "Four", is kept. With nothing before the footer, no leading break remains.
    const struct {
        const char* name;
        QString before;     // the text up to the footer
        QString after;      // the text after it
        QString expected;   // what is left, without trailing blanks
    } cases[] = {
        {"a line after", "Fern body line", "\nService edit Fern later", "Fern body line\nService edit Fern later"},
        {"several lines after", "Fern body line", "\nOne\nTwo\n\nFour", "Fern body line\nOne\nTwo\n\nFour"},
        // The note service's markup joins a line added at the end to the footer's.
        {"a line joined to the footer's", "Fern body line", "Service edit Fern later",
         "Fern body line\nService edit Fern later"},
        {"several lines, the first joined to the footer's", "Fern body line", "One\nTwo",
         "Fern body line\nOne\nTwo"},
        {"a blank line, then a line after", "Fern\nbody", "\n\nLater", "Fern\nbody\nLater"},
        {"blanks only after", "Fern body line", "\n\n  \n", "Fern body line"},
        {"a line before", "Fern body line\nService edit Fern later", "", "Fern body line\nService edit Fern later"},
        {"lines before and after", "Fern body line\nBefore", "\nAfter", "Fern body line\nBefore\nAfter"},
        {"nothing before", "", "\nService edit", "Service edit"},
    };
    // Removal may leave the breaks and the space that stood before the footer, and their number
    // differs by shape, so only the end of the string is trimmed before comparing. Leading blanks
    // still count as a difference.
    const auto untilTrailingBlanks = [](QString s) {
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s;
    };
    for (const auto& footer : footers) {
        for (const auto& c : cases) {
            const QString text = c.before + footer.footer + c.after;
            // If the footer were not recognised, a failure below would look like a stripping
            // error, so recognition is asserted first.
            ASSERT_TRUE(f.getNoteInfo(text).has_value()) << footer.name << ", " << c.name;
            const QString stripped = f.removeNoteInfo(text);
            EXPECT_EQ(untilTrailingBlanks(stripped).toStdString(), c.expected.toStdString())
                << footer.name << ", " << c.name;
            // What follows the footer's line is kept as it stands.
            QString after = c.after;
            // The breaks next to the footer may be dropped, so they are taken off the expected
            // tail; the rest must match exactly, trailing blanks included.
            while (after.startsWith(QLatin1Char('\n')))
                after.remove(0, 1);
            // Text of blanks alone has nothing that must survive, so the case "blanks only after"
            // is left out of this check.
            if (!untilTrailingBlanks(after).isEmpty()) {
                EXPECT_TRUE(stripped.endsWith(after)) << footer.name << ", " << c.name;
            }
        }
    }
    // A note without a footer keeps every line.
    const QString plain = QStringLiteral("Fern body line\nService edit | not a field |\nlast");
    EXPECT_FALSE(f.getNoteInfo(plain).has_value());
    EXPECT_EQ(f.removeNoteInfo(plain), plain);
}

TEST_F(FooterTest, ValuesAreEscapedInBothFooters)
{
    Data_Note n;
    n.setNotetypeOnly(3);
    // The names hold raw markup characters. Unescaped, "<b>" would be taken as an element and the
    // ampersand would break the XML around the footer.
    n.setTags(QStringLiteral("00001|R&D|00002|<b>"));
    n.setExtratext3(QStringLiteral("\"x\" & y"));
    const QString html = f.getNoteInfoStr(n, 1);
    EXPECT_TRUE(html.contains(QStringLiteral("Tags : R&amp;D, &lt;b&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("Extratext3 : &quot;x&quot; &amp; y")));
    const QString docx = f.getNoteInfoStrForDocx(n, 0);
    EXPECT_TRUE(docx.contains(QStringLiteral("Tags : R&amp;D, &lt;b&gt;")));
    EXPECT_FALSE(docx.contains(QStringLiteral("R&D")));
}

// ---- Round trip: note -> footer -> note, every kind -------------------------

struct KindCase {
    const char* name;
    // Changes a note that already has the common values. The WiredText argument supplies the date
    // helpers to the cases that need them.
    std::function<void(Data_Note&, const WiredText&)> fill;
};

TEST_F(FooterTest, EveryKindComesBackThroughBothFooters)
{
    // Covers each note type used here along with its boundary values, since the whole note is
    // compared and one lost field fails the case.
    const KindCase cases[] = {
        {"plain note with extras", [](Data_Note& n, const WiredText&) {
             n.setPriority(5); n.setTags(QStringLiteral("00000|회사")); }},
        {"to-do without date", [](Data_Note& n, const WiredText&) {
             n.setNotetypeOnly(1); n.setStatus(-20); }},
        {"done to-do due some day", [](Data_Note& n, const WiredText&) {
             n.setNotetypeOnly(1); n.setChecked(1); n.setNodate(0); n.setDuedate(kSomeDayDue); }},
        {"to-do at a time, alarm an hour before", [](Data_Note& n, const WiredText& w) {
             // A leap day in its last minute: a reader that shifted the time or the day would land
             // in March or on another minute.
             n.setNotetypeOnly(1); n.setNodate(0); n.setDuedate(w.date(2024, 2, 29, 23, 59)); n.setAlarm(true);
             // Unit 3 counts from zero as unit 2 does, so 0 stands for the one hour named in the
             // case.
             n.setAlarmvalunit(3); n.setAlarmvalcount(0); n.setStatus(-15); n.setExtraint3(7); }},
        {"all-day to-do on weekdays, alarm two days before at 9:00", [](Data_Note& n, const WiredText& w) {
             n.setNotetypeOnly(1); n.setNodate(0); n.setDuedate(w.date(2013, 12, 31)); n.setExtraint1(1);
             n.setRepeatmode(2); for (int d = 0; d < 5; ++d) n.setRepeatdayofweek(d, true);
             // The note is all-day, so 540 is a time of day in minutes: 9 × 60 is 9:00.
             n.setAlarm(true); n.setAlarmvalunit(2); n.setAlarmvalcount(540); }},
        {"to-do every 1,000 days at due time", [](Data_Note& n, const WiredText& w) {
             n.setNotetypeOnly(1); n.setNodate(0); n.setDuedate(w.date(2030, 6, 1, 7, 5)); n.setRepeatmode(1);
             // 1000 is the largest repeat count the parser keeps; one more would come back as 0.
             n.setRepeatunit(0); n.setRepeatcount(1000); n.setAlarm(true); n.setAlarmvalunit(1); n.setAlarmvalcount(0);
             n.setStatus(5); }},
        {"monthly to-do, alarm a day before", [](Data_Note& n, const WiredText& w) {
             n.setNotetypeOnly(1); n.setNodate(0); n.setDuedate(w.date(2020, 1, 31, 12, 0)); n.setRepeatmode(1);
             n.setRepeatunit(2); n.setRepeatcount(3); n.setAlarm(true); n.setAlarmvalunit(4); n.setAlarmvalcount(1); }},
        {"solar anniversary", [](Data_Note& n, const WiredText& w) {
             n.setNotetypeOnly(3); n.setNodate(0); n.setDuedate(w.date(1990, 5, 17)); n.setExtraint1(1); n.setExtraint3(2);
             n.setRepeatmode(1); n.setRepeatunit(3); n.setRepeatcount(1); n.setAlarm(true); n.setAlarmvalunit(1);
             n.setAlarmvalcount(660); }},
        {"lunar anniversary", [](Data_Note& n, const WiredText& w) {
             n.setNotetypeOnly(3); n.setNodate(0); n.setExtraint1(1); n.setExtraint2(1);
             n.setExtratext3(QStringLiteral("(음) 2013년 01월 05일"));
             // The due date is derived from the lunar text, so the two agree before the trip and
             // have to agree after it.
             n.setDuedate(w.dates->getDuedateFromLunarDuedateStr(n.extratext3()));
             n.setRepeatmode(1); n.setRepeatunit(3); n.setRepeatcount(1); }},
        {"diary entry", [](Data_Note& n, const WiredText&) {
             n.setNotetypeOnly(4); n.setExtraint1(3); n.setExtraint2(5); n.setTags(QStringLiteral("00000|😀|00000|a&b")); }},
    };
    for (const KindCase& c : cases) {
        // Common values are set before fill runs, so a case can override them and each case starts
        // from a fresh note.
        Data_Note n;
        n.setCreatedate(w.date(2013, 1, 5, 9, 0));
        n.setBgidx(4);
        n.setFontidx(1);
        n.setFontsize(18);
        c.fill(n, w);
        // A due date that came out zero or negative is caught here, before it could pass as a
        // faithful round trip of a wrong value.
        ASSERT_TRUE(!n.duedate() || *n.duedate() > 0) << c.name;

        // HTML footer inside note-service markup (carries no creation date).
        const auto fromMarkup = f.getPlainTextFromHTMLforEvernote(
            QStringLiteral("<en-note>Body") + f.getNoteInfoStr(n, 1) + QStringLiteral("</en-note>"));
        ASSERT_TRUE(fromMarkup.ok) << c.name;
        ASSERT_TRUE(fromMarkup.noteInfo.has_value()) << c.name;
        Data_Note withoutCreated = n;
        withoutCreated.setCreatedate(std::nullopt);
        EXPECT_EQ(*fromMarkup.noteInfo, withoutCreated) << c.name;
        // The footer's two breaks stay after the body, while the space before its first bar is
        // gone.
        EXPECT_EQ(fromMarkup.text, QStringLiteral("Body\n\n")) << c.name;

        // DOCX footer: its text as a document reader sees it.
        QString docx = f.getNoteInfoStrForDocx(n, 0);
        // Paragraph ends become newlines before the tags go; in the other order the footer's lines
        // would merge into one.
        docx.replace(QStringLiteral("</w:p>"), QStringLiteral("\n"));
        docx.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        docx.replace(QStringLiteral("&amp;"), QStringLiteral("&")); // the one entity these values use
        const auto fromDocx = f.getNoteInfo(docx);
        ASSERT_TRUE(fromDocx.has_value()) << c.name;
        // Compared with the full note, creation date included, because the DOCX footer carries
        // that date.
        EXPECT_EQ(*fromDocx, n) << c.name << "\n" << docx.toStdString();
    }
}

} // namespace
