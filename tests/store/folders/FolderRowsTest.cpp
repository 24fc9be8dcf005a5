// Folder rows: inserts, rewrites, title clean-up, order and overdue counts.

#include "FolderFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "model/settingsblock/SettingsBlock.h"

#include <functional>

// Neighbouring arguments get different values, so two that were swapped on the way to their
// columns would show up here.
TEST_F(FolderTest, InsertWritesEveryColumnAndTakesTheNextOrderIndex)
{
    const int idx = gDBAccess->insertFolderWithTitle("Work", "cal", "rem", 3, 4, true, 5, 18, 6, 1, 2, 1, false, 1,
                                                     2, 0x11);
    ASSERT_GT(idx, 0);
    const auto f = gDBAccess->getFolderWithIdx(idx);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Work");
    EXPECT_EQ(f->defaultCalendar(), "cal");
    EXPECT_EQ(f->defaultReminderList(), "rem");
    EXPECT_EQ(f->iconidx(), 3);
    EXPECT_EQ(f->themeidx(), 4);
    EXPECT_TRUE(f->lock());
    EXPECT_EQ(f->fontidx(), 5);
    EXPECT_EQ(f->fontsize(), 18);
    EXPECT_EQ(f->bgidx(), 6);
    EXPECT_EQ(f->listviewmode(), 1);
    EXPECT_EQ(f->listorder(), 2);
    EXPECT_EQ(f->listorder2(), 1);
    EXPECT_FALSE(f->sync());
    EXPECT_EQ(f->type(), 1);
    EXPECT_EQ(f->themetype(), 2);
    EXPECT_EQ(f->filter(), 0x11);
    // SetUp left no folders, so the first insert gets order index 1.
    EXPECT_EQ(f->orderidx(), 1);
    // The clock is pinned, which makes an exact comparison of times possible.
    EXPECT_EQ(*f->regdate(), Clock::now());
    EXPECT_EQ(TestDB::scalar(dbPath(), QStringLiteral("SELECT desc FROM notefolder WHERE idx=%1").arg(idx)), "");
}

// A title is not a key: the second insert adds a row one place further on, and a lookup by title
// alone gives the earlier row, while the plural lookup gives both.
TEST_F(FolderTest, SameTitleTwiceGivesTwoRowsInOrder)
{
    const int a = addFolder("Twin");
    const int b = addFolder("Twin");
    EXPECT_EQ(orderOf(b), orderOf(a) + 1);
    EXPECT_EQ(gDBAccess->getFolderWithTitle("Twin")->idx(), a);
    EXPECT_EQ(gDBAccess->getFoldersWithTitle("Twin").size(), 2);
}

// The caller passes only a title, and it is cleaned like any other: outer spaces go and the text
// ends at the line break. The returned object is checked first, then the row is read again to show
// that the defaults were really stored.
TEST_F(FolderTest, InsertForSyncUsesTheFixedDefaults)
{
    const auto f = gDBAccess->insertFolderForSync("  From server\nsecond line");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "From server");
    EXPECT_EQ(f->orderidx(), 1);
    EXPECT_EQ(*f->regdate(), Clock::now());
    const auto stored = gDBAccess->getFolderWithIdx(f->idx());
    EXPECT_EQ(stored->themeidx(), 1);
    EXPECT_EQ(stored->iconidx(), 1);
    EXPECT_EQ(stored->fontsize(), 16);
    EXPECT_EQ(stored->filter(), 1052945);
    EXPECT_TRUE(stored->sync());
}

// Titles are cleaned the same way by the insert and by both updates; bound
// values keep quotes and non-Latin letters intact.
TEST_F(FolderTest, TitlesAreCleanedAlikeOnInsertAndUpdate)
{
    struct Case {
        QString given, stored;
    };
    const QList<Case> cases = {
        {QStringLiteral("Say \"hi\" it's 'ok'; DROP TABLE note;--"), QStringLiteral("Say \"hi\" it's 'ok'; DROP TABLE note;--")},
        {QStringLiteral("한국어 폴더 · Ελληνικά · 日本語"), QStringLiteral("한국어 폴더 · Ελληνικά · 日本語")},
        {QStringLiteral("  /Plans:\nsecond line"), QStringLiteral("Plans")},
        {QStringLiteral("tab\there"), QStringLiteral("tabhere")},
        {QString(), QStringLiteral("No title")},
    };
    // Rows from earlier cases stay in the table, so the stored titles must differ from one another
    // for the lookup by title to find this case's row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        const int idx = addFolder(c.given);
        ASSERT_GT(idx, 0);
        EXPECT_EQ(gDBAccess->getFolderWithIdx(idx)->title(), c.stored);
        EXPECT_EQ(gDBAccess->getFolderWithTitle(c.stored)->idx(), idx);

        ASSERT_TRUE(gDBAccess->updateFolderWithIdx(idx, c.given, "", "", 0, 0, false, 0, 16, 0, 0, 0, 0, true, 0,
                                                   0, "", 1052945));
        EXPECT_EQ(gDBAccess->getFolderWithIdx(idx)->title(), c.stored);

        Data_Folder f = *gDBAccess->getFolderWithIdx(idx);
        f.setTitle(c.given);
        ASSERT_TRUE(gDBAccess->updateFolderWithFolderData(f));
        // This update also writes the cleaned title back into the object it was given, which is
        // why the raw title has to be set again before the sync update below.
        EXPECT_EQ(f.title(), c.stored);
        EXPECT_EQ(gDBAccess->getFolderWithIdx(idx)->title(), c.stored);

        f.setTitle(c.given);
        ASSERT_TRUE(gDBAccess->updateFolderWithFolderDataForSync(f));
        EXPECT_EQ(gDBAccess->getFolderWithIdx(idx)->title(), c.stored);
    }
    // The title holding SQL text was stored as text only: the note table is still there and still
    // empty.
    EXPECT_EQ(count("SELECT count(*) FROM note"), 0);
    EXPECT_TRUE(TestDB::hasTable(dbPath(), "note"));
}

TEST_F(FolderTest, UpdatesKeepWhatTheyDoNotWrite)
{
    const int idx = addFolder("Keep");
    // These three columns have no argument in updateFolderWithIdx, so they are set by SQL to
    // values that a careless rewrite of the row would lose.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral(
        "UPDATE notefolder SET calendarmode=3, showcalendar=1, orderidx=9 WHERE idx=%1").arg(idx)));
    // Index 0 stands for no stored row, so the update reports failure.
    EXPECT_FALSE(gDBAccess->updateFolderWithIdx(0, "x", "", "", 0, 0, false, 0, 16, 0, 0, 0, 0, true, 0, 0, "", 1));
    ASSERT_TRUE(gDBAccess->updateFolderWithIdx(idx, "Kept", "c", "r", 7, 8, true, 1, 20, 2, 3, 4, 1, false, 2, 1,
                                               "about", 0x1));
    auto f = gDBAccess->getFolderWithIdx(idx);
    EXPECT_EQ(f->orderidx(), 9);
    EXPECT_EQ(f->calendarmode(), 3);
    EXPECT_TRUE(f->showcalendar());
    EXPECT_EQ(f->iconidx(), 7);
    EXPECT_EQ(f->fontsize(), 20);
    EXPECT_EQ(TestDB::scalar(dbPath(), QStringLiteral("SELECT desc FROM notefolder WHERE idx=%1").arg(idx)), "about");

    // The sync run's save leaves the calendar settings alone.
    f->setCalendarmode(0);
    f->setShowcalendar(false);
    // Unlike the calendar settings, the order index is written by this save: 9 becomes 2 while
    // calendarmode stays 3.
    f->setOrderidx(2);
    ASSERT_TRUE(gDBAccess->updateFolderWithFolderDataForSync(*f));
    f = gDBAccess->getFolderWithIdx(idx);
    EXPECT_EQ(f->calendarmode(), 3);
    EXPECT_EQ(f->orderidx(), 2);
    Data_Folder zero;
    zero.setIdx(0);
    EXPECT_FALSE(gDBAccess->updateFolderWithFolderDataForSync(zero));
}

// Index 0 counts all notes, including the one without a folder, so 2 + 1 = 3. Index -1 counts only
// notes whose folderidx is 0, here 1. A real index counts its own notes whatever their type, and
// an index with no folder gives 0.
TEST_F(FolderTest, NoteCountsPerFolder)
{
    const int a = addFolder("A");
    addNote(a);
    addNote(a, 1);
    addNote(0);
    EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(0), 3);
    EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(-1), 1);
    EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(a), 2);
    EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(a + 1), 0);
}

// The count for index 0 is kept between calls, so it must notice changes that come by different
// routes. The steps share one database and each expected number builds on the step before: 1, then
// 2, 1, 2, 0, 0, 1. Reordering or removing a step changes the later numbers.
TEST_F(FolderTest, TheKeptAllNotesCountFollowsEveryChange)
{
    const int a = addFolder("A");
    addNote(a);
    EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(0), 1);
    EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(0), 1);   // kept
    struct Step {
        const char* what;
        std::function<void()> change;
        int expected;
    };
    const Step steps[] = {
        {"insert through the store", [&] { addNote(a); }, 2},
        {"delete through the store", [&] { ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM note WHERE idx=1"))); }, 1},
        {"insert by another connection", [&] { addNoteElsewhere(a); }, 2},
        {"delete all by another connection",
         [&] { TestDB::exec(dbPath(), QStringLiteral("DELETE FROM note")); }, 0},
        {"a rolled-back insert", [&] {
             // The transaction is opened and undone with plain SQL, not with the store's
             // transaction calls, and the count is asked for only after the rollback. The inserted
             // note must leave no trace in it.
             ASSERT_TRUE(gDBAccess->exec(QStringLiteral("BEGIN")));
             addNote(a);
             ASSERT_TRUE(gDBAccess->exec(QStringLiteral("ROLLBACK")));
         }, 0},
        {"insert after the rollback", [&] { addNote(a); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Asked twice: the first call has to notice the change, the second must give the same
        // number with nothing changed in between.
        EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(0), step.expected);
        EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(0), step.expected);
    }
}

// ---- Order -------------------------------------------------------------------

TEST_F(FolderTest, ReorderSequences)
{
    // The arguments are order indexes, not folder idx values. Moving down closes the space left
    // behind: for 2 to 4, the rows at 3 and 4 drop to 2 and 3 and the moved row takes 4. Moving up
    // pushes every other row from the target onwards up by one, even those past the old place: for
    // 4 to 2, the rows at 2, 3 and 5 become 3, 4 and 6, so 5 stays empty. Equal values change
    // nothing and return false.
    struct Case {
        const char* what;
        int from, to;
        QList<int> after;   // orderidx of the five folders (made at 1..5)
        bool moved;
    };
    const QList<Case> cases = {
        {"down: 2 to 4", 2, 4, {1, 4, 2, 3, 5}, true},
        {"up: 4 to 2 leaves a gap", 4, 2, {1, 3, 4, 2, 6}, true},
        {"first to last", 1, 5, {5, 1, 2, 3, 4}, true},
        {"last to first", 5, 1, {2, 3, 4, 5, 1}, true},
        {"equal values", 3, 3, {1, 2, 3, 4, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM notefolder"));
        QList<int> ids;
        for (int i = 1; i <= 5; ++i)
            ids << addRow(QStringLiteral("F%1").arg(i), i);
        EXPECT_EQ(gDBAccess->changeOrderFolderFromOrderIdx(c.from, c.to), c.moved);
        QList<int> got;
        // Read in creation order, so each position in the list follows one folder, not one place
        // on screen.
        for (int id : ids)
            got << orderOf(id);
        EXPECT_EQ(got, c.after);
        EXPECT_EQ(gDBAccess->transactionDepth(), 0);
    }
    // Moving 4 to 2 gives the set of indexes 1, 2, 3, 4, 6.
    ASSERT_TRUE(gDBAccess->exec("DELETE FROM notefolder"));
    for (int i = 1; i <= 5; ++i)
        addRow(QStringLiteral("G%1").arg(i), i);
    EXPECT_TRUE(gDBAccess->changeOrderFolderFromOrderIdx(4, 2));
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT group_concat(orderidx) FROM (SELECT orderidx FROM notefolder ORDER BY orderidx)"),
              "1,2,3,4,6");
}

// A row that shares its order index with another taking part is moved to one past the highest
// index. With three rows at 1, the first goes to 2, the second to 3, and the last keeps 1 because
// nothing shares it any more. Mirror folders (types -3 and -4) with filter 0 are hidden: they
// cause no clash and are not moved, but their index counts towards the highest, so 1, 1 and a
// hidden 7 give 8, 1, 7.
TEST_F(FolderTest, DuplicateOrderRepair)
{
    struct Case {
        const char* what;
        QList<int> orders;   // per row, in table order
        QList<int> types;
        QList<int> filters;
        QList<int> after;
        DBAccess::OrderRepair result;
        bool refused = false;   // the store refuses to move the second row (after the first moved)
    };
    using R = DBAccess::OrderRepair;
    const QList<Case> cases = {
        {"three at 1", {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {2, 3, 1}, R::Repaired},
        {"no clash", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, R::Unchanged},
        {"a hidden mirror folder neither moves nor counts", {1, 1, 2}, {0, -3, 0}, {1, 0, 1}, {1, 1, 2}, R::Unchanged},
        {"a shown mirror folder takes part", {2, 2}, {-4, 0}, {1, 1}, {3, 2}, R::Repaired},
        {"the hidden one still counts for the next index", {1, 1, 7}, {0, 0, -3}, {1, 1, 0}, {8, 1, 7}, R::Repaired},
        {"a refused write leaves every place as it was", {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, R::Failed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM notefolder"));
        QList<int> ids;
        for (int i = 0; i < c.orders.size(); ++i)
            ids << addRow(QStringLiteral("D%1").arg(i), c.orders[i], c.types[i], c.filters[i]);
        if (c.refused) {
            // The trigger belongs to this connection only and refuses the second row's update.
            // ABORT undoes just that one statement, so the first row gets its old number back only
            // if the repair rolls back its whole transaction.
            ASSERT_TRUE(gDBAccess->exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.notefolder "
                                                       "WHEN NEW.idx = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                            .arg(ids[1])));
        }
        EXPECT_EQ(gDBAccess->checkDuplicateOrderIdx(), c.result);
        QList<int> got;
        for (int id : ids)
            got << orderOf(id);
        EXPECT_EQ(got, c.after);
        if (c.refused) {
            // The trigger has to go before the retry, and before the next case empties and refills
            // the table.
            ASSERT_TRUE(gDBAccess->exec("DROP TRIGGER temp.refuse"));
            EXPECT_EQ(gDBAccess->checkDuplicateOrderIdx(), R::Repaired);   // tried again, it goes through
        }
        EXPECT_EQ(gDBAccess->checkDuplicateOrderIdx(), R::Unchanged);   // a later call finds nothing
    }
}

// A move made inside a transaction must join it rather than commit it. The depth is still 1
// afterwards, and the caller's rollback takes the move back with everything else.
TEST_F(FolderTest, OrderMoveInsideACallersTransactionKeepsItOpen)
{
    const int a = addRow("A", 1);
    const int b = addRow("B", 2);
    ASSERT_TRUE(gDBAccess->beginTransaction());
    EXPECT_TRUE(gDBAccess->changeOrderFolderFromOrderIdx(2, 1));
    EXPECT_EQ(gDBAccess->transactionDepth(), 1);
    gDBAccess->rollbackTransaction();
    EXPECT_EQ(orderOf(a), 1);
    EXPECT_EQ(orderOf(b), 2);
}

// ---- Overdue counts --------------------------------------------------------------

TEST_F(FolderTest, OverdueCountsByBadgeMode)
{
    // Clock is pinned at 2026-06-09 (see StoreTest); day bounds in local time.
    const double now = Clock::now();
    QDateTime local = QDateTime::fromSecsSinceEpoch(qint64(now));
    // Midnight is worked out from the local date, so the cases hold in whatever time zone the test
    // runs.
    const double today = QDateTime(local.date(), QTime(0, 0)).toSecsSinceEpoch();
    const double tomorrow = QDateTime(local.date().addDays(1), QTime(0, 0)).toSecsSinceEpoch();

    const int f = addFolder("Due");
    struct Note {
        const char* what;
        int type;
        double due;
        int checked, nodate;
        QList<int> countsInModes;   // modes 0, 1, 2
    };
    // For to-dos, mode 0 counts those due up to the end of today, mode 1 also takes in tomorrow,
    // and mode 2 leaves out the one due 23 hours into today. Done and undated to-dos count in no
    // mode, whatever their due value, and neither does the far-off "some day" value, even in mode
    // 1. An anniversary counts on its own day in all three modes and is not carried over as
    // overdue the day after.
    const QList<Note> notes = {
        {"to-do due yesterday", 1, today - 3600, 0, 0, {1, 1, 1}},
        {"to-do due later today", 1, today + 23 * 3600, 0, 0, {1, 1, 0}},
        {"to-do due tomorrow", 1, tomorrow + 3600, 0, 0, {0, 1, 0}},
        {"done to-do", 1, today - 3600, 1, 0, {0, 0, 0}},
        {"to-do with no date", 1, today - 3600, 0, 1, {0, 0, 0}},
        {"to-do due some day", 1, 10000000000.0, 0, 0, {0, 0, 0}},
        {"anniversary today", 3, today + 60, 0, 0, {1, 1, 1}},
        {"anniversary yesterday", 3, today - 60, 0, 0, {0, 0, 0}},
    };
    for (const Note& n : notes) {
        SCOPED_TRACE(n.what);
        // One note per folder at a time, so the expected count is just 0 or 1 and points at a
        // single rule.
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
        addNote(f, n.type, n.due, n.checked, n.nodate);
        addNote(0, n.type, n.due, n.checked, n.nodate);   // no folder: never counted in the array
        for (int mode = 0; mode < 3; ++mode) {
            gSettings.OPT_BADGEMODE = mode;
            EXPECT_EQ(gDBAccess->getOverdueCountWithFoldeIdx(f), n.countsInModes[mode]) << "mode " << mode;
            // The same number is reached by a second route: the list is reloaded, the pass stores
            // a count in each folder object, and the object is then read. Both routes must agree
            // in every mode.
            gDBAccess->reloadFolderList();
            gDBAccess->setOverdueCountOfFolderArray();
            EXPECT_EQ(gDBAccess->getFolderFromDic(f)->overdueCount(), n.countsInModes[mode]) << "mode " << mode;
            EXPECT_EQ(gDBAccess->getFolderFromDic(0)->overdueCount(), 0);
        }
    }
}

// The folder panel's overdue pass ends by refreshing the Today count.
TEST_F(FolderTest, OverdueCountsEndWithTheTodayCount)
{
    gSettings.OPT_TODAYCALFILTER = kTodayCalFilterDefault;
    const double now = Clock::now();
    const int f = addFolder("Due");
    // 86400 seconds is one day, so both notes were due yesterday.
    addNote(f, 1, now - 86400, 0, 0);   // overdue to-do
    addNote(0, 1, now - 86400, 0, 0);   // overdue, no folder: counts for Today only
    QList<QVariant> notices;
    // The lambda writes to a local list, so the observer has to be removed before the test
    // returns.
    NotificationCenter::defaultCenter().addObserver(this, "NOTI_CHANGE_TODAYCOUNT",
                                                    [&](const Notification& n) { notices << n.object; });
    gDBAccess->reloadFolderList();
    gDBAccess->setOverdueCountOfFolderArray();
    NotificationCenter::defaultCenter().removeObserver(this);
    // One pass sends exactly one notice. Its object is 1 although the Today count is 2, so it must
    // not be read as the count.
    EXPECT_EQ(notices, QList<QVariant>({1}));
    EXPECT_EQ(gDBAccess->getTodayCount(1), 2);
    EXPECT_EQ(gDBAccess->getFolderFromDic(f)->overdueCount(), 1);
}

// Mirror folders keep "none" for the identifier of the other kind as the
// empty text, like every other folder written through the store; a NULL left
// by an older database reads the same through every reader.
TEST_F(FolderTest, MirrorIdentifiersReadAlikeWhetherEmptyOrNull)
{
    // The identifier that does not apply is passed as a null QString; the store must turn it into
    // empty text in the row.
    const int cal = gDBAccess->insertFolderWithTitle("Work", "cal-1", QString(), 61, 0, false, 0, 14, 0, 2, 0, 0,
                                                     false, -3, 0, 1);
    const int list = gDBAccess->insertFolderWithTitle("Errands", QString(), "list-1", 25, 1, false, 0, 14, 0, 2, 0,
                                                      0, false, -4, 0, 1);
    // addRow does not name the two identifier columns, so the update below can put the row into
    // the older shape, with a real NULL.
    const int old = addRow("Old calendar", 9, -3, 1);
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral(
        "UPDATE notefolder SET defaultcalendar='cal-2', defaultreminderlist=NULL WHERE idx=%1").arg(old)));
    // quote() renders empty text as '' and a missing value as NULL. Comparing QStrings would not
    // tell them apart, since a null and an empty QString are equal.
    auto quoted = [this](const char* column, int idx) {
        return TestDB::scalar(dbPath(), QStringLiteral("SELECT quote(%1) FROM notefolder WHERE idx=%2")
                                            .arg(QLatin1String(column)).arg(idx));
    };
    EXPECT_EQ(quoted("defaultreminderlist", cal), "''");
    EXPECT_EQ(quoted("defaultcalendar", list), "''");
    EXPECT_EQ(quoted("defaultreminderlist", old), "NULL");

    struct Case {
        int idx;
        QString calendar, list;
    };
    const QList<Case> cases = {{cal, "cal-1", ""}, {list, "", "list-1"}, {old, "cal-2", ""}};
    // -3 loads the calendar mirrors and -4 the reminder-list mirrors.
    const auto calendars = gDBAccess->loadFolderListForCalManagement(-3);
    const auto lists = gDBAccess->loadFolderListForCalManagement(-4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idx);
        QList<DBAccess::FolderRef> readings = {gDBAccess->getFolderWithIdx(c.idx), gDBAccess->getFolderFromDic(c.idx)};
        for (const auto& m : calendars + lists)
            if (m->idx() == c.idx)
                readings << m;
        // Two direct readers plus one match from the joined lists make three. Fewer means the
        // folder was missing from its list, more means it was listed twice.
        ASSERT_EQ(readings.size(), 3);
        for (const auto& f : readings) {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->defaultCalendar(), c.calendar);
            EXPECT_EQ(f->defaultReminderList(), c.list);
        }
    }
}

// The model's own save goes through the store: rows for stored folders, the
// settings variables for the virtual ones.
TEST_F(FolderTest, FolderObjectSavesItself)
{
    const int idx = addFolder("Mine");
    // A copy is changed, so the values read back afterwards come from the save and not from an
    // object shared with the store.
    Data_Folder f = *gDBAccess->getFolderWithIdx(idx);
    f.setListorder(3);
    f.setTitle("  Renamed\nsecond");
    ASSERT_TRUE(f.updateFolderData());
    EXPECT_EQ(gDBAccess->getFolderWithIdx(idx)->listorder(), 3);
    // The title is cleaned on this path too.
    EXPECT_EQ(gDBAccess->getFolderWithIdx(idx)->title(), "Renamed");

    // The Today folder has index -2 and no row of its own, so its list order is checked in
    // gSettings instead of the table.
    Data_Folder today = *gDBAccess->getRootFolder(-2);
    today.setListorder(2);
    ASSERT_TRUE(today.updateFolderData());
    EXPECT_EQ(gSettings.OPT_TODAYLISTORDER, 2);
}
