// Grouping of loaded lists into sections, on fixed dates in Seoul (a zone
// without summer time): 2026-06-09 10:00 is "now".

#include "list/sections/ItemDates.h"
#include "list/sections/ListSections.h"
#include "platform/core/Strings.h"
#include "toolkit/dates/FunctionDates.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

double seoul(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("Asia/Seoul")).toSecsSinceEpoch());
}

const FunctionDates& dates()
{
    // Built once, on first use, and shared by the tests; callers get a reference to the same
    // object.
    static const FunctionDates d(QStringLiteral("Asia/Seoul"), QStringLiteral("en_US"));
    return d;
}

const double kNow = seoul(2026, 6, 9, 10);

// For an event (kind 2) due is the start and created is the end, as in "event yesterday 22:00 to
// 01:00". For items without a date, nodate is 1 and created is the only date they carry.
Data_Note item(int kind, const QString& title, NoteDate due = {}, NoteDate created = {}, int nodate = 0,
               int checked = 0, int status = 0, int folder = 0)
{
    Data_Note n;
    n.setNoteType(kind);
    n.setTitle(title);
    n.setDuedate(due);
    n.setCreatedate(created);
    n.setNodate(nodate);
    n.setChecked(checked);
    n.setStatus(status);
    n.setFolderidx(folder);
    return n;
}

// The rows hold positions in the item list, not items, so this must be given the same list that
// was passed to build.
QStringList titlesOf(const ListSections& s, const QList<Data_Note>& items, int section)
{
    QStringList out;
    for (int pos : s.rows[section])
        out << items[pos].title();
    return out;
}

// ---- The to-do slots: every rule, in and out of status mode ----------------------------

struct SlotCase {
    const char* name;
    Data_Note note;
    // The two slots differ only for items with a status: cancelled, on hold, in progress and
    // waiting have slots of their own (10, 9, 3 and 6) in status mode. Without it the first two
    // join the done items in 11 and the others are placed by date.
    int slotAllTab;       // Today tab 0 / an ordinary folder
    int slotStatusTab;    // Today tab 1..4
    // Whether the item adds to the completed count. Slot 11 alone does not decide this: a
    // cancelled to-do can be placed there and is not counted.
    bool counted;
};


std::vector<SlotCase> slotCases()
{
    const double today0 = seoul(2026, 6, 9);
    // Midnight belongs to the new day: a to-do at 23:59:59 on the 9th is in slot 2, one a second
    // later, at exactly this value, in slot 4.
    const double tomorrow0 = seoul(2026, 6, 10);
    const double nextWeek = seoul(2026, 6, 16, 9);
    // Being done comes before the date: "b" is due next week and still goes to 11. Events are
    // judged by their whole span: "i" began yesterday but ends at 01:00 today, so it is in 2,
    // while "r" ended yesterday and is in 0. A passed anniversary goes to 11, not to the overdue
    // slot 1.
    return {
        {"done to-do", item(1, "a", today0 + 3600, {}, 0, 1), 11, 11, true},
        {"done reminder", item(7, "b", nextWeek, {}, 0, 1), 11, 11, true},
        {"cancelled to-do", item(1, "c", nextWeek, {}, 0, 0, -20), 11, 10, false},
        {"on-hold reminder", item(7, "d", nextWeek, {}, 0, 0, -15), 11, 9, false},
        {"to-do today 23:59:59", item(1, "e", seoul(2026, 6, 9, 23, 59, 59)), 2, 2, false},
        {"to-do tomorrow 00:00:00", item(1, "f", tomorrow0), 4, 4, false},
        {"anniversary today", item(3, "g", today0), 2, 2, false},
        {"reminder tomorrow", item(7, "h", tomorrow0 + 7200), 4, 4, false},
        {"event yesterday 22:00 to 01:00", item(2, "i", seoul(2026, 6, 8, 22), seoul(2026, 6, 9, 1)), 2, 2, false},
        {"event over all of today", item(2, "j", seoul(2026, 6, 8, 9), seoul(2026, 6, 10, 3)), 2, 2, false},
        {"event tomorrow", item(2, "k", seoul(2026, 6, 10, 10), seoul(2026, 6, 10, 11)), 4, 4, false},
        {"in-progress to-do next week", item(1, "l", nextWeek, {}, 0, 0, 5), 5, 3, false},
        {"overdue to-do", item(1, "m", seoul(2026, 6, 8, 9)), 1, 1, false},
        {"anniversary next month", item(3, "n", seoul(2026, 7, 9)), 7, 7, false},
        {"anniversary passed", item(3, "o", seoul(2026, 5, 9)), 11, 11, false},
        {"waiting to-do next week", item(1, "p", nextWeek, {}, 0, 0, -5), 5, 6, false},
        {"to-do without date", item(1, "q", {}, today0, 1), 8, 8, false},
        {"event ended yesterday", item(2, "r", seoul(2026, 6, 8, 9), seoul(2026, 6, 8, 10)), 0, 0, false},
        {"some-day to-do", item(1, "s", ItemDates::kSomeDay), 5, 5, false},
        {"event next week", item(2, "t", nextWeek, nextWeek + 3600), 5, 5, false},
        {"note", item(0, "u", {}, today0, 1), 12, 12, false},
        {"diary", item(4, "v", {}, today0, 1), 12, 12, false},
        {"anniversary without date", item(3, "w", {}, today0, 1), 12, 12, false},
        {"holiday", item(8, "x", {}, today0, 1), 12, 12, false},
    };
}

TEST(TodoSlots, EachRuleInBothTabs)
{
    const auto bounds = SectionBuilder::boundsFor(kNow, dates());
    for (const SlotCase& c : slotCases()) {
        bool counted = false;
        EXPECT_EQ(SectionBuilder::todoSlot(c.note, bounds, false, &counted), c.slotAllTab) << c.name;
        EXPECT_EQ(counted, c.counted) << c.name;
        EXPECT_EQ(SectionBuilder::todoSlot(c.note, bounds, true, &counted), c.slotStatusTab) << c.name;
        // The slot may change with the tab, but the completed count must not.
        EXPECT_EQ(counted, c.counted) << c.name;
    }
}

TEST(TodoSlots, SectionsAreTheNonEmptySlotsInOrderWithTitles)
{
    QList<Data_Note> items;
    for (const SlotCase& c : slotCases())
        items << c.note;
    SectionInput in;
    in.viewMode = 2;
    in.folderIdx = 5;
    in.now = kNow;
    ListSections s = SectionBuilder::build(items, in, dates());
    // Slots 3, 6, 9 and 10 are absent, since they are filled only in status mode. From here on a
    // section's position is no longer its slot number, which is why the titles are looked up
    // through indexOf.
    EXPECT_EQ(s.types, (QList<int>{0, 1, 2, 4, 5, 7, 8, 11, 12}));
    // Only "a" and "b" are done, although slot 11 also holds the cancelled "c", the on-hold "d"
    // and the passed anniversary "o".
    EXPECT_EQ(s.completedCount, 2);
    EXPECT_EQ(s.titles.first(), LocalizedString(QStringLiteral("103_06")));
    EXPECT_EQ(s.titles[s.types.indexOf(11)], LocalizedString(QStringLiteral("37_17")));
    EXPECT_EQ(s.titles[s.types.indexOf(7)],
              LocalizedString(QStringLiteral("23_09")) + " (" + LocalizedString(QStringLiteral("38_01")) + ")");
    // The store's order is kept inside a slot.
    EXPECT_EQ(titlesOf(s, items, s.types.indexOf(2)), (QStringList{"e", "g", "i", "j"}));
    // The place found is the overdue to-do "m" in section 1, past the ended event in section 0 and
    // before the items of today in section 2.
    EXPECT_EQ(SectionBuilder::findTodayIndexPath(s, items, SectionMode::Todo, 0, kNow, dates()),
              (IndexPath{1, 0}));

    in.folderIdx = -2;
    in.statusMode = true;
    s = SectionBuilder::build(items, in, dates());
    // In status mode the table fills all 13 slots, so position and slot number agree and
    // titles[11] below is slot 11. Its title is another one than outside status mode.
    EXPECT_EQ(s.types, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(s.titles[11], LocalizedString(QStringLiteral("22_01")));
}

// ---- Diary months ----------------------------------------------------------------------

struct DiaryCase {
    bool ascending;
    // A month's key is year * 100 + month, so June 2026 is 202606. The to-dos share the key 0,
    // which comes last in both orders.
    QList<int> keys;
    QList<QStringList> titles;
    // True where a row shows its date. In a month that is the first row of each day; among the
    // to-dos only the first row has it, though "F" and "D" fall on different days.
    QList<QList<bool>> showDate;
};

TEST(DiarySections, MonthKeysAndDateBlocksInBothOrders)
{
    const QList<Data_Note> source{
        item(0, "A", {}, seoul(2026, 6, 9, 10), 1),     item(4, "B", {}, seoul(2026, 6, 9, 8), 1),
        item(4, "C", {}, seoul(2026, 5, 20, 12), 1),    item(1, "D", {}, seoul(2026, 6, 1, 9), 1),
        item(4, "E", {}, seoul(2026, 6, 1, 12), 1),     item(1, "F", {}, seoul(2026, 6, 2, 9), 1),
    };
    const DiaryCase cases[] = {
        {false, {202606, 202605, 0}, {{"A", "B", "E"}, {"C"}, {"F", "D"}}, {{true, false, true}, {true}, {true, false}}},
        {true, {202605, 202606, 0}, {{"C"}, {"E", "B", "A"}, {"D", "F"}}, {{true}, {true, true, false}, {true, false}}},
    };
    for (const DiaryCase& c : cases) {
        // A copy for each order, because build marks the rows that show a date in the list it is
        // given.
        QList<Data_Note> items = source;
        SectionInput in;
        in.viewMode = 3;
        in.folderIdx = 4;
        in.listorder2 = c.ascending ? 1 : 0;
        in.now = kNow;
        const ListSections s = SectionBuilder::build(items, in, dates());
        // Stops the test on a mismatch, since the loop uses the section number as an index into
        // the expected lists.
        ASSERT_EQ(s.keys, c.keys) << c.ascending;
        for (int sec = 0; sec < s.sectionCount(); ++sec) {
            EXPECT_EQ(titlesOf(s, items, sec), c.titles[sec]) << c.ascending << " section " << sec;
            QList<bool> shows;
            for (int pos : s.rows[sec])
                shows << items[pos].isShowDate();
            EXPECT_EQ(shows, c.showDate[sec]) << c.ascending << " section " << sec;
        }
        EXPECT_EQ(s.titles.last(), LocalizedString(QStringLiteral("23_10")));
        EXPECT_EQ(s.titles.first(), dates().getDateStr2FromDate(c.keys.first()));
    }
}

TEST(DiarySections, EqualDatesKeepTheStoreOrderAndTodayIsTheFirstPastItem)
{
    const double t = seoul(2026, 6, 5, 9);
    QList<Data_Note> items{item(4, "later", {}, seoul(2026, 6, 20), 1), item(4, "one", {}, t, 1),
                           item(4, "two", {}, t, 1), item(4, "three", {}, t, 1)};
    SectionInput in;
    in.viewMode = 3;
    in.now = kNow;
    const ListSections s = SectionBuilder::build(items, in, dates());
    // The default order is newest first, so 20 June comes before the three items of 5 June, which
    // keep their order among themselves.
    EXPECT_EQ(titlesOf(s, items, 0), (QStringList{"later", "one", "two", "three"}));
    // Row 0 lies after now, 9 June, so row 1, "one", is the first item not in the future.
    EXPECT_EQ(SectionBuilder::findTodayIndexPath(s, items, SectionMode::Diary, 0, kNow, dates()),
              (IndexPath{0, 1}));
    EXPECT_FALSE(SectionBuilder::findTodayIndexPath(s, items, SectionMode::Diary, 1, kNow, dates()));

    QList<Data_Note> again{item(4, "x", {}, t, 1), item(4, "y", {}, t, 1), item(4, "z", {}, t, 1)};
    ItemDates::sortByDate(again, true);
    EXPECT_EQ(again[0].title() + again[1].title() + again[2].title(), QStringLiteral("xyz"));
    // The descending sort has to be stable as well; reversing an ascending result would give
    // "zyx".
    ItemDates::sortByDate(again, false);
    EXPECT_EQ(again[0].title() + again[1].title() + again[2].title(), QStringLiteral("xyz"));
}

// ---- Folder grouping ------------------------------------------------------------------------

std::shared_ptr<Data_Folder> folder(int idx, const QString& title, bool lock, int theme)
{
    auto f = std::make_shared<Data_Folder>();
    f->setIdx(idx);
    f->setTitle(title);
    f->setLock(lock);
    f->setThemeidx(theme);
    return f;
}

TEST(FolderSections, LockedFolderHiddenUnderAPasscodeAndEmptySectionsDropped)
{
    // "orphan" names folder 9, which is not among the folders below, and the event has the folder
    // index -2.
    QList<Data_Note> items{item(0, "loose", {}, kNow, 1, 0, 0, 0), item(0, "work1", {}, kNow, 1, 0, 0, 1),
                           item(0, "secret", {}, kNow, 1, 0, 0, 2), item(0, "orphan", {}, kNow, 1, 0, 0, 9),
                           item(2, "meeting", kNow, kNow + 3600, 0, 0, 0, -2), item(0, "work2", {}, kNow, 1, 0, 0, 1)};
    SectionInput in;
    in.viewMode = 1;
    in.folderIdx = 0;
    in.folders = {folder(0, "all", false, 0), folder(1, "Work", false, 3), folder(2, "Secret", true, 4),
                  folder(3, "Empty", false, 5)};
    struct Case {
        bool passcode;
        QStringList titles;
        // A folder's section is keyed by its theme index and not by its own index: "Work" is
        // folder 1 with theme 3, so its key is 3.
        QList<int> keys;
    };
    const Case cases[] = {
        {true, {LocalizedString("23_07"), "Work", LocalizedString("103_02")}, {0, 3, -2}},
        {false, {LocalizedString("23_07"), "Work", "Secret", LocalizedString("103_02")}, {0, 3, 4, -2}},
    };
    for (const Case& c : cases) {
        in.passcodeOn = c.passcode;
        const ListSections s = SectionBuilder::build(items, in, dates());
        EXPECT_EQ(s.titles, c.titles) << c.passcode;
        EXPECT_EQ(s.keys, c.keys) << c.passcode;
        EXPECT_EQ(titlesOf(s, items, 1), (QStringList{"work1", "work2"}));
        // Of the six items "orphan" is left out in both cases, which makes 5; with the passcode
        // on, the locked folder's one item goes too, which makes 4.
        EXPECT_EQ(s.rowCount(), c.passcode ? 4 : 5);
    }
    // The list mode of another folder is not sectioned.
    in.folderIdx = 1;
    EXPECT_TRUE(SectionBuilder::build(items, in, dates()).isEmpty());
}

// ---- A day chosen in the month calendar ---------------------------------------------------------

TEST(ChosenDaySections, FourGroupsTitledByTheDay)
{
    const double day = seoul(2026, 6, 12, 15);
    // The note and the undated to-do have no due date; only their created date ties them to the
    // chosen day.
    QList<Data_Note> items{item(1, "done", day, {}, 0, 1),      item(1, "hold", day, {}, 0, 0, -15),
                           item(2, "event", day, day + 60),     item(3, "anniv", day),
                           item(1, "dated", day),               item(1, "undated", {}, day, 1),
                           item(0, "note", {}, day, 1),         item(7, "cancelled", day, {}, 0, 0, -20)};
    SectionInput in;
    in.viewMode = 2;
    in.folderIdx = 3;
    in.now = kNow;
    in.chosenDay = day;
    const ListSections s = SectionBuilder::build(items, in, dates());
    EXPECT_EQ(s.types, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(s.titles, (QStringList{dates().getFullDateStrFromDate(day), LocalizedString("23_10"),
                                     LocalizedString("37_17"), LocalizedString("31_09")}));
    EXPECT_EQ(titlesOf(s, items, 0), (QStringList{"event", "anniv", "dated"}));
    // Items on hold and cancelled ones share the group of the done item even though statusMode is
    // not set, but only "done" adds to the completed count.
    EXPECT_EQ(titlesOf(s, items, 2), (QStringList{"done", "hold", "cancelled"}));
    EXPECT_EQ(s.completedCount, 1);
}

} // namespace
