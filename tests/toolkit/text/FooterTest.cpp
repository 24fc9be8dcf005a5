#include "TextTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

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

    NoteInfo weeklyTodo()
    {
        NoteInfo n;
        n.notetype = 1;
        n.priority = 2;
        n.bgidx = 1;
        n.fontidx = 2;
        n.fontsize = 16;
        n.tags = QStringLiteral("00003|work|00004|home");
        n.extraint3 = 3;
        n.nodate = 0;
        n.duedate = w.date(2013, 1, 5, 9, 0);
        n.repeatmode = 1;
        n.repeatunit = 1;
        n.repeatcount = 1;
        n.alarm = true;
        n.alarmvalunit = 2;
        n.alarmvalcount = 14;
        n.status = 5;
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
    NoteInfo n = weeklyTodo();
    n.extraint3 = 0;
    EXPECT_TRUE(visible(f.getNoteInfoStr(n, 1)).endsWith(
        QStringLiteral("| Repeat : Weekly,1 | Alarm : Min,15 | Status : InProgress |")));
}

TEST_F(FooterTest, ParsingTheWeeklyTodo)
{
    const auto n = f.getNoteInfo(visible(f.getNoteInfoStr(weeklyTodo(), 1)));
    ASSERT_TRUE(n.has_value());
    NoteInfo expected = weeklyTodo();
    expected.tags = QStringLiteral("00000|work|00000|home"); // names only; the store numbers them
    EXPECT_EQ(*n, expected);
}

TEST_F(FooterTest, PlainNoteHasOneLine)
{
    NoteInfo n;
    n.bgidx = 3;
    n.fontsize = 20;
    const QString text = visible(f.getNoteInfoStr(n, 1));
    EXPECT_EQ(text, QStringLiteral("\n\n | Style : Background3, Font0, Size20 |"));
    const auto parsed = f.getNoteInfo(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->notetype, 0);
    EXPECT_EQ(parsed->bgidx, 3);
    EXPECT_EQ(parsed->fontsize, 20);
}

TEST_F(FooterTest, ParserDetails)
{
    auto n = f.getNoteInfo(QStringLiteral("| To-do : Anniversary | Due date : Someday |"));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->notetype, 1);
    EXPECT_EQ(n->duedate, double(kSomedayDueSeconds));
    EXPECT_EQ(n->nodate, 0);

    const QString due = QStringLiteral("| To-do : Incomplete | Due date : Jan 5, 2013, 9:00 AM | Repeat : %1 |");
    n = f.getNoteInfo(due.arg(QStringLiteral("Daily,150")));
    EXPECT_EQ(n->repeatmode, 1);
    EXPECT_EQ(n->repeatunit, 0);
    EXPECT_EQ(n->repeatcount, 150); // counts up to 1,000 are kept
    n = f.getNoteInfo(due.arg(QStringLiteral("Monthly,1000")));
    EXPECT_EQ(n->repeatcount, 1000);
    n = f.getNoteInfo(due.arg(QStringLiteral("Yearly,1001")));
    EXPECT_EQ(n->repeatunit, 3);
    EXPECT_EQ(n->repeatcount, 0);
    n = f.getNoteInfo(due.arg(QStringLiteral("Mon,Wed,Xyz")));
    EXPECT_EQ(n->repeatmode, 2);
    EXPECT_EQ(n->repeatdayofweek, (std::array<bool, 7>{true, false, true, false, false, false, false}));

    n = f.getNoteInfo(QStringLiteral("| To-do : completed | Due date : Jan 5, 2013 9:00 AM | Alarm : Min,15,3 | Status : waiting |"));
    EXPECT_EQ(n->checked, 1);
    EXPECT_EQ(n->duedate, w.date(2013, 1, 5, 9, 0));
    EXPECT_FALSE(n->alarm); // not exactly two parts
    EXPECT_EQ(n->status, -5);

    n = f.getNoteInfo(QStringLiteral("| Priority : ★★★★★★ | Style : Background1, Font2 |"));
    EXPECT_EQ(n->priority, 0);
    EXPECT_EQ(n->fontsize, 16);

    EXPECT_FALSE(f.getNoteInfo(QStringLiteral("Milk | Eggs")).has_value());
    EXPECT_FALSE(f.getNoteInfo(QString()).has_value());
    EXPECT_TRUE(f.getNoteInfoStrForDocx(NoteInfo{}, 1).isNull());
}

TEST_F(FooterTest, StrippingLeavesTheTextAndTheLeadingSpace)
{
    const QString footer = visible(f.getNoteInfoStr(weeklyTodo(), 1));
    const QString stripped = f.removeNoteInfo(QStringLiteral("Milk\nEggs") + footer);
    EXPECT_EQ(stripped, QStringLiteral("Milk\nEggs\n\n "));
    EXPECT_EQ(f.cleanupStringForEndLine(stripped), QStringLiteral("Milk\nEggs\n\n"));
}

TEST_F(FooterTest, ValuesAreEscapedInBothFooters)
{
    NoteInfo n;
    n.notetype = 3;
    n.tags = QStringLiteral("00001|R&D|00002|<b>");
    n.extratext3 = QStringLiteral("\"x\" & y");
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
    std::function<void(NoteInfo&, const WiredText&)> fill;
};

TEST_F(FooterTest, EveryKindComesBackThroughBothFooters)
{
    const KindCase cases[] = {
        {"plain note with extras", [](NoteInfo& n, const WiredText&) {
             n.priority = 5; n.tags = QStringLiteral("00000|회사"); }},
        {"to-do without date", [](NoteInfo& n, const WiredText&) {
             n.notetype = 1; n.status = -20; }},
        {"done to-do due some day", [](NoteInfo& n, const WiredText&) {
             n.notetype = 1; n.checked = 1; n.nodate = 0; n.duedate = double(kSomedayDueSeconds); }},
        {"to-do at a time, alarm an hour before", [](NoteInfo& n, const WiredText& w) {
             n.notetype = 1; n.nodate = 0; n.duedate = w.date(2024, 2, 29, 23, 59); n.alarm = true;
             n.alarmvalunit = 3; n.alarmvalcount = 0; n.status = -15; n.extraint3 = 7; }},
        {"all-day to-do on weekdays, alarm two days before at 9:00", [](NoteInfo& n, const WiredText& w) {
             n.notetype = 1; n.nodate = 0; n.duedate = w.date(2013, 12, 31); n.extraint1 = 1;
             n.repeatmode = 2; n.repeatdayofweek = {true, true, true, true, true, false, false};
             n.alarm = true; n.alarmvalunit = 2; n.alarmvalcount = 540; }},
        {"to-do every 1,000 days at due time", [](NoteInfo& n, const WiredText& w) {
             n.notetype = 1; n.nodate = 0; n.duedate = w.date(2030, 6, 1, 7, 5); n.repeatmode = 1;
             n.repeatunit = 0; n.repeatcount = 1000; n.alarm = true; n.alarmvalunit = 1; n.alarmvalcount = 0;
             n.status = 5; }},
        {"monthly to-do, alarm a day before", [](NoteInfo& n, const WiredText& w) {
             n.notetype = 1; n.nodate = 0; n.duedate = w.date(2020, 1, 31, 12, 0); n.repeatmode = 1;
             n.repeatunit = 2; n.repeatcount = 3; n.alarm = true; n.alarmvalunit = 4; n.alarmvalcount = 1; }},
        {"solar anniversary", [](NoteInfo& n, const WiredText& w) {
             n.notetype = 3; n.nodate = 0; n.duedate = w.date(1990, 5, 17); n.extraint1 = 1; n.extraint3 = 2;
             n.repeatmode = 1; n.repeatunit = 3; n.repeatcount = 1; n.alarm = true; n.alarmvalunit = 1;
             n.alarmvalcount = 660; }},
        {"lunar anniversary", [](NoteInfo& n, const WiredText& w) {
             n.notetype = 3; n.nodate = 0; n.extraint1 = 1; n.extraint2 = 1;
             n.extratext3 = QStringLiteral("(음) 2013년 01월 05일");
             n.duedate = w.dates->getDuedateFromLunarDuedateStr(n.extratext3);
             n.repeatmode = 1; n.repeatunit = 3; n.repeatcount = 1; }},
        {"diary entry", [](NoteInfo& n, const WiredText&) {
             n.notetype = 4; n.extraint1 = 3; n.extraint2 = 5; n.tags = QStringLiteral("00000|😀|00000|a&b"); }},
    };
    for (const KindCase& c : cases) {
        NoteInfo n;
        n.createdate = w.date(2013, 1, 5, 9, 0);
        n.bgidx = 4;
        n.fontidx = 1;
        n.fontsize = 18;
        c.fill(n, w);
        ASSERT_TRUE(!n.duedate || *n.duedate > 0) << c.name;

        // HTML footer inside note-service markup (carries no creation date).
        const auto fromMarkup = f.getPlainTextFromHTMLforEvernote(
            QStringLiteral("<en-note>Body") + f.getNoteInfoStr(n, 1) + QStringLiteral("</en-note>"));
        ASSERT_TRUE(fromMarkup.ok) << c.name;
        ASSERT_TRUE(fromMarkup.noteInfo.has_value()) << c.name;
        NoteInfo withoutCreated = n;
        withoutCreated.createdate.reset();
        EXPECT_EQ(*fromMarkup.noteInfo, withoutCreated) << c.name;
        EXPECT_EQ(fromMarkup.text, QStringLiteral("Body\n\n")) << c.name;

        // DOCX footer: its text as a document reader sees it.
        QString docx = f.getNoteInfoStrForDocx(n, 0);
        docx.replace(QStringLiteral("</w:p>"), QStringLiteral("\n"));
        docx.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        docx.replace(QStringLiteral("&amp;"), QStringLiteral("&")); // the one entity these values use
        const auto fromDocx = f.getNoteInfo(docx);
        ASSERT_TRUE(fromDocx.has_value()) << c.name;
        EXPECT_EQ(*fromDocx, n) << c.name << "\n" << docx.toStdString();
    }
}

} // namespace
