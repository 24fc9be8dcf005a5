// The folder cache and the virtual folders made from the settings variables.

#include "FolderFixture.h"

#include "model/settingsblock/SettingsBlock.h"
#include "model/settingsblock/WorkerSettings.h"
#include "platform/core/Clock.h"

#include <functional>
#include <thread>

namespace {

// Checks the folder cache behind gDBAccess against the rows of notefolder, and the built-in
// folders made from the settings. Changes to rows show in the cached list only after
// reloadFolderList(), whereas getFolderWithIdx() reads the row itself, so the tests compare the
// two paths. Most tests run a table of steps in order on shared state, and a step's expected
// values build on the steps before it. The last tests cover counts and rows read ahead of time,
// which a later pass may use only while the database is unchanged.
QList<int> idxs(const QList<DBAccess::FolderRef>& folders)
{
    QList<int> out;
    for (const auto& f : folders)
        out << f->idx();
    return out;
}

} // namespace

TEST_F(FolderTest, EmptyTableHoldsOnlyTheAllNotesFolder)
{
    gDBAccess->reloadFolderList();
    const auto list = gDBAccess->getFolderList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0]->idx(), 0);
    EXPECT_EQ(list[0]->title(), "All Notes");
    EXPECT_EQ(gDBAccess->getFolderKeyArray(), QList<int>({0}));
    // An empty table gives 1 here, not 0.
    EXPECT_EQ(gDBAccess->getMaxFolderOrderIdx(), 1);
}

// The cache after each operation: which idx values are at which positions.
TEST_F(FolderTest, CacheAfterEachOperation)
{
    const int a = addFolder("A");
    const int b = addFolder("B");
    // Type -3 with filter 0 is a hidden mirror folder. It must be missing from each expected list
    // below, while the same type with filter 1 is present.
    const int hidden = addRow("Calendar off", 3, -3, 0);
    const int shown = addRow("Calendar on", 4, -3, 1);
    // The last row added here, so the folder "C" inserted by a later step gets idx reminders + 1.
    const int reminders = addRow("Reminders", 5, -4, 1);

    // The two expected lists can differ: deleteFolder() takes a position out of the array but
    // leaves the keys alone until a reload. After deleteFolder(2) the array has lost b, while the
    // keys still hold it.
    struct Step {
        const char* what;
        std::function<void()> run;
        QList<int> array;   // folderArray's idx values
        QList<int> keys;    // keyArray
    };
    const QList<Step> steps = {
        {"first use builds the cache", [] {}, {0, a, b, shown, reminders}, {0, a, b, shown, reminders}},
        {"an insert leaves the cache alone", [&] { addFolder("C"); }, {0, a, b, shown, reminders},
         {0, a, b, shown, reminders}},
        {"deleteFolder takes a position out", [] { gDBAccess->deleteFolder(2); }, {0, a, shown, reminders},
         {0, a, b, shown, reminders}},
        {"deleteFolder out of range changes nothing", [] { gDBAccess->deleteFolder(9); gDBAccess->deleteFolder(-1); },
         {0, a, shown, reminders}, {0, a, b, shown, reminders}},
        {"reload brings the rows back, the new one last", [] { gDBAccess->reloadFolderList(); },
         {0, a, b, shown, reminders, reminders + 1}, {0, a, b, shown, reminders, reminders + 1}},
        {"a moved folder shows after a reload",
         [&] {
             // The arguments are order positions, not idx values. Moving B from its position to
             // A's puts b before a in the lists expected below.
             EXPECT_TRUE(gDBAccess->changeOrderFolderFromOrderIdx(orderOf(b), orderOf(a)));
             gDBAccess->reloadFolderList();
         },
         {0, b, a, shown, reminders, reminders + 1}, {0, b, a, shown, reminders, reminders + 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        // This call builds the cache in the first step, whose run does nothing.
        EXPECT_EQ(idxs(gDBAccess->getFolderList()), step.array);
        EXPECT_EQ(gDBAccess->getFolderKeyArray(), step.keys);
    }
    // After deleteFolder the dictionary still finds the folder until a reload.
    gDBAccess->deleteFolder(1);
    // Position 1 is B by now, because the move above put it before A.
    EXPECT_NE(gDBAccess->getFolderFromDic(b), nullptr);
    gDBAccess->reloadFolderList();
    EXPECT_EQ(gDBAccess->getFolderFromDic(hidden), nullptr);
    EXPECT_NE(gDBAccess->getFolderWithIdx(hidden), nullptr);   // still readable as a row
}

TEST_F(FolderTest, RowReadingsDifferByPath)
{
    // After the title come order position, type, filter, font size and sync. This row stores font
    // size 0 and sync 1, the two values that the readings below treat differently.
    const int mirror = addRow("Work calendar", 1, -3, 1, 0, 1);
    const int list = addRow("Errands", 2, -4, 1, 16, 1);
    const int plain = addRow("Plain", 3, 0, 1052945, 0, 1);

    const auto cachedMirror = gDBAccess->getFolderFromDic(mirror);
    ASSERT_NE(cachedMirror, nullptr);
    EXPECT_FALSE(cachedMirror->sync());          // mirror folders never sync in the cache
    EXPECT_EQ(cachedMirror->fontsize(), 16);     // 0 reads as 16
    EXPECT_TRUE(gDBAccess->getFolderWithIdx(mirror)->sync());
    EXPECT_EQ(gDBAccess->getFolderWithIdx(mirror)->fontsize(), 16);
    // The lookup by title returns the stored 0 unchanged, so its font size cannot be used as it
    // stands, unlike that of the other two readings.
    EXPECT_EQ(gDBAccess->getFolderWithTitle("Work calendar")->fontsize(), 0);

    EXPECT_EQ(gDBAccess->getFolderFromDic(list)->itemcount(), -1);   // filled in by the device later
    // Reading the row gives its stored count, where the cache has -1 until the device has
    // answered.
    EXPECT_EQ(gDBAccess->getFolderWithIdx(list)->itemcount(), 7);

    const auto p = gDBAccess->getFolderWithIdx(plain);
    EXPECT_EQ(p->title(), "Plain");
    EXPECT_EQ(p->filter(), 1052945);
    ASSERT_TRUE(p->regdate().has_value());
    EXPECT_EQ(*p->regdate(), 1781000000.0);
    EXPECT_EQ(gDBAccess->getFolderWithIdx(999), nullptr);
    EXPECT_EQ(gDBAccess->getFolderWithTitle("nothing"), nullptr);
    EXPECT_TRUE(gDBAccess->getFoldersWithTitle("nothing").isEmpty());
}

TEST_F(FolderTest, AllNotesFolderIsSharedByPositionAndIdxButNotByRow)
{
    addFolder("A");
    const auto bySeq = gDBAccess->getFolderSeq(0);
    // Folder references compare by address, so this checks for the same object and not for equal
    // contents.
    EXPECT_EQ(bySeq, gDBAccess->getFolderFromDic(0));
    // The lookup by idx hands out another object even for 0, so a change made to it does not reach
    // the cached folder.
    EXPECT_NE(bySeq, gDBAccess->getFolderWithIdx(0));
    EXPECT_EQ(gDBAccess->getFolderSeq(5), nullptr);
    // A negative position is not out of range: it gives the built-in folder with that idx, here
    // Today. A position past the end gives nullptr, as the line above shows.
    EXPECT_EQ(gDBAccess->getFolderSeq(-2)->idx(), -2);
    EXPECT_EQ(gDBAccess->getFolderFromDic(12345), nullptr);
}

TEST_F(FolderTest, ChangedCachedFolderIsSeenWithoutReload)
{
    const int a = addFolder("Old");
    // This is the cached object itself, so the setters below change what the list shows at once.
    // updateFolderWithFolderData() is still needed to write the row, which the last check reads
    // back.
    auto cached = gDBAccess->getFolderFromDic(a);
    cached->setTitle("New");
    cached->setIconidx(9);
    ASSERT_TRUE(gDBAccess->updateFolderWithFolderData(*cached));
    EXPECT_EQ(gDBAccess->getFolderList().at(1)->title(), "New");
    EXPECT_EQ(gDBAccess->getFolderWithIdx(a)->iconidx(), 9);
}

TEST_F(FolderTest, VirtualFoldersCopyTheSettings)
{
    // The all-notes variables and their Today counterparts get different values throughout, so a
    // folder that copied from the wrong set would fail.
    gSettings.OPT_DEFAULTFOLDERTYPE = 1;
    gSettings.OPT_LISTORDER = 2;
    gSettings.OPT_LISTORDER2 = 1;
    gSettings.OPT_LISTVIEWMODE = 3;
    gSettings.OPT_CALFILTER = 0x101;
    gSettings.OPT_DEFAULTCALENDAR = "cal-1";
    gSettings.OPT_DEFAULTREMINDERLIST = "rem-1";
    gSettings.OPT_DEFAULTFOLDERTHEMETYPE = 1;
    gSettings.OPT_DEFAULTBGIDX = 4;
    gSettings.OPT_DEFAULTFONTIDX = 5;
    gSettings.OPT_DEFAULTFONTSIZE = 0;   // below 1: becomes 16 in the variable
    gSettings.OPT_CALENDARMODERFORALLNOTE = 2;
    gSettings.OPT_DEFAULTSHOWCALENDAR = true;
    gSettings.OPT_TODAYDEFAULTFOLDERTYPE = 3;
    gSettings.OPT_TODAYLISTORDER = 4;
    gSettings.OPT_TODAYLISTORDER2 = 0;
    gSettings.OPT_TODAYCALFILTER = 0x1111111;
    gSettings.OPT_TODAYDEFAULTCALENDAR = "cal-t";
    gSettings.OPT_TODAYDEFAULTREMINDERLIST = "rem-t";
    gSettings.OPT_TODAYDEFAULTFOLDERTHEMETYPE = 2;
    gSettings.OPT_TODAYDEFAULTBGIDX = 6;
    gSettings.OPT_TODAYDEFAULTFONTIDX = 7;
    gSettings.OPT_TODAYDEFAULTFONTSIZE = 20;
    gSettings.OPT_CALENDARMODERFORTODAY = 1;
    gSettings.OPT_TODAYSHOWCALENDAR = false;
    const int f = addFolder("F");
    addNote(f);
    // One note in a folder and one in none: All Notes counts both, hence its itemcount of 2, while
    // the other built-in folders show 0.
    addNote(0);

    struct Row {
        int idx;
        QString title;
        int type, listorder, listorder2, viewmode, filter;
        QString calendar, reminders;
        int itemcount, themetype, bgidx, fontidx, fontsize, calendarmode;
        bool showcalendar;
    };
    // The rows for 0, -1 and -3 share the all-notes variables with some exceptions. Only -1
    // carries the default calendar and reminder list. -3 has view mode 4, calendar mode 0 and no
    // calendar shown, although the variables say 3, 2 and true. Today has view mode 2, which no
    // variable set above supplies.
    const QList<Row> rows = {
        {0, "All Notes", 1, 2, 1, 3, 0x101, "", "", 2, 1, 4, 5, 16, 2, true},
        {-1, "All Notes / No Folder", 1, 2, 1, 3, 0x101, "cal-1", "rem-1", 0, 1, 4, 5, 16, 2, true},
        {-2, "Today / Overdue", 3, 4, 0, 2, 0x1111111, "cal-t", "rem-t", 0, 2, 6, 7, 20, 1, false},
        {-3, "All Notes", 1, 2, 1, 4, 0x101, "", "", 0, 1, 4, 5, 16, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.idx);
        const auto v = gDBAccess->getRootFolder(r.idx);
        EXPECT_EQ(v->idx(), r.idx);
        EXPECT_EQ(v->title(), r.title);
        EXPECT_EQ(v->type(), r.type);
        EXPECT_EQ(v->listorder(), r.listorder);
        EXPECT_EQ(v->listorder2(), r.listorder2);
        EXPECT_EQ(v->listviewmode(), r.viewmode);
        EXPECT_EQ(v->filter(), r.filter);
        EXPECT_EQ(v->defaultCalendar(), r.calendar);
        EXPECT_EQ(v->defaultReminderList(), r.reminders);
        EXPECT_EQ(v->itemcount(), r.itemcount);
        EXPECT_EQ(v->themetype(), r.themetype);
        EXPECT_EQ(v->bgidx(), r.bgidx);
        EXPECT_EQ(v->fontidx(), r.fontidx);
        EXPECT_EQ(v->fontsize(), r.fontsize);
        EXPECT_EQ(v->calendarmode(), r.calendarmode);
        EXPECT_EQ(v->showcalendar(), r.showcalendar);
        EXPECT_FALSE(v->lock());
    }
    EXPECT_EQ(gSettings.OPT_DEFAULTFONTSIZE, 16);
    // Any other idx: only the defaults of a new folder.
    const auto other = gDBAccess->getRootFolder(-7);
    // An unknown idx is not kept: the folder says -1, the same idx as the built-in "No Folder", so
    // the two cannot be told apart by it. The default filter 4369 is 0x1111.
    EXPECT_EQ(other->idx(), -1);
    EXPECT_EQ(other->filter(), 4369);
}

// A worker builds the built-in folders from the settings published at the
// last hand-over: it neither reads gSettings, which the main thread may be
// changing, nor writes it.
TEST_F(FolderTest, WorkersBuildTheBuiltInFoldersFromThePublishedSettings)
{
    gSettings.OPT_LISTORDER = 2;
    gSettings.OPT_TODAYLISTORDER = 3;
    gSettings.OPT_DEFAULTCALENDAR = "published";
    gSettings.OPT_DEFAULTFONTSIZE = 0;
    gSettings.OPT_TODAYDEFAULTFONTSIZE = 0;
    // Fixes what workers see. The assignments after this line stay unknown to them until the next
    // publish.
    WorkerSettings::publish();
    gSettings.OPT_LISTORDER = 5;   // changed on the main thread since
    gSettings.OPT_TODAYLISTORDER = 6;
    gSettings.OPT_DEFAULTCALENDAR = "changed";

    struct Seen {
        int listorder = -1, fontsize = -1;
        QString calendar;
    };
    // Written by the worker and read only after join(), which orders the accesses, so no lock is
    // needed.
    Seen all, noFolder, today;
    std::thread worker([&] {
        const auto a = gDBAccess->getRootFolder(0);
        all = {a->listorder(), a->fontsize(), {}};
        const auto n = gDBAccess->getRootFolder(-1);
        noFolder = {n->listorder(), n->fontsize(), n->defaultCalendar()};
        const auto t = gDBAccess->getRootFolder(-2);
        today = {t->listorder(), t->fontsize(), {}};
    });
    worker.join();
    EXPECT_EQ(all.listorder, 2);
    // The published size is 0 as well; the worker puts 16 into the folder it builds and leaves the
    // variable alone.
    EXPECT_EQ(all.fontsize, 16);
    EXPECT_EQ(noFolder.calendar, "published");
    EXPECT_EQ(today.listorder, 3);
    EXPECT_EQ(today.fontsize, 16);
    EXPECT_EQ(gSettings.OPT_DEFAULTFONTSIZE, 0);   // left to the main thread
    EXPECT_EQ(gSettings.OPT_TODAYDEFAULTFONTSIZE, 0);

    // The main thread reads its own variables and keeps the default size in them.
    EXPECT_EQ(gDBAccess->getRootFolder(0)->listorder(), 5);
    EXPECT_EQ(gDBAccess->getRootFolder(-1)->defaultCalendar(), "changed");
    EXPECT_EQ(gDBAccess->getRootFolder(-2)->listorder(), 6);
    // Corrected by the getRootFolder() calls just above, this time on the main thread, so these
    // two checks have to come after them.
    EXPECT_EQ(gSettings.OPT_DEFAULTFONTSIZE, 16);
    EXPECT_EQ(gSettings.OPT_TODAYDEFAULTFONTSIZE, 16);
}

// Which settings keys a save of each virtual folder lands in.
TEST_F(FolderTest, SavingVirtualFoldersWritesTheirSettings)
{
    // The two flags say which set of variables must take the new values. With both false, as for
    // -3, the save must leave no trace in either.
    struct Case {
        int idx;
        bool allNotesKeys;   // the all-notes variables change
        bool todayKeys;      // the Today variables change
    };
    const QList<Case> cases = {{0, true, false}, {-1, true, false}, {-2, false, true}, {-3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idx);
        // Clears what the previous case saved. The zeros and empty strings expected below for the
        // untouched set rely on this.
        gSettings.clear();
        gSettings.OPT_DEFAULTCALENDAR = "old-cal";
        gSettings.OPT_TODAYDEFAULTCALENDAR = "old-today";
        gSettings.OPT_DEFAULTFONTSIZE = 16;
        // A copy, so the setters change only this object and the settings can change only through
        // the save below.
        Data_Folder f = *gDBAccess->getRootFolder(c.idx);
        f.setType(3);
        f.setListorder(4);
        f.setListorder2(1);
        f.setListviewmode(5);
        f.setFilter(0x10);
        f.setShowcalendar(true);
        f.setCalendarmode(2);
        f.setDefaultCalendar(QString());           // empty: the old identifier stays
        f.setDefaultReminderList("new-rem");
        f.setFontsize(30);                          // fonts are never saved here
        // The save stands first in the condition, so it also runs for -3, where just its return
        // value is ignored.
        ASSERT_TRUE(gDBAccess->updateFolderWithFolderData(f) || c.idx == -3);

        EXPECT_EQ(gSettings.OPT_DEFAULTCALENDAR, "old-cal");
        EXPECT_EQ(gSettings.OPT_TODAYDEFAULTCALENDAR, "old-today");
        EXPECT_EQ(gSettings.OPT_DEFAULTFONTSIZE, 16);
        // For idx 0 this must read the saved 3, and for -2 the 0 left by clear(); the Today checks
        // further down expect the reverse.
        EXPECT_EQ(gSettings.OPT_DEFAULTFOLDERTYPE, c.allNotesKeys ? 3 : 0);
        EXPECT_EQ(gSettings.OPT_LISTORDER, c.allNotesKeys ? 4 : 0);
        EXPECT_EQ(gSettings.OPT_LISTORDER2, c.allNotesKeys ? 1 : 0);
        EXPECT_EQ(gSettings.OPT_LISTVIEWMODE, c.allNotesKeys ? 5 : 0);
        EXPECT_EQ(gSettings.OPT_CALFILTER, c.allNotesKeys ? 0x10 : 0);
        EXPECT_EQ(gSettings.OPT_DEFAULTSHOWCALENDAR, c.allNotesKeys);
        EXPECT_EQ(gSettings.OPT_CALENDARMODERFORALLNOTE, c.allNotesKeys ? 2 : 0);
        EXPECT_EQ(gSettings.OPT_DEFAULTREMINDERLIST, c.allNotesKeys ? "new-rem" : QString());
        EXPECT_EQ(gSettings.OPT_TODAYDEFAULTFOLDERTYPE, c.todayKeys ? 3 : 0);
        EXPECT_EQ(gSettings.OPT_TODAYLISTORDER, c.todayKeys ? 4 : 0);
        EXPECT_EQ(gSettings.OPT_TODAYLISTORDER2, c.todayKeys ? 1 : 0);
        EXPECT_EQ(gSettings.OPT_TODAYCALFILTER, c.todayKeys ? 0x10 : 0);
        EXPECT_EQ(gSettings.OPT_TODAYSHOWCALENDAR, c.todayKeys);
        EXPECT_EQ(gSettings.OPT_CALENDARMODERFORTODAY, c.todayKeys ? 2 : 0);
        EXPECT_EQ(gSettings.OPT_TODAYDEFAULTREMINDERLIST, c.todayKeys ? "new-rem" : QString());
    }
    EXPECT_EQ(count("SELECT count(*) FROM notefolder"), 0);   // -3 wrote no row
}

// Deletions, hiding and saving leave the cache as it is until the next reload.
TEST_F(FolderTest, CacheAfterDeletionsAndSaves)
{
    const int a = addFolder("A");
    const int b = addFolder("B");
    const int c = addFolder("C");
    // Added last, so it has the highest idx. Its row survives being hidden, which is why the
    // folder inserted at the end gets list + 1.
    const int list = addRow("Reminders", 4, -4, 1);

    struct Step {
        const char* what;
        std::function<void()> run;
        QList<int> array;
        QList<int> keys;
    };
    // The deletions take a raw pointer from a reference that may exist only for that one
    // expression, so the pointer is good for the call and no longer.
    const QList<Step> steps = {
        {"first use", [] {}, {0, a, b, c, list}, {0, a, b, c, list}},
        {"the user's deletion leaves the cache alone",
         [&] { EXPECT_TRUE(gDBAccess->deleteFolderByData(gDBAccess->getFolderWithIdx(b).get(), false)); },
         {0, a, b, c, list}, {0, a, b, c, list}},
        {"the reload drops it", [] { gDBAccess->reloadFolderList(); }, {0, a, c, list}, {0, a, c, list}},
        {"hiding a mirror folder through its cached object",
         [&] { EXPECT_TRUE(gDBAccess->deleteFolderByData(gDBAccess->getFolderFromDic(list).get(), true)); },
         {0, a, c, list}, {0, a, c, list}},
        {"a sync run's deletion, then a reload",
         [&] {
             // This reload drops two folders: A, deleted here, and the reminders folder hidden one
             // step earlier, whose change had not reached the list yet. A failed ASSERT leaves
             // only the lambda, so the checks in the loop still run.
             ASSERT_TRUE(gDBAccess->deleteFolderByDataForSync(gDBAccess->getFolderWithIdx(a).get(), true));
             gDBAccess->reloadFolderList();
         },
         {0, c}, {0, c}},
        {"a sync run's insert shows after a reload",
         [&] {
             ASSERT_TRUE(gDBAccess->insertFolderForSync("From the server"));
             gDBAccess->reloadFolderList();
         },
         {0, c, list + 1}, {0, c, list + 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(idxs(gDBAccess->getFolderList()), step.array);
        EXPECT_EQ(gDBAccess->getFolderKeyArray(), step.keys);
        // Each key must lead to the very object in the list. Looking up by position works because
        // keys and array agree after each step here; after deleteFolder() they would not.
        for (int idx : step.keys)
            EXPECT_EQ(gDBAccess->getFolderFromDic(idx), gDBAccess->getFolderList().at(step.keys.indexOf(idx)));
    }
    // The hidden mirror folder is still a row, with filter 0.
    EXPECT_EQ(gDBAccess->getFolderWithIdx(list)->filter(), 0);
}

// The launch counts the overdue items on a worker while it builds the screens;
// the panel's count pass takes them only while the database is as it was read.
TEST_F(FolderTest, OverduePrecountIsTakenOnlyWhileTheDatabaseIsUnchanged)
{
    const int f = addFolder("Due");
    // Due 86400 seconds, one day, before now, so it counts as overdue at once.
    addNote(f, 1, Clock::now() - 86400, 0, 0);   // one overdue to-do
    // The same order as in the panel: the count is set on the folder objects in the cache, and a
    // reload can replace those, so counting has to come after it.
    auto reloadWithCounts = [f] {
        gDBAccess->reloadFolderList();
        gDBAccess->setOverdueCountOfFolderArray();
        return gDBAccess->getFolderFromDic(f)->overdueCount();
    };
    struct Case {
        const char* what;
        std::function<void()> between;   // after the count, before the panel's pass
        int overdue;
    };
    // Notes stay between cases, so the expected counts grow: 1 at the start, 2 after the to-do
    // added here, 3 after the one written from outside. A stale precount would show as one too
    // few.
    const QList<Case> cases = {
        {"nothing changed", [] {}, 1},
        {"an overdue to-do added here", [this, f] { addNote(f, 1, Clock::now() - 3600, 0, 0); }, 2},
        {"an overdue to-do written by another program",
         [this, f] {
             // The new note does not count yet; the UPDATE makes it an overdue to-do. Its
             // condition notetype=0 leaves the two to-dos from before untouched.
             addNoteElsewhere(f);
             // The format 'f' with no decimals writes the time as a plain whole number. The
             // default format would shorten it to six significant digits and shift the due date.
             ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("UPDATE note SET notetype=1, nodate=0, duedate=%1 "
                                                               "WHERE notetype=0")
                                                    .arg(Clock::now() - 86400, 0, 'f', 0)));
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gDBAccess->startOverduePrecount();
        // The count must be complete before the database changes, or the change could already be
        // included in it and the case would prove nothing.
        gDBAccess->waitForOverduePrecount();
        EXPECT_TRUE(gDBAccess->hasOverduePrecount());
        c.between();
        EXPECT_EQ(reloadWithCounts(), c.overdue);
        EXPECT_FALSE(gDBAccess->hasOverduePrecount());   // taken once
        EXPECT_EQ(reloadWithCounts(), c.overdue);        // and a later pass counts afresh
    }
}

// The launch reads the folder list ahead; the reload after the device's answer
// keeps it only while the database is as it was read.
TEST_F(FolderTest, PreloadedListIsKeptOnlyWhileTheDatabaseIsUnchanged)
{
    const int f = addFolder("Due");
    addNote(f, 1, Clock::now() - 86400, 0, 0);   // one overdue to-do
    // Returns the folder object and not its count, so that the test can see by address whether the
    // reload kept the preloaded list.
    auto reloadWithCounts = [f] {
        gDBAccess->reloadFolderList();
        gDBAccess->setOverdueCountOfFolderArray();
        return gDBAccess->getFolderFromDic(f);
    };

    // kept means that the reload shows the same object as the one preloaded. folders includes All
    // Notes, so the single folder "Due" gives 2.
    struct Case {
        const char* what;
        std::function<void()> between;   // after the preload, before the reload
        bool kept;
        int folders;
    };
    // The folder "New" stays for the later cases, which keeps their number at 3. In the last case
    // nothing in the database changes, but the second read ahead replaces the objects of the
    // first, so the one remembered is no longer shown.
    const QList<Case> cases = {
        {"nothing changed", [] {}, true, 2},
        {"a folder added here", [this] { addFolder("New"); }, false, 3},
        {"a note written by another program", [this, f] { addNoteElsewhere(f); }, false, 3},
        {"read ahead once more", [] { gDBAccess->preloadFolderList(); }, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gDBAccess->preloadFolderList();
        const DBAccess::FolderRef preloaded = gDBAccess->getFolderFromDic(f);
        c.between();
        // Holding this reference until the end of the pass keeps its address in use, so the
        // comparison with the next reload cannot be fooled by a new object at the same place.
        const DBAccess::FolderRef shown = reloadWithCounts();
        EXPECT_EQ(shown == preloaded, c.kept);
        EXPECT_EQ(gDBAccess->getFolderList().size(), c.folders);
        // Counted once, whether read ahead or again.
        EXPECT_EQ(gDBAccess->getFolderFromDic(f)->overdueCount(), 1);
        // A later reload reads afresh.
        EXPECT_NE(reloadWithCounts(), shown);
        // Still 1 after the second pass, so a count replaces the earlier one and does not add to
        // it.
        EXPECT_EQ(gDBAccess->getFolderFromDic(f)->overdueCount(), 1);
    }
}

// The launch's count thread reads the folder rows first; the panel's reload
// takes them only while the database is as it was read, and what it shows is
// what a reload reading the rows itself shows.
TEST_F(FolderTest, FolderRowsReadAheadAreTakenOnlyWhileTheDatabaseIsUnchanged)
{
    // The rows include those that the cache treats specially: a hidden one that must be left out,
    // a mirror with sync stored as 1, and a reminder list whose count reads -1. Rows read ahead
    // have to get the same treatment as rows read by the reload.
    const int a = addFolder("A");
    addRow("Calendar off", 3, -3, 0);
    addRow("Calendar on", 4, -3, 1, 0, 1);
    addRow("Reminders", 5, -4, 1);
    addFolder("B");
    // Writes the visible fields as text, because each reload makes new objects and two lists can
    // be compared only by their values.
    auto shown = [] {
        QStringList out;
        for (const DBAccess::FolderRef& f : gDBAccess->getFolderList())
            out << QStringLiteral("%1 %2 o%3 t%4 f%5 s%6 fs%7 n%8 th%9")
                       .arg(f->idx()).arg(f->title()).arg(f->orderidx()).arg(f->type()).arg(f->filter())
                       .arg(f->sync()).arg(f->fontsize()).arg(f->itemcount()).arg(f->themetype());
        return out;
    };
    struct Case {
        const char* what;
        std::function<void()> between;   // after the read ahead, before the reload
        QString seen;                    // in the list shown after it
    };
    // The spaces around the text make it match a whole title with its order position, so " A o1 "
    // does not match "A2". "C" is at 7, after "Reminders" at 5 and "B" at 6.
    const QList<Case> cases = {
        {"nothing changed", [] {}, " A o1 "},
        {"a folder added here", [this] { addFolder("C"); }, " C o7 "},
        {"renamed by another program",
         [this, a] { ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("UPDATE notefolder SET title='A2' WHERE idx=%1").arg(a))); },
         " A2 o1 "},
    };
    // The changes stay for the following cases: the list in the last one holds both "C" and the
    // renamed folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gDBAccess->startOverduePrecount();
        gDBAccess->waitForOverduePrecount();
        // Without rows waiting here, both reloads would read for themselves and the comparison
        // below would prove nothing.
        ASSERT_TRUE(gDBAccess->hasFolderRowsAhead());
        c.between();
        gDBAccess->reloadFolderList();
        // Position 0 is All Notes, so this is the first folder from the table. The reference is
        // kept to show that the second reload built a new object.
        const DBAccess::FolderRef first = gDBAccess->getFolderSeq(1);
        const QStringList afterReadAhead = shown();
        EXPECT_FALSE(gDBAccess->hasFolderRowsAhead());   // taken or dropped, once
        gDBAccess->reloadFolderList();                    // reads the rows itself
        // The main check: whether the rows read ahead were used or dropped, the list must equal
        // the one that a reload reads for itself.
        EXPECT_EQ(afterReadAhead, shown());
        EXPECT_NE(gDBAccess->getFolderSeq(1), first);
        EXPECT_TRUE(afterReadAhead.join(" ").contains(c.seen)) << afterReadAhead.join(" | ").toStdString();
        EXPECT_FALSE(afterReadAhead.join(" ").contains("Calendar off"));
    }
}
