/*
 * Checks the list of recently used notes and events, first through its sizing and picture rules
 * alone, then through a live view over the shared store. The view tests write their entries
 * through gDBAccess and build the view afterwards, so its list is filled when makeView returns.
 * Filtering, tapping and clearing go through the view's own handlers. A clear finishes later than
 * its call, so the tests wait until writesPending is 0 before they look at the rows.
 */
#include "Eventually.h"
#include "PanelTestSupport.h"

#include "shell/recent/RecentRules.h"
#include "shell/recent/RecentView.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "store/DBAccess.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/controls/DrawnButton.h"

#include <QFontMetricsF>

namespace {

class RecentViewTest : public PanelTest {
protected:
    // Uses the 246 by 1004 size that the rule test lays out, where the table comes out 224 wide.
    // The view gets only a pointer to rec, which as a fixture member outlives a view held in a
    // test's local.
    std::unique_ptr<RecentView> makeView()
    {
        auto v = std::make_unique<RecentView>();
        v->resize(246, 1004);
        v->setDelegate(&rec);
        settle();
        return v;
    }
    // A failed ASSERT in here returns from this helper only; the calling test runs on, with the
    // failure recorded.
    void record(int noteIdx, bool edited)
    {
        auto n = gDBAccess->getNoteWithIdx(noteIdx);
        ASSERT_TRUE(n);
        ASSERT_TRUE(gDBAccess->addRecentNote(*n, edited, false));
    }
    RecordingDelegate rec;
};

TEST(RecentRules, RowHeightsAndPictures)
{
    EXPECT_EQ(RecentRules::rowHeight(QString(), 224), 34);
    const int one = RecentRules::rowHeight(QStringLiteral("Short"), 224);
    EXPECT_GT(one, 34);
    EXPECT_LE(one, 74);
    const QString longTitle = QStringLiteral("A very long title that wraps over many many lines in the narrow "
                                             "recent column and would be far taller than forty points");
    const int tall = RecentRules::rowHeight(longTitle, 224);
    EXPECT_GT(tall, one);
    // The cap of 74 is the 34 of an empty title's row plus 40, so a title that wraps further no
    // longer makes the row taller.
    EXPECT_LE(tall, 74);
    struct Case {
        int type;
        const char* image;
    };
    for (const Case& c : {Case{1, "list_todo_notetype.png"}, Case{2, "list_event_notetype.png"},
                          Case{3, "list_aniv.png"}, Case{4, "list_diary.png"}, Case{7, "list_reminder_notetype.png"},
                          Case{0, "list.png"}, Case{5, "list.png"}})
        EXPECT_EQ(RecentRules::typeImage(c.type), QString::fromLatin1(c.image));
    EXPECT_EQ(RecentRules::posRect(QRect(0, 44, 224, 50), QPoint(340, 0)), QRect(30, 144, 224, 50));
    // With 246 by 1004 the background spans x 10 to 236 and y 10 to 988. The table lies one unit
    // inside its sides (11 to 235) and ends at 947, five above the filter button at 952.
    const RecentRules::Frames f = RecentRules::frames(246, 1004);
    EXPECT_EQ(f.background, QRect(10, 10, 226, 978));
    EXPECT_EQ(f.clearButton, QRect(148, 20, 70, 24));
    EXPECT_EQ(f.filterButton, QRect(20, 952, 206, 30));
    EXPECT_EQ(f.table, QRect(11, 51, 224, 896));
}

// A title that nearly fills the line it is drawn on keeps a one-line row:
// no empty line opens under it.
TEST(RecentRules, ATitleThatFillsItsLineHasAOneLineRow)
{
    const int table = 224;
    const double drawn = RecentRules::titleWidth(table);
    const QFontMetricsF fm(FunctionAppearance::defaultFontWithSize(14));
    // Short words added while the title still fits the drawn line.
    QString title = QStringLiteral("Plan");
    // Stops when one more word would pass drawn - 2, so the title ends less than one " of" short
    // of that limit; the assertion below makes sure this is close enough to test the edge.
    while (fm.horizontalAdvance(title + QStringLiteral(" of")) <= drawn - 2)
        title += QStringLiteral(" of");
    ASSERT_GT(fm.horizontalAdvance(title), drawn - 20) << "nearly fills the line";
    // Compared with a short title and not with a number, as the line height depends on the font.
    EXPECT_EQ(RecentRules::rowHeight(title, table), RecentRules::rowHeight(QStringLiteral("Short"), table));
    EXPECT_EQ(RecentRules::titleHeight(title, drawn), RecentRules::titleHeight(QStringLiteral("Short"), drawn));
}

TEST_F(RecentViewTest, ListFilterClearAndTap)
{
    const int f = addFolder("Work");
    const int a = addNote(0, f, "Viewed note");
    const int b = addNote(1, f, "Edited to-do with a rather long title that needs two lines");
    const int c = addNote(4, 0, "Diary");
    record(a, false);
    record(b, true);
    record(c, false);
    ASSERT_TRUE(gDBAccess->addRecentEvent(QStringLiteral("Dentist"), QStringLiteral("ev-1"), true, false));
    auto v = makeView();
    ASSERT_EQ(v->recentNoteList().size(), 4);
    // The event was recorded last and comes first in the list.
    EXPECT_EQ(v->recentNoteList()[0].title(), "Dentist");
    EXPECT_EQ(v->rowHeights().size(), 4);
    for (int h : v->rowHeights()) {
        EXPECT_GE(h, 34);
        EXPECT_LE(h, 74);
    }
    png(v.get(), "recent_list");

    // Filter on: edited entries only; off again: all.
    v->OnShowType();
    EXPECT_TRUE(gSettings.OPT_RECENTLISTMODE);
    EXPECT_TRUE(v->filterButton()->isSelected());
    // Left are the to-do recorded as edited and the event, whose first flag was true.
    EXPECT_EQ(v->recentNoteList().size(), 2);
    v->OnShowType();
    EXPECT_EQ(v->recentNoteList().size(), 4);

    // A tap sends the entry; an event's stub carries its identifier.
    v->didSelectRow(0);
    ASSERT_EQ(rec.recentNotes.size(), 1);
    EXPECT_EQ(rec.recentNotes[0].notetype(), 2);
    EXPECT_EQ(rec.recentNotes[0].extratext3(), "ev-1");
    v->didSelectRow(99);
    EXPECT_EQ(rec.recentNotes.size(), 1);

    v->OnClear();
    ASSERT_EVENTUALLY_EQ(v->writesPending(), 0);
    EXPECT_TRUE(v->recentNoteList().isEmpty());
    v->OnClear();   // empty: nothing, no question
    ASSERT_EVENTUALLY_EQ(v->writesPending(), 0);
    EXPECT_TRUE(v->recentNoteList().isEmpty());
}

// A clear the store refuses: the user is told and the rows stay.
TEST_F(RecentViewTest, RefusedClearAlertsAndKeepsTheRows)
{
    const int a = addNote(0, 0, "Viewed note");
    record(a, false);
    ASSERT_TRUE(gDBAccess->addRecentEvent(QStringLiteral("Dentist"), QStringLiteral("ev-1"), true, false));
    // The trigger fires for each row about to be deleted, so it refuses only while there are
    // entries, and ABORT undoes the whole DELETE.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral(
        "CREATE TRIGGER refuse_recent BEFORE DELETE ON recentnote BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    ScriptedAlerts alerts;
    auto v = makeView();
    ASSERT_EQ(v->recentNoteList().size(), 2);
    v->OnClear();
    ASSERT_EVENTUALLY_EQ(v->writesPending(), 0);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, LocalizedString(QStringLiteral("store_write_failed")));
    EXPECT_EQ(v->recentNoteList().size(), 2);
    EXPECT_EQ(gDBAccess->getRecentNoteList(false).size(), 2);
}

TEST_F(RecentViewTest, NothingOfALockedFolderWhileAPasscodeIsSet)
{
    const int locked = addFolder("Secret", 0, true);
    const int open = addFolder("Open");
    const int s = addNote(0, locked, "Secret note");
    const int o = addNote(0, open, "Open note");
    // Recorded before a passcode existed: the store keeps it, the list hides it.
    record(s, true);
    record(o, true);
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    record(s, true);   // with a passcode the store records nothing
    // Both with the passcode and after it is emptied, a fresh view must list the open note alone.
    for (const QString& pass : {QStringLiteral("1234"), QString()}) {
        gSettings.OPT_PASSCODELOCK = pass;
        auto v = makeView();
        for (const Data_Note& n : v->recentNoteList())
            EXPECT_NE(n.folderidx(), locked) << pass.toStdString();
        // Without this count an empty list would pass the loop above.
        EXPECT_EQ(v->recentNoteList().size(), 1);
    }
}

} // namespace
