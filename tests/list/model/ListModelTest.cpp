// The list controller's rules: filters, the request, the kind correction,
// previous / next, the Today tabs and the layout.

#include "list/model/ListLayout.h"
#include "list/model/ListNavigation.h"
#include "list/model/ListRules.h"
#include "list/model/ListScreenRules.h"
#include "list/model/TodoTabs.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/dates/FunctionDates.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

// One FunctionDates serves the whole run, built on first use. The fixed Asia/Seoul zone keeps the
// day bounds expected below independent of the machine's own zone.
const FunctionDates& dates()
{
    static const FunctionDates d(QStringLiteral("Asia/Seoul"), QStringLiteral("en_US"));
    return d;
}

Data_Folder folderOf(int idx, int type, int filter)
{
    Data_Folder f;
    f.setIdx(idx);
    f.setType(type);
    f.setFilter(filter);
    return f;
}

// ---- Filter defaults and the kind correction ------------------------------------------

struct FilterCase {
    const char* name;
    int idx, type, filter;
    // Empty stands for a list without a quick-entry bar. The last case passes it with filter 0x10,
    // and no kind comes back, whereas kind 0 with that same filter is corrected to 1.
    std::optional<int> quickKind;
    int wantFilter;
    // True when the call has to change the folder's filter or type, or finds no kind to offer. The
    // mirror cases replace the filter and still expect false.
    bool wantStore;
    // Empty means the current kind stays as it is.
    std::optional<int> wantKind;   // new quick-entry kind
    int wantType;
};

// Each kind has its own hex digit in the filter: 0x10 to-do (1), 0x100 diary (4), 0x1000
// anniversary (3), 0x10000 event (2), 0x1000000 reminder (7). When the current kind's digit is
// missing, the rules pick one that is set. For example, 0x1010000 with kind 4 has both reminders
// and events, and gives 7.
TEST(ListRules, FilterDefaultsAndKindCorrection)
{
    const FilterCase cases[] = {
        {"all notes default (no events bit)", 0, 0, 0, 0, 0x101111, true, {}, 0},
        {"no category default", -1, 0, 0, 0, 0x101111, true, {}, 0},
        {"today default", -2, 1, 0, 1, 0x1111111, true, {}, 1},
        {"folder default", 5, 0, 0, 0, 0x1111, true, {}, 0},
        {"filter kept", 5, 0, 0x10, 1, 0x10, false, {}, 0},
        {"note kind not allowed: to-do", 5, 0, 0x10, 0, 0x10, true, 1, 1},
        {"diary before reminders", 5, 0, 0x1000100, 1, 0x1000100, true, 4, 4},
        {"reminders before events", 5, 0, 0x1010000, 4, 0x1010000, true, 7, 7},
        {"events before anniversaries", 5, 0, 0x11000, 1, 0x11000, true, 2, 2},
        {"anniversaries last", 5, 0, 0x1000, 1, 0x1000, true, 3, 3},
        {"today: notes and reminders give reminders", -2, 1, 0x1000001, 1, 0x1000001, true, 7, 7},
        {"nothing allowed: stored only", 5, 0, 0x100000, 1, 0x100000, true, {}, 0},
        {"calendar mirror", 7, -3, 0x1111, 0, 0x10000, false, {}, -3},
        {"reminder mirror", 8, -4, 0, 0, 0x1000000, false, {}, -4},
        {"no bar, no correction", 5, 0, 0x10, {}, 0x10, false, {}, 0},
    };
    for (const FilterCase& c : cases) {
        // Every case needs a fresh folder, because prepareRequest writes the corrected filter and
        // type back into the one it is given.
        Data_Folder f = folderOf(c.idx, c.type, c.filter);
        ListRules::RequestInput in;
        in.quickKind = c.quickKind;
        const auto plan = ListRules::prepareRequest(f, in, dates());
        EXPECT_EQ(plan.request.filter, c.wantFilter) << c.name;
        // The request and the folder must carry the same filter, or the list would be read with
        // one setting and stored with another.
        EXPECT_EQ(f.filter(), c.wantFilter) << c.name;
        EXPECT_EQ(plan.storeFolder, c.wantStore) << c.name;
        EXPECT_EQ(plan.newQuickKind, c.wantKind) << c.name;
        EXPECT_EQ(f.type(), c.wantType) << c.name;
    }
}

TEST(ListRules, StatusWindowAndTodayView)
{
    // A time in mid-afternoon, so the test shows that the window starts at that day's midnight and
    // not at the chosen moment.
    const double day = double(QDateTime(QDate(2026, 6, 12), QTime(15, 30), QTimeZone("Asia/Seoul")).toSecsSinceEpoch());
    const double begin = double(QDateTime(QDate(2026, 6, 12), QTime(0, 0), QTimeZone("Asia/Seoul")).toSecsSinceEpoch());
    Data_Folder today = folderOf(-2, 1, 0x1111111);
    ListRules::RequestInput in;
    in.todayTab = 3;
    in.searchWord = QStringLiteral("milk");
    in.selectedTag = QStringLiteral("home");
    auto plan = ListRules::prepareRequest(today, in, dates());
    EXPECT_EQ(plan.request.status, 3);
    EXPECT_EQ(plan.request.searchWord, QStringLiteral("milk"));
    EXPECT_EQ(plan.request.selectedTag, QStringLiteral("home"));
    // No day has been chosen yet, so the request has no date window.
    EXPECT_FALSE(plan.request.beginDate);

    Data_Folder other = folderOf(4, 0, 0x1111);
    // The input still holds todayTab 3 from above, which is what makes the status of 0 below
    // meaningful.
    in.chosenDay = day;
    plan = ListRules::prepareRequest(other, in, dates());
    EXPECT_EQ(plan.request.status, 0);   // tabs only in Today
    EXPECT_EQ(plan.request.beginDate, begin);
    // The window ends on the day's last second: midnight plus 86399 is 23:59:59.
    EXPECT_EQ(plan.request.endDate, begin + 86399);

    today.setListorder(0);
    today.setListviewmode(4);
    // The Today folder is changed in place, order 0 to 3 and view mode 4 to 2. The same view mode
    // 4 survives in the other folder below.
    ListRules::applyTodayView(today);
    EXPECT_EQ(today.listorder(), 3);
    EXPECT_EQ(today.listviewmode(), 2);
    other.setListviewmode(4);
    ListRules::applyTodayView(other);
    EXPECT_EQ(other.listviewmode(), 4);
}

// ---- Previous / next --------------------------------------------------------------------

Data_Note n(int idx, int kind)
{
    Data_Note d;
    d.setNoteType(kind);
    d.setIdx(idx);
    return d;
}

TEST(ListNavigation, NextAndPreviousSkipEventsAndReminders)
{
    // 10 note, -2 event, 11 to-do, -1 reminder, 12 diary, 13 note
    const QList<Data_Note> items{n(10, 0), n(-2, 2), n(11, 1), n(-1, 7), n(12, 4), n(13, 0)};
    // In next and prev, -1 means there is no such note.
    struct Case {
        int idx, next, prev;
    };
    // From 10 the walk passes over -2 and lands on 11; from 11 it passes over -1 and lands on 12.
    // The idx 99 is not in the list, so both directions give -1.
    for (const Case c : {Case{10, 11, -1}, Case{11, 12, 10}, Case{12, 13, 11}, Case{13, -1, 12}, Case{99, -1, -1}}) {
        EXPECT_EQ(ListNavigation::nextNoteIdx(items, nullptr, c.idx), c.next) << c.idx;
        EXPECT_EQ(ListNavigation::prevNoteIdx(items, nullptr, c.idx), c.prev) << c.idx;
    }

    // Sections [10, -2, 11, -1, 12] and [13]: a reminder (idx -1) ends its section's walk.
    ListSections s;
    // Rows hold positions in items, not idx values: position 4 is the diary with idx 12.
    s.rows = {{0, 1, 2, 3, 4}, {5}};
    EXPECT_EQ(ListNavigation::nextNoteIdx(items, &s, 10), 11);
    // The reminder after 11 stops the first section, so the walk goes on in the second and 12 is
    // never reached. Without sections the answer was 12.
    EXPECT_EQ(ListNavigation::nextNoteIdx(items, &s, 11), 13);
    EXPECT_EQ(ListNavigation::prevNoteIdx(items, &s, 13), 12);
    // Going back from 12 meets the reminder at once, and no earlier section is left.
    EXPECT_EQ(ListNavigation::prevNoteIdx(items, &s, 12), -1);
    EXPECT_EQ(ListNavigation::rowOf(items, &s, 13), (IndexPath{1, 0}));
    // Without sections everything counts as section 0, and the row is the position in items.
    EXPECT_EQ(ListNavigation::rowOf(items, nullptr, 13), (IndexPath{0, 5}));
}

TEST(ListNavigation, SeventhTileIsRowTwoPositionZero)
{
    QList<Data_Note> items;
    for (int i = 1; i <= 8; ++i)
        items << n(i, 0);
    // Tiles stand three to a row: idx 7 is at position 6, so row 6 / 3 = 2 and place 6 % 3 = 0.
    EXPECT_EQ(ListNavigation::tileOf(items, 7), (ListNavigation::TilePosition{2, 0}));
    EXPECT_EQ(ListNavigation::tileOf(items, 5), (ListNavigation::TilePosition{1, 1}));
    EXPECT_FALSE(ListNavigation::tileOf(items, 70));
}

// ---- Today tabs ------------------------------------------------------------------------

TEST(TodoTabs, ChangeOnlyBadgesAndHoverColumns)
{
    // The settings are global: clearing them here makes tab 0 the current one, and clearing them
    // at the end keeps the chosen tab from leaking into other tests.
    gSettings.clear();
    EXPECT_FALSE(TodoTabs::select(0));   // already current
    EXPECT_TRUE(TodoTabs::select(2));
    EXPECT_EQ(gSettings.OPT_TODAYMODE, 2);
    EXPECT_FALSE(TodoTabs::select(2));
    // The two counts go to tabs 1 and 2; the other tabs show 0.
    EXPECT_EQ(TodoTabs::badges(4, 7), (QVariantList{0, 4, 7, 0, 0}));
    EXPECT_EQ(TodoTabs::titles().size(), 5);

    struct Hover {
        double x, y;
        int tab;
    };
    // Tabs are 86 wide, so x 85.9 is tab 0, 86 is tab 1 and 430 (5 * 86) is past the last. The
    // outer edges are excluded: x 0, y 10 and y 60 all give -1.
    for (const Hover h : {Hover{1, 20, 0}, Hover{85.9, 20, 0}, Hover{86, 20, 1}, Hover{171, 59, 1},
                          Hover{258, 30, 3}, Hover{429, 30, 4}, Hover{430, 30, -1}, Hover{0, 30, -1},
                          Hover{100, 10, -1}, Hover{100, 60, -1}, Hover{100, 59.9, 1}}) {
        EXPECT_EQ(TodoTabs::tabAt(h.x, h.y, 50), h.tab) << h.x << "," << h.y;
    }
    gSettings.clear();
}

// ---- Background, add button, layout --------------------------------------------------------

TEST(ListScreenRules, BackgroundsAndAddButton)
{
    using namespace ListScreenRules;
    BackgroundInput in;
    in.folderIdx = -2;
    in.todayTab = 1;
    EXPECT_EQ(backgroundFor(in).kind, Background::TodayEmpty);
    EXPECT_FALSE(backgroundFor(in).separators);
    in.searchEmpty = false;
    EXPECT_EQ(backgroundFor(in).kind, Background::TodayStretched);
    in = {};
    in.folderIdx = 9;
    in.folderType = -3;
    EXPECT_EQ(backgroundFor(in).kind, Background::NoCalendarAccess);
    EXPECT_FALSE(backgroundFor(in).quickEntryEnabled);
    // The grant alone lifts the calendar refusal. It does not cover reminders, so type -4 below is
    // still refused with it set.
    in.calendarGrant = 1;
    in.viewMode = 0;
    EXPECT_EQ(backgroundFor(in).kind, Background::Clear);
    in.folderType = -4;
    EXPECT_EQ(backgroundFor(in).kind, Background::NoReminderAccess);
    in.folderType = 0;
    in.viewMode = 2;
    EXPECT_EQ(backgroundFor(in).kind, Background::TodoStretched);
    in.viewMode = 3;
    EXPECT_EQ(backgroundFor(in).kind, Background::White);

    // With the third argument true the same Today folder gives NewNote instead, while a reminder
    // folder (-4) adds a reminder even then.
    EXPECT_EQ(addActionFor(-2, 1, false, true), AddAction::SubmitQuickEntry);
    EXPECT_EQ(addActionFor(-2, 1, true, true), AddAction::NewNote);
    // Only the last argument differs from the next line: false refuses the calendar, true adds an
    // event.
    EXPECT_EQ(addActionFor(5, -3, false, false), AddAction::RefuseCalendar);
    EXPECT_EQ(addActionFor(5, -3, false, true), AddAction::AddEvent);
    EXPECT_EQ(addActionFor(5, 7, false, true), AddAction::AddReminder);
    EXPECT_EQ(addActionFor(5, -4, true, true), AddAction::AddReminder);
    EXPECT_EQ(addActionFor(5, -1, false, true), AddAction::KindMenu);
    EXPECT_EQ(addActionFor(0, 4, false, true), AddAction::NewNote);
}

TEST(ListLayout, FramesInBothOrientations)
{
    ListLayoutInput in;
    in.height = 960;
    in.viewTitleWidth = 60;
    in.sortTitleWidth = 30;
    ListLayout l = ListLayout::compute(in);
    EXPECT_EQ(l.bottomBar, QRect(8, 906, 430, 46));
    // The table fills the space between quick entry and bottom bar: 62 + 44 = 106 at the top, 906
    // at the bottom, so 800 high.
    EXPECT_EQ(l.table, QRect(8, 106, 430, 800));
    EXPECT_EQ(l.quickEntry, QRect(8, 62, 430, 44));
    // Buttons are laid out from the right edge, 8 + 430 = 438. Each takes its title width plus 60
    // and is drawn 10 narrower: 30 gives a slot of 90 and a button of 80. The view button
    // therefore moves when the sort title changes width.
    EXPECT_EQ(l.sortButton, QRect(438 - 90 - 10, 917, 80, 26));
    EXPECT_EQ(l.viewButton, QRect(438 - 90 - 120 - 10, 917, 110, 26));

    in.isToday = true;
    l = ListLayout::compute(in);
    // Today shifts quick entry and table down by 50, and the table loses the same 50 in height so
    // that it still ends at 906.
    EXPECT_EQ(l.table, QRect(8, 156, 430, 750));
    EXPECT_EQ(l.quickEntry, QRect(8, 112, 430, 44));

    in.calendarOpen = true;
    in.portrait = false;
    in.height = 704;
    l = ListLayout::compute(in);
    // The calendar starts at 62 although isToday is still set, so the 50 of the Today shift is not
    // added here.
    EXPECT_EQ(l.calendar, QRect(8, 62, 430, 280));
    // Quick entry sits under the calendar at 62 + 280 = 342, and the table follows at 386. Its
    // height of 264 ends it at 650, again 54 above the bottom.
    EXPECT_EQ(l.table, QRect(8, 386, 430, 704 - 100 - 280 - 60));
    in.quickEntryEditing = true;
    in.keyboardCY = 400;
    l = ListLayout::compute(in);
    EXPECT_TRUE(l.quickEntryRaised);
    // Unraised, the quick entry would end at 342 + 44 = 386, which is 18 below the limit of 368,
    // so it moves up by 18 to 324.
    EXPECT_EQ(l.quickEntry.y(), 342 - (386 - 368));
}

} // namespace
