// The alarm lists, the badge count and window per badge mode, and the Today
// counts with their filters and the locked-folder rule, at a fixed clock
// (Wednesday 2026-06-10 10:00 in Seoul).

#include "AlarmStoreFixture.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"

#include <QSet>

#include <functional>

namespace AlarmStoreTest {
namespace {

// Fills the store with rows that differ in one or two fields and checks which of them the alarm
// lists, the badge and the Today counts pick up. The helpers build typical rows and turn results
// into plain indexes, numbers or Seoul times that can be compared. badge() and window() first send
// a request and then read what it stored. The badge mode, filters and passcode are global
// settings, which tests change between queries over the same rows.
class AlarmQueriesTest : public AlarmStoreFixture {
protected:
    // Keeps the order of the query, so comparing two lists also checks sorting. Tests that don't
    // care about order turn the result into a set.
    QList<int> idxs(const QList<Data_Note>& notes)
    {
        QList<int> out;
        for (const Data_Note& n : notes)
            out << n.idx();
        return out;
    }
    // Leaves the other fields at Row's defaults, which make a to-do with its alarm on. Tests
    // switch off just what they are about.
    Row todo(double due)
    {
        Row r;
        r.due = due;
        return r;
    }
    // Kind 3 as an all-day row. Pass midnight as the due time, as the tests here do.
    Row anniversary(double due)
    {
        Row r;
        r.kind = 3;
        r.due = due;
        r.allDay = 1;
        return r;
    }
    // The getter returns the number the last request stored, so the request has to come first
    // after a change of rows or of mode.
    int badge()
    {
        db().requestOverdueCountIncludeToday();
        return db().getBadgeOverdueCount();
    }
    // An absent list and an empty one both come out as an empty result here. The test of the
    // notices tells the two apart.
    QStringList window()
    {
        db().requestUpdateBadgeCount();
        QStringList out;
        for (const Data_Note& n : db().getNoteListForBadgeUpdate().value_or(QList<Data_Note>()))
            out << seoulText(n.duedate().value_or(0));
        return out;
    }
};

TEST_F(AlarmQueriesTest, AlarmListFromTodayTakesDatedUncheckedAlarmsOfNinetyDays)
{
    // Midnight in Seoul, not the fixed 10:00. The list starts at the beginning of the day, so a
    // to-do due at 08:00 today still belongs to it.
    const double today = seoul(2026, 6, 10);
    struct Case {
        const char* what;
        Row row;
        bool listed;
    };
    Row base = todo(seoul(2026, 6, 12, 9));
    // Copies base for each case, so a change made for one row does not reach the next.
    auto with = [&](auto change) {
        Row r = base;
        change(r);
        return r;
    };
    // Both ends of the range are included. One second before midnight, 06-09 23:59:59, is out; 90
    // days after 06-10 is 09-08 00:00, which is in, and one second later is out.
    const QList<Case> cases = {
        {"to-do due in two days", base, true},
        {"anniversary", with([](Row& r) { r.kind = 3; }), true},
        {"due at the start of today", with([&](Row& r) { r.due = today; }), true},
        {"due yesterday", with([&](Row& r) { r.due = today - 1; }), false},
        {"due on day 90", with([&](Row& r) { r.due = today + 90 * 86400.0; }), true},
        {"due after day 90", with([&](Row& r) { r.due = today + 90 * 86400.0 + 1; }), false},
        {"checked", with([](Row& r) { r.checked = 1; }), false},
        {"no date", with([](Row& r) { r.nodate = 1; }), false},
        {"alarm off", with([](Row& r) { r.alarm = 0; }), false},
        {"alarm 2 is not on", with([](Row& r) { r.alarm = 2; }), false},
        {"note", with([](Row& r) { r.kind = 0; }), false},
        {"diary", with([](Row& r) { r.kind = 4; }), false},
    };
    // The rows all go into one store and are queried once, so a row listed wrongly shows up as an
    // extra index.
    QList<int> expected;
    for (const Case& c : cases) {
        const int idx = addNote(c.row);
        if (c.listed)
            expected << idx;
    }
    const QList<Data_Note> list = db().getNoteListForAlarmFromNow();
    const QList<int> listed = idxs(list);
    // Compared as sets because the first two rows share a due time and may come in either order.
    // The loop below checks the sorting separately and allows equal times.
    EXPECT_EQ(QSet<int>(listed.begin(), listed.end()), QSet<int>(expected.begin(), expected.end()));
    for (int i = 1; i < list.size(); ++i)
        EXPECT_LE(*list[i - 1].duedate(), *list[i].duedate());
}

TEST_F(AlarmQueriesTest, AlarmListCarriesTheAlarmFields)
{
    Row r = todo(seoul(2026, 6, 12, 9));
    r.title = QStringLiteral("Dentist");
    r.alarmvalunit = 2;
    r.alarmvalcount = 14;
    r.repeatmode = 1;
    r.repeatunit = 1;
    r.alarmeveryday = 1;
    r.extratext3 = QString();
    const int idx = addNote(r);
    // Only day 2 is set, so the checks of days 2 and 3 below show that the index matches the
    // column's number and is not shifted by one.
    sql(QStringLiteral("UPDATE note SET repeatdayofweek2=1, extraint3=3 WHERE idx=%1").arg(idx));
    const QList<Data_Note> list = db().getNoteListForAlarmFromNow();
    ASSERT_EQ(list.size(), 1);
    const Data_Note& n = list[0];
    EXPECT_EQ(n.title(), "Dentist");
    EXPECT_EQ(n.notetype(), 1);
    EXPECT_TRUE(n.alarm());
    EXPECT_EQ(n.alarmvalunit(), 2);
    EXPECT_EQ(n.alarmvalcount(), 14);
    EXPECT_EQ(n.repeatmode(), 1);
    EXPECT_EQ(n.repeatunit(), 1);
    // Not set above, so this is the value a Row carries by default.
    EXPECT_EQ(n.repeatcount(), 1);
    EXPECT_EQ(n.alarmeveryday(), 1);
    EXPECT_EQ(n.extraint3(), 3);
    EXPECT_TRUE(n.repeatdayofweek(2));
    EXPECT_FALSE(n.repeatdayofweek(3));
    // A missing text has to come back as a null string. An empty string would fail here, though
    // QString's == treats the two as equal.
    EXPECT_TRUE(n.extratext3().isNull());
}

TEST_F(AlarmQueriesTest, AlarmListStopsAtFifty)
{
    // One to-do an hour from 06-11 00:00. The 51st, at 06-13 02:00, has to be the one dropped, so
    // the list ends with i = 49 at 06-13 01:00: the limit keeps the earliest.
    for (int i = 0; i < 51; ++i)
        addNote(todo(seoul(2026, 6, 11) + i * 3600.0));
    const QList<Data_Note> list = db().getNoteListForAlarmFromNow();
    ASSERT_EQ(list.size(), 50);
    EXPECT_EQ(*list.last().duedate(), seoul(2026, 6, 11) + 49 * 3600.0);
}

TEST_F(AlarmQueriesTest, OverdueDailyAlarmsAndAlarmOwners)
{
    const double today = seoul(2026, 6, 10);
    Row daily = todo(seoul(2026, 6, 1, 8));
    daily.alarmeveryday = 1;
    Row dailyAtMidnight = todo(today);
    dailyAtMidnight.alarmeveryday = 1;
    // One second past midnight is no longer overdue for this list, while midnight itself still is.
    // Together with the row above it fixes the boundary.
    Row dailyLaterToday = todo(today + 1);
    dailyLaterToday.alarmeveryday = 1;
    Row plainOverdue = todo(seoul(2026, 6, 1, 8));
    Row dailyAnniversary = anniversary(seoul(2026, 6, 1));
    dailyAnniversary.alarmeveryday = 1;
    Row undated = todo(seoul(2026, 6, 1, 8));
    undated.alarmeveryday = 1;
    undated.nodate = 1;
    Row farAway = todo(seoul(2030, 1, 1));
    Row doneWithAlarm = todo(seoul(2026, 6, 12));
    doneWithAlarm.checked = 1;
    Row note = todo(seoul(2026, 6, 12));
    note.kind = 0;

    const int a = addNote(daily), b = addNote(dailyAtMidnight), c = addNote(dailyLaterToday);
    const int d = addNote(plainOverdue), e = addNote(dailyAnniversary), f = addNote(undated);
    const int g = addNote(farAway);
    addNote(doneWithAlarm);
    addNote(note);

    // Only dated to-dos that repeat their alarm daily and are due by midnight today are listed.
    // The plain overdue to-do, the anniversary and the undated row each miss one of these
    // conditions.
    EXPECT_EQ(idxs(db().getNoteListForOverdueAlarm()), QList<int>({a, b}));
    EXPECT_TRUE(idxs(db().getNoteListForAlarmFromNow()).contains(b));   // in both lists

    const QHash<int, int> owners = db().getAlarmNoteIdxList();
    // This query is wider than the lists above: it takes overdue, undated and far-off items too,
    // and leaves out the checked to-do and the plain note.
    EXPECT_EQ(QSet<int>(owners.keyBegin(), owners.keyEnd()), QSet<int>({a, b, c, d, e, f, g}));
    // Each entry maps an index to itself, so the hash serves as a set of indexes.
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.key(), it.value());
}

// Every badge mode at 10:00 on 06-10 over the same rows.
TEST_F(AlarmQueriesTest, BadgeCountAndWindowPerMode)
{
    addNote(todo(seoul(2026, 6, 9, 15)));             // yesterday
    addNote(todo(seoul(2026, 6, 10, 8)));             // today 08:00
    addNote(todo(seoul(2026, 6, 10, 23, 59)));        // today late
    addNote(todo(seoul(2026, 6, 11, 9)));             // tomorrow
    addNote(todo(seoul(2026, 6, 12, 9)));             // the day after tomorrow
    addNote(todo(seoul(2026, 6, 17, 0)));             // a week from tomorrow
    addNote(todo(seoul(2026, 6, 20, 9)));             // beyond every window
    addNote(anniversary(seoul(2026, 6, 10)));         // today
    addNote(anniversary(seoul(2026, 6, 11)));         // tomorrow
    // Counts in the badge like other overdue to-dos. The Today counts leave out the same status,
    // so the two rules must not be merged.
    Row cancelled = todo(seoul(2026, 6, 8, 9));
    cancelled.status = -20;
    addNote(cancelled);                               // overdue, cancelled: still counts
    // Appears in none of the expected badges or windows below.
    Row someDay = todo(kSomeDayDue);
    addNote(someDay);
    Row undated = todo(seoul(2026, 6, 1));
    undated.nodate = 1;
    addNote(undated);
    Row done = todo(seoul(2026, 6, 1));
    done.checked = 1;
    addNote(done);
    Row note = todo(seoul(2026, 6, 1));
    note.kind = 0;
    addNote(note);
    Row diary = todo(seoul(2026, 6, 1));
    diary.kind = 4;
    addNote(diary);

    // In mode 2 the badge is the to-dos of 06-08 and 06-09 plus today's anniversary, 3. Modes 0
    // and 5 add the two to-dos due today, 5. Mode 1 adds tomorrow's to-do, 6. The window's start
    // moves with the mode, but 06-17 00:00 is the last row in each.
    const struct {
        int mode;
        int badge;
        QStringList window;
    } cases[] = {
        // Due before today, plus today's anniversary. Window from today 00:00.
        {2, 3, {"06-10 00:00", "06-10 08:00", "06-10 23:59", "06-11 00:00", "06-11 09:00", "06-12 09:00",
                "06-17 00:00"}},
        // Up to the end of today. Window from tomorrow 00:00.
        {0, 5, {"06-11 00:00", "06-11 09:00", "06-12 09:00", "06-17 00:00"}},
        {5, 5, {"06-11 00:00", "06-11 09:00", "06-12 09:00", "06-17 00:00"}},
        // Up to the end of tomorrow (tomorrow's anniversary not). Window from the
        // day after tomorrow.
        {1, 6, {"06-12 09:00", "06-17 00:00"}},
    };
    for (const auto& c : cases) {
        // Only the setting changes between rounds, so each request has to work out its result anew
        // from the current mode.
        gSettings.OPT_BADGEMODE = c.mode;
        EXPECT_EQ(badge(), c.badge) << "mode " << c.mode;
        EXPECT_EQ(window(), c.window) << "mode " << c.mode;
    }
}

TEST_F(AlarmQueriesTest, BadgeRequestsEndWithTheirNotices)
{
    Notices notices({"NOTI_LOADBADGEOVERDUENOTELIST", "NOTI_LOADBADGENOTELIST"});
    addNote(todo(seoul(2026, 6, 9, 15)));
    addNote(todo(seoul(2026, 6, 11, 15)));
    db().requestOverdueCountIncludeToday();
    // The notice is already recorded when the request returns, which is why badge() can read the
    // count straight after it.
    EXPECT_EQ(notices.objects("NOTI_LOADBADGEOVERDUENOTELIST"), QList<QVariant>({4}));
    EXPECT_EQ(db().getBadgeOverdueCount(), 1);

    db().requestUpdateBadgeCount();
    EXPECT_EQ(notices.objects("NOTI_LOADBADGENOTELIST").size(), 1);
    const auto list = db().getNoteListForBadgeUpdate();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 1);
    EXPECT_GT((*list)[0].idx(), 0);
    // Releasing takes the list away altogether, so the getter returns no value. That differs from
    // a request that found nothing, which is checked below.
    db().releaseArrayBadgeUpdate();
    EXPECT_FALSE(db().getNoteListForBadgeUpdate().has_value());

    // An empty window still ends with its notice and an (empty) list.
    sql(QStringLiteral("DELETE FROM note"));
    db().requestUpdateBadgeCount();
    EXPECT_EQ(notices.objects("NOTI_LOADBADGENOTELIST").size(), 2);
    EXPECT_TRUE(db().getNoteListForBadgeUpdate().has_value());
}

TEST_F(AlarmQueriesTest, BadgeWindowStopsAtFifty)
{
    // Ten minutes apart from 01:00 to 09:20 on 06-11. They lie on a single day, so it is the limit
    // of 50 that drops one and not the window's end.
    for (int i = 0; i < 51; ++i)
        addNote(todo(seoul(2026, 6, 11, 1) + i * 600.0));
    EXPECT_EQ(window().size(), 50);
}

TEST_F(AlarmQueriesTest, TodayAndTomorrowCounts)
{
    addNote(todo(seoul(2026, 6, 9, 15)));            // overdue: Today
    addNote(todo(seoul(2026, 6, 10, 23, 59)));       // Today
    addNote(todo(seoul(2026, 6, 11, 9)));            // Tomorrow
    addNote(anniversary(seoul(2026, 6, 10)));        // Today
    addNote(anniversary(seoul(2026, 6, 9)));         // past anniversary: nowhere
    addNote(anniversary(seoul(2026, 6, 11)));        // Tomorrow
    Row cancelled = todo(seoul(2026, 6, 8, 9));
    cancelled.status = -20;
    addNote(cancelled);
    // Due at the same time as the to-do counted under Tomorrow, so its status is the only thing
    // that can keep it out.
    Row onHold = todo(seoul(2026, 6, 11, 9));
    onHold.status = -15;
    addNote(onHold);
    addNote(todo(kSomeDayDue));
    Row note = todo(seoul(2026, 6, 10, 9));
    note.kind = 0;
    addNote(note);

    // Bit 0x10 lets to-dos in and 0x1000 anniversaries. Today holds the overdue to-do, the late
    // one and today's anniversary, so 0x0011 gives 2 and 0x1001 gives 1. The other bits add
    // nothing: the plain note due today is not counted even when bit 0x1 is set.
    const struct {
        int filter;
        int today;
        int tomorrow;
    } cases[] = {
        {0x1111111, 3, 2},
        {0x1111, 3, 2},      // no kind clause
        {0x0011, 2, 1},      // notes and to-dos: to-dos only
        {0x1001, 1, 1},      // notes and anniversaries: anniversaries only
        {0x1001100, 1, 1},   // reminders, anniversaries, diary
        {0x1100101, 0, 0},   // neither the to-do nor the anniversary bit
    };
    for (const auto& c : cases) {
        gSettings.OPT_TODAYCALFILTER = c.filter;
        EXPECT_EQ(db().getNoteCountWithStatus(1), c.today) << std::hex << c.filter;
        EXPECT_EQ(db().getNoteCountWithStatus(2), c.tomorrow) << std::hex << c.filter;
        // Status 3 has no count and gives 0 whatever the filter.
        EXPECT_EQ(db().getNoteCountWithStatus(3), 0);
    }
}

TEST_F(AlarmQueriesTest, LockedFoldersStayOutOfTheTodayCountsUnderAPasscode)
{
    const int open = addFolder(false);
    const int locked = addFolder(true);
    // The same row is stored three times: in an open folder, in a locked one and in folder 0. With
    // a passcode of four characters only the locked copy drops out, so Today goes from 3 to 2.
    Row r = todo(seoul(2026, 6, 10, 15));
    r.folder = open;
    addNote(r);
    r.folder = locked;
    addNote(r);
    r.folder = 0;
    addNote(r);
    // Tomorrow's only item sits in the locked folder, so that count falls from 1 to 0.
    Row tomorrow = todo(seoul(2026, 6, 11, 15));
    tomorrow.folder = locked;
    addNote(tomorrow);

    const struct {
        const char* passcode;
        int today;
        int tomorrow;
        int badge;
    } cases[] = {
        {"", 3, 1, 3},
        {"123", 3, 1, 3},     // not a passcode: exactly 4 characters
        {"12345", 3, 1, 3},
        {"1234", 2, 0, 3},    // the badge counts every folder
    };
    for (const auto& c : cases) {
        gSettings.OPT_PASSCODELOCK = QString::fromLatin1(c.passcode);
        EXPECT_EQ(db().getNoteCountWithStatus(1), c.today) << c.passcode;
        EXPECT_EQ(db().getNoteCountWithStatus(2), c.tomorrow) << c.passcode;
        EXPECT_EQ(badge(), c.badge) << c.passcode;
    }
}

// The start counts Today's stored items on a worker; the Today button's first
// count takes that number only while a count made then would give the same.
TEST_F(AlarmQueriesTest, TheTodayCountMadeAheadIsTakenOnlyWhileACountNowGivesTheSame)
{
    addNote(todo(seoul(2026, 6, 10, 15)));
    addNote(todo(seoul(2026, 6, 9, 15)));
    addNote(todo(seoul(2026, 6, 11, 15)));
    struct Case {
        const char* what;
        std::function<void()> between;   // after the count ahead, before the button's count
        int today;
    };
    // The order matters, because added and moved rows stay for the later cases. Today starts with
    // one item due today and one overdue, 2; the added to-do makes 3 and the moved one 4. On 06-11
    // those four are all overdue, so the count is 4 again.
    const QList<Case> cases = {
        {"nothing changed", [] {}, 2},
        {"a to-do due today added here", [this] { addNote(todo(seoul(2026, 6, 10, 18))); }, 3},
        {"a to-do moved to today by another program",
         [this] {
             // Writes through the file's path and not through the store, so the store gets no call
             // that tells it of the change. The 'f' format with no decimals puts the times into
             // the SQL as plain whole numbers instead of exponent notation.
             ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("UPDATE note SET duedate=%1 WHERE duedate=%2")
                                                    .arg(seoul(2026, 6, 10, 20), 0, 'f', 0)
                                                    .arg(seoul(2026, 6, 11, 15), 0, 'f', 0)));
         },
         4},
        {"the filter leaves the to-dos out", [] { gSettings.OPT_TODAYCALFILTER = 0x1001; }, 0},
        {"the day moved on", [] { Clock::setFixed(seoul(2026, 6, 11, 10, 0)); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back what the last two cases change. The rows are not put back.
        gSettings.OPT_TODAYCALFILTER = 0x1111;
        Clock::setFixed(seoul(2026, 6, 10, 10, 0));
        db().startOverduePrecount();
        // The count is made on another thread. Without waiting, the check for a stored count and
        // the change in between() would race with it.
        db().waitForOverduePrecount();
        EXPECT_TRUE(db().hasTodayPrecount());
        c.between();
        const int shown = db().getNoteCountWithStatus(1);
        // The stored count is gone after the first request even when it no longer fitted and a new
        // count had to be made.
        EXPECT_FALSE(db().hasTodayPrecount());   // taken once
        EXPECT_EQ(shown, c.today);
        EXPECT_EQ(db().getNoteCountWithStatus(1), c.today);   // what a count now gives
    }
}

// A count given out stands for the next only while a count then gives the same.
TEST_F(AlarmQueriesTest, TheLastTodayCountIsGivenAgainOnlyWhileACountNowGivesTheSame)
{
    addNote(todo(seoul(2026, 6, 10, 15)));
    addNote(todo(seoul(2026, 6, 9, 15)));
    addNote(todo(seoul(2026, 6, 11, 15)));
    struct Case {
        const char* what;
        std::function<void()> between;   // after one count, before the next
        int today;
    };
    // The same running sequence as in the test above: 2, then 3 after the added row, 4 after the
    // moved one, 0 with to-dos filtered out, and 4 on the next day.
    const QList<Case> cases = {
        {"nothing changed", [] {}, 2},
        {"a to-do due today added here", [this] { addNote(todo(seoul(2026, 6, 10, 18))); }, 3},
        {"a to-do moved to today by another program",
         [this] {
             ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("UPDATE note SET duedate=%1 WHERE duedate=%2")
                                                    .arg(seoul(2026, 6, 10, 20), 0, 'f', 0)
                                                    .arg(seoul(2026, 6, 11, 15), 0, 'f', 0)));
         },
         4},
        {"the filter leaves the to-dos out", [] { gSettings.OPT_TODAYCALFILTER = 0x1001; }, 0},
        {"the day moved on", [] { Clock::setFixed(seoul(2026, 6, 11, 10, 0)); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSettings.OPT_TODAYCALFILTER = 0x1111;
        Clock::setFixed(seoul(2026, 6, 10, 10, 0));
        const int before = db().getNoteCountWithStatus(1);
        // Asked twice before the change, so there is an earlier result that could be given again
        // wrongly afterwards.
        EXPECT_EQ(db().getNoteCountWithStatus(1), before);
        c.between();
        EXPECT_EQ(db().getNoteCountWithStatus(1), c.today);
        // Repeats the question after the change, so a reused new count is checked as well as the
        // old one.
        EXPECT_EQ(db().getNoteCountWithStatus(1), c.today);
    }
}

TEST_F(AlarmQueriesTest, CountRequestsStoreTheCountAndAnnounceIt)
{
    Notices notices({"NOTI_CHANGE_TODAYCOUNT"});
    addNote(todo(seoul(2026, 6, 10, 15)));
    addNote(todo(seoul(2026, 6, 9, 15)));
    addNote(todo(seoul(2026, 6, 11, 15)));
    db().requestNoteCountWithStatus(1);
    db().requestNoteCountWithStatus(2);
    db().requestNoteCountWithStatus(3);
    // The notice carries the status asked for, not the count. Status 3 sends no notice, and its
    // stored count stays 0.
    EXPECT_EQ(notices.objects("NOTI_CHANGE_TODAYCOUNT"), QList<QVariant>({1, 2}));
    // Reads the number the request stored: the to-do due today and the overdue one make 2, and
    // tomorrow's makes 1.
    EXPECT_EQ(db().getTodayCount(1), 2);
    EXPECT_EQ(db().getTodayCount(2), 1);
    EXPECT_EQ(db().getTodayCount(3), 0);
}

} // namespace
} // namespace AlarmStoreTest
