// The note list request on a fixture store: folder kinds, Today tabs, kinds,
// picked days, the locked-folder rule, orders, search and tags.

#include "ListFixture.h"

#include "platform/core/Clock.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/StoreError.h"
#include "store/StoreStartup.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <semaphore>
#include <thread>

using namespace ListTest;

namespace {

constexpr double kSomeDay = kSomeDayDue;

// Splitting an empty string would give a list with one empty title, so empty text is answered with
// an empty list. Titles used with this helper must not contain blanks.
QStringList words(const char* text)
{
    const QString t = QString::fromUtf8(text);
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char(' '));
}

// The list is taken by value, so the caller's order stays as it was. Sorting both sides of a
// comparison ignores order but still catches a missing or doubled title.
QStringList sortedCopy(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// The notes are arranged around 9 June 2026, which the Today tabs take as today. Their titles tell
// the due day or state that a tab or window must pick out, so the expected lists can be read
// without the dates.
class NoteListTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        addFolder(1, QStringLiteral("Work"));
        addFolder(2, QStringLiteral("Private"), /*lock*/ true);
        addFolder(3, QStringLiteral("Diary"));
        // Registration and creation lie eight days before the picked day, so they cannot bring a
        // note into its window.
        const double made = seoul(2026, 6, 1, 9);
        auto todo = [&](const char* title, double due, int status = 0, int checked = 0, int folder = 1) {
            addNote(row(QString::fromUtf8(title), 1, folder, made, made, due, 0, checked, status));
        };
        addNote(row(QStringLiteral("plain"), 0, 1, made, made, 0.0));
        todo("todo-yesterday", seoul(2026, 6, 8, 9));
        todo("todo-today-23", seoul(2026, 6, 9, 23));
        addNote(row(QStringLiteral("anniv-today"), 3, 1, made, made, seoul(2026, 6, 9), 0));
        todo("todo-done", seoul(2026, 6, 9, 8), 0, 1);
        todo("todo-cancelled", seoul(2026, 6, 9, 8), -20);
        todo("todo-onhold", seoul(2026, 6, 8, 8), -15);
        todo("todo-someday", kSomeDay);
        todo("todo-waiting", seoul(2026, 6, 9, 9), -5);
        todo("todo-tomorrow", seoul(2026, 6, 10, 9));
        addNote(row(QStringLiteral("anniv-tomorrow"), 3, 1, made, made, seoul(2026, 6, 10), 0));
        todo("todo-later", seoul(2026, 6, 12, 9));
        // This to-do has no due date but was created on 9 June, so the picked-day window finds it
        // while Today tabs 1 to 4 do not.
        addNote(row(QStringLiteral("todo-undated"), 1, 1, made, seoul(2026, 6, 9, 7), 0.0, 1));
        addNote(row(QStringLiteral("diary-0605"), 4, 3, made, seoul(2026, 6, 5, 20), 0.0));
        // The one note in the locked folder. It is due today and open, so its absence from tab 1
        // can only come from the passcode rule.
        todo("secret-todo", seoul(2026, 6, 9, 11), 0, 0, 2);
        addNote(row(QStringLiteral("loose"), 0, 0, made, seoul(2026, 6, 9, 8), 0.0));
    }
    // For tests that ask which notes are listed and not in what order.
    QStringList set(int folder, int tab = 0, std::optional<int> filter = std::nullopt)
    {
        return sortedCopy(titles(folder, tab, filter));
    }
};

const char* const kAll =
    "anniv-today anniv-tomorrow diary-0605 loose plain secret-todo todo-cancelled todo-done todo-later "
    "todo-onhold todo-someday todo-today-23 todo-tomorrow todo-undated todo-waiting todo-yesterday";
const char* const kWork =
    "anniv-today anniv-tomorrow plain todo-cancelled todo-done todo-later todo-onhold todo-someday "
    "todo-today-23 todo-tomorrow todo-undated todo-waiting todo-yesterday";

} // namespace

TEST_F(NoteListTest, EachFolderKindListsItsNotes)
{
    // A requested folder of 0 and a stored folder of 0 are different things: the request means all
    // notes, while notes stored with 0 belong to no folder and are requested with -1.
    const struct { int folder; const char* expected; } cases[] = {
        {0, kAll},                 // all notes
        {-2, kAll},                // Today, tab 0
        {-3, kAll},                // calendar view: every folder, never "folderidx=-3"
        {-1, "loose"},             // notes without a folder
        {1, kWork},
        {3, "diary-0605"},
        {2, "secret-todo"},
        {99, ""},                  // no such folder: an empty list, still announced
        {-7, ""},                  // not a view
    };
    for (const auto& c : cases)
        EXPECT_EQ(set(c.folder), sortedCopy(words(c.expected))) << "folder " << c.folder;
}

TEST_F(NoteListTest, TodayTabs)
{
    const struct { int tab; const char* expected; } cases[] = {
        {1, "anniv-today secret-todo todo-today-23 todo-waiting todo-yesterday"},
        {2, "anniv-tomorrow todo-tomorrow"},
        {3, "todo-later todo-someday todo-waiting"},
        {4, "todo-cancelled todo-done todo-onhold"},
        {7, kAll},   // not a tab: no tab clause
    };
    for (const auto& c : cases)
        EXPECT_EQ(set(-2, c.tab), sortedCopy(words(c.expected))) << "tab " << c.tab;
    // Without merged items the statement's order stands: order 3 puts the higher kind first.
    EXPECT_EQ(titles(-2, 1).first(), "anniv-today");
}

TEST_F(NoteListTest, KindFilter)
{
    // The filter given here replaces the one that would otherwise apply. 0x1 with 0x100 joins
    // kinds 0 and 4, hence plain and loose beside the diary. The last two rows hold no stored kind
    // and give an empty list, not an unrestricted one.
    const struct { int filter; const char* expected; } cases[] = {
        {0x1000, "anniv-today anniv-tomorrow"},
        {0x100, "diary-0605"},
        {0x1 | 0x100, "diary-0605 loose plain"},
        {0x10000, ""},
        {0x1000000 | 0x100000, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set(0, 0, c.filter), sortedCopy(words(c.expected))) << std::hex << c.filter;
}

TEST_F(NoteListTest, PickedDayWindow)
{
    const double b = seoul(2026, 6, 9);
    // Both ends are inclusive, so the day runs from its first second to its last, 86399 seconds
    // later.
    const double e = b + 86399;
    EXPECT_EQ(sortedCopy(titles(0, 0, std::nullopt, {}, {}, b, e)),
              sortedCopy(words("anniv-today loose secret-todo todo-cancelled todo-done todo-today-23 todo-undated "
                               "todo-waiting")));
    // The Today folder keeps only the dated items of that day, whatever its tab.
    EXPECT_EQ(sortedCopy(titles(-2, 1, std::nullopt, {}, {}, b, e)),
              sortedCopy(words("anniv-today secret-todo todo-cancelled todo-done todo-today-23 todo-waiting")));
    // A due date on the window's last second is inside.
    EXPECT_EQ(titles(1, 0, 0x10, {}, {}, seoul(2026, 6, 9, 23), seoul(2026, 6, 9, 23)), words("todo-today-23"));
}

TEST_F(NoteListTest, LockedFoldersLeftOutOfEveryMultiFolderViewWhileAPasscodeIsSet)
{
    // The passcode must be exactly four characters long to hide anything: three, five or none
    // leave the locked folder in the lists.
    const struct { const char* passcode; int folder; int tab; bool listed; } cases[] = {
        {"1234", 0, 0, false}, {"1234", -2, 0, false}, {"1234", -2, 1, false}, {"1234", -3, 0, false},
        {"1234", 2, 0, true},   // the locked folder itself
        {"123", 0, 0, true},    {"12345", -3, 0, true}, {"", -2, 1, true},
    };
    for (const auto& c : cases) {
        gSettings.OPT_PASSCODELOCK = QString::fromUtf8(c.passcode);
        EXPECT_EQ(titles(c.folder, c.tab).contains(QStringLiteral("secret-todo")), c.listed)
            << "passcode '" << c.passcode << "' folder " << c.folder << " tab " << c.tab;
    }
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    // Here the sixth argument decides about locked folders: false leaves them out, and true lists
    // them although the same passcode is set.
    EXPECT_FALSE(titlesOf(db().getNoteListByFolderIdxFull(0, 0, 0, {}, {}, false, true))
                     .contains(QStringLiteral("secret-todo")));
    EXPECT_TRUE(titlesOf(db().getNoteListByFolderIdxFull(0, 0, 0, {}, {}, true, true))
                    .contains(QStringLiteral("secret-todo")));
}

TEST_F(NoteListTest, ListItemFields)
{
    // Each column gets a value that differs from a new note's default where the checks need it, so
    // a column that is not read cannot pass by chance.
    ASSERT_TRUE(db().exec(QStringLiteral(
        "UPDATE note SET alarm=1, extraint1=1, extraint2=7, priority=5, html=16, summary='a\nb' "
        "WHERE title='todo-today-23'")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE note SET alarm=2 WHERE title='todo-later'")));
    // The view mode belongs to the folder row, so it is written there and the folder list reloaded
    // before the request, which would otherwise go by the mode loaded earlier. titles(1) is called
    // for its effect of loading the list; the notes are then taken from the store.
    auto find = [this](int viewMode, const QString& title) -> Data_Note {
        EXPECT_TRUE(db().exec(QStringLiteral("UPDATE notefolder SET listviewmode=%1 WHERE idx=1").arg(viewMode)));
        db().reloadFolderList();
        titles(1);
        const QList<Data_Note> list = db().getNoteList().value_or(QList<Data_Note>());
        for (const Data_Note& n : list)
            if (n.title() == title)
                return n;
        // A missing title is recorded as a failure without ending the test, and an empty note is
        // returned because the helper must return something.
        ADD_FAILURE() << title.toStdString();
        return Data_Note();
    };
    Data_Note n = find(3, QStringLiteral("todo-today-23"));
    EXPECT_EQ(n.notetype(), 1);
    EXPECT_EQ(n.folderidx(), 1);
    EXPECT_EQ(n.duedate(), seoul(2026, 6, 9, 23));
    EXPECT_TRUE(n.alarm());
    EXPECT_EQ(n.extraint1(), 1);
    EXPECT_EQ(n.extraint2(), 7);
    EXPECT_EQ(n.priority(), 5);
    EXPECT_EQ(n.html(), 16);
    EXPECT_EQ(n.summary(), "ab");   // three characters or fewer lose their blanks
    EXPECT_EQ(n.alarmvalcount(), 14);   // not read: a new note's default
    EXPECT_FALSE(find(3, QStringLiteral("todo-later")).alarm());   // only 1 is on
    // In view mode 1 the summary is null and extraint2 stays 0, although 'a\nb' and 7 are stored:
    // neither column is read in that mode.
    n = find(1, QStringLiteral("todo-today-23"));
    EXPECT_TRUE(n.summary().isNull());
    EXPECT_EQ(n.extraint2(), 0);
}

TEST_F(NoteListTest, OtherReads)
{
    const int idx = addNote(row(QStringLiteral("with text"), 0, 1, 1.0, 1.0, 0.0, 1, 0, 0, 0, QStringLiteral("body")));
    EXPECT_EQ(db().getNoteTextByIdx(idx), "body");
    // Deleting the note also restores the fixture's own set, which the comparison with kAll
    // further down relies on.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM note WHERE idx=%1").arg(idx)));
    EXPECT_EQ(db().getNoteTextByIdx(idx), "");
    // A comparison with "" also succeeds for a null string, so this separate check is what holds
    // the result to empty and not null.
    EXPECT_FALSE(db().getNoteTextByIdx(idx).isNull());

    // Every note with -1; with 0 and the sync flag off, folders that do not sync drop out.
    EXPECT_EQ(sortedCopy(titlesOf(db().getNoteListByFolderIdxFull(-1, 1, 0, {}, {}, false, false))),
              sortedCopy(words(kAll)));
    // The reload makes the changed sync flag known to the loaded folder list before the next read.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE notefolder SET sync=0 WHERE idx=3")));
    db().reloadFolderList();
    const QStringList synced = titlesOf(db().getNoteListByFolderIdxFull(0, 1, 0, {}, {}, true, false));
    EXPECT_FALSE(synced.contains(QStringLiteral("diary-0605")));
    // A note without a folder has no sync setting to exclude it, so it stays.
    EXPECT_TRUE(synced.contains(QStringLiteral("loose")));
    // With the last argument on, the folder's own list still holds its note although the folder
    // does not sync.
    EXPECT_EQ(titlesOf(db().getNoteListByFolderIdxFull(3, 0, 0, {}, {}, true, true)), words("diary-0605"));

    // Repeating items due before now + 12 h, done or not.
    Clock::setFixed(seoul(2026, 6, 9, 8));
    ASSERT_TRUE(db().exec(QStringLiteral(
        "UPDATE note SET repeatmode=1 WHERE title IN ('todo-today-23','todo-done','todo-tomorrow','plain')")));
    // The due time moves from 23:00 to 19:00 to fall before the limit. The 'f' format with no
    // decimals writes every digit; the default format would round such a large number to six
    // significant digits.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE note SET duedate=%1 WHERE title='todo-today-23'")
                              .arg(seoul(2026, 6, 9, 19), 0, 'f', 0)));
    const QList<Data_Note> repeating = db().getNoteOfRepeatOpt();
    EXPECT_EQ(sortedCopy(titlesOf(repeating)), words("todo-done todo-today-23"));
    for (const Data_Note& n : repeating)
        EXPECT_EQ(n.repeatmode(), 1);
}

// ---- Orders -----------------------------------------------------------------------

class NoteListOrderTest : public ListFixture {};

TEST_F(NoteListOrderTest, EachFolderKindOrderAndDirection)
{
    // Reversing does not turn a whole list around. Order 3 keeps the higher kind first and open
    // before checked, and only flips the due dates, so elder (1200) and Banana (2000) swap. Order
    // 4 flips the priorities but keeps cherry last, as it is checked. Banana has a capital so that
    // a title order that minded letter case would show.
    const struct { int order; int reversed; const char* expected; } orders[] = {
        {0, 0, "elder date Banana cherry apple"}, {0, 1, "apple cherry Banana date elder"},
        {1, 0, "apple Banana cherry date elder"}, {1, 1, "elder date cherry Banana apple"},
        {2, 0, "elder apple date Banana cherry"}, {2, 1, "cherry Banana date apple elder"},
        {3, 0, "date elder Banana cherry apple"}, {3, 1, "date Banana elder cherry apple"},
        {4, 0, "Banana elder date apple cherry"}, {4, 1, "date apple elder Banana cherry"},
        {7, 0, "elder date Banana cherry apple"},   // an unknown order acts as 0
    };
    addFolder(4, QStringLiteral("Orders"));
    // The same five notes are stored first in folder 4 and then in no folder, so the orders are
    // tested on a real folder, on the view of loose notes and on the two views across folders.
    for (const int home : {4, 0}) {
        // Without this the second round would list the first round's notes as well, and each title
        // would appear twice.
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM note")));
        //      title  kind folder reg create due nodate checked status priority
        addNote(row(QStringLiteral("apple"), 0, home, 100.0, 400.0, 0.0, 1, 0, 0, 0));
        addNote(row(QStringLiteral("Banana"), 1, home, 300.0, 200.0, 2000.0, 0, 0, 0, 5));
        addNote(row(QStringLiteral("cherry"), 1, home, 200.0, 100.0, 1500.0, 0, 1, 0, 1));
        addNote(row(QStringLiteral("date"), 3, home, 400.0, 300.0, 1800.0, 0, 0, 0, 0));
        addNote(row(QStringLiteral("elder"), 1, home, 500.0, 500.0, 1200.0, 0, 0, 0, 1));
        const QList<int> views = home == 4 ? QList<int>{4, 0, -3} : QList<int>{-1, 0, -3};
        for (const auto& o : orders) {
            // A real folder takes its order from its own row, the views take theirs from the
            // settings. Both are set to the same values, so one expected list serves every view in
            // the round.
            ASSERT_TRUE(db().exec(QStringLiteral("UPDATE notefolder SET listorder=%1, listorder2=%2 WHERE idx=4")
                                      .arg(o.order)
                                      .arg(o.reversed)));
            db().reloadFolderList();
            gSettings.OPT_LISTORDER = o.order;
            gSettings.OPT_LISTORDER2 = o.reversed;
            for (const int view : views) {
                EXPECT_EQ(titles(view), words(o.expected))
                    << "folder " << view << " order " << o.order << " reversed " << o.reversed;
                // The type reported is the order plus 5 when reversed, so order 3 reversed is 8.
                // An unknown order is reported as it was given, 7, although it sorts like 0.
                EXPECT_EQ(db().currentOrderType(), (o.order > 4 ? o.order : o.order) + (o.reversed ? 5 : 0));
            }
        }
    }
}

// ---- Search and tags ------------------------------------------------------------------

class NoteListSearchTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        addFolder(5, QStringLiteral("Search"));
        // The tag's number, not its name, is what notes store: 7 appears in them as 00007.
        addTag(7, QStringLiteral("Urgent"));
        addTag(12, QStringLiteral("홈"));
        // The tag text holds five-digit numbers, each closed by a bar, and a second tag opens with
        // a bar of its own, as in "00007||00012|".
        auto note = [&](const char* title, const char* text, const char* tags = "") {
            NoteRow r = row(QString::fromUtf8(title), 0, 5, 1.0, 1.0, 0.0);
            r.text = QString::fromUtf8(text);
            r.tagids = QString::fromUtf8(tags);
            addNote(r);
        };
        // This title and the next differ in the percent sign, so a search for "100%" that took the
        // sign as a wildcard would find both.
        note("100% sure", "x");
        note("100 percent", "");
        note("it's fine", "", "00007|");
        // The pair a_b and axb does the same for the underscore, which as a wildcard would match
        // the x.
        note("a_b", "", "00007||00012|");
        note("axb", "");
        note("한글 메모", "");
        note("메모장", "");
        // The searched words stand in the body and not in the title, so finding this note proves
        // that the body is read too.
        note("body match", "Hidden 한글 word", "00012|");
    }
};

TEST_F(NoteListSearchTest, WordsAndTags)
{
    // Expected titles are separated by a bar because they contain blanks. The tag is given by name
    // and matched in any letter case. The lone backslash finds nothing: it is searched for as a
    // character, and no note has one.
    const struct { const char* search; const char* tag; const char* expected; } cases[] = {
        {"100%", "", "100% sure"},
        {"100", "", "100% sure|100 percent"},
        {"%", "", "100% sure"},
        {"_", "", "a_b"},
        {"a_b", "", "a_b"},
        {"'", "", "it's fine"},
        {"it's", "", "it's fine"},
        {"\\", "", ""},
        {"한글", "", "한글 메모|body match"},
        {"메모", "", "한글 메모|메모장"},
        {"SURE", "", "100% sure"},
        {"hidden", "", "body match"},    // the body, any letter case
        {"", "Urgent", "it's fine|a_b"},
        {"", "urgent", "it's fine|a_b"},
        {"", "홈", "a_b|body match"},
        {"a_b", "Urgent", "a_b"},        // both must hold
        {"axb", "Urgent", ""},
        {"", "nope", ""},                // unknown tag: number 00000, no note
    };
    for (const auto& c : cases) {
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(sortedCopy(titles(5, 0, std::nullopt, QString::fromUtf8(c.search), QString::fromUtf8(c.tag))),
                  sortedCopy(expected.isEmpty() ? QStringList() : expected.split(QLatin1Char('|'))))
            << "search '" << c.search << "' tag '" << c.tag << "'";
    }
    // The all-notes view searches the same way.
    EXPECT_EQ(titles(0, 0, std::nullopt, QStringLiteral("'")), QStringList{QStringLiteral("it's fine")});
}

// ---- Indexes ----------------------------------------------------------------------------

TEST_F(NoteListTest, IndexesChangeNoResult)
{
    // The five indexes must be present at the start, or the comparison below would set one
    // unindexed run against another.
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN "
                                       "('note_folderidx','note_createdate','note_duedate',"
                                       "'note_checked_kind_due_folder','note_repeating_due')"),
              "5");
    // Half of the dated kinds repeat, picked by even idx, so the repeating reads have rows to find
    // and rows to skip.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE note SET repeatmode=1 WHERE notetype IN (1,3) AND idx % 2 = 0")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE note SET alarm=1, alarmeveryday=1 WHERE notetype IN (1,3)")));
    const double day = seoul(2026, 6, 9);
    // Runs the reads and returns their results as text, so two runs can be compared with a single
    // check. Most lists are sorted first: rows that tie in an order may come in another sequence
    // once an index is gone, and that is not a difference in result.
    auto snapshot = [&] {
        QList<QStringList> out;
        for (const int folder : {0, -1, -2, -3, 1, 2, 3}) {
            for (const int tab : {0, 1, 2, 3, 4}) {
                // The tabs matter to the Today folder alone, so other folders are read once, with
                // tab 0.
                if (tab != 0 && folder != -2)
                    continue;
                out << sortedCopy(titles(folder, tab));
                out << sortedCopy(titles(folder, tab, std::nullopt, {}, {}, day, day + 86399));
            }
        }
        // The alarm lists, the badge and the Today counts read the same rows.
        for (const int mode : {0, 1, 2}) {
            gSettings.OPT_BADGEMODE = mode;
            // The counts are requested again after the mode changes, so that the value read below
            // belongs to this mode.
            db().requestOverdueCountIncludeToday();
            db().requestUpdateBadgeCount();
            QStringList window;
            for (const Data_Note& n : db().getNoteListForBadgeUpdate().value_or(QList<Data_Note>()))
                window << QString::number(n.idx());
            out << QStringList{QString::number(db().getBadgeOverdueCount())} << sortedCopy(window);
        }
        // Both passcode states are covered, so the counts are compared with the locked folder
        // included and with it left out.
        for (const char* passcode : {"", "1234"}) {
            gSettings.OPT_PASSCODELOCK = QString::fromLatin1(passcode);
            out << QStringList{QString::number(db().getNoteCountWithStatus(1)),
                               QString::number(db().getNoteCountWithStatus(2))};
        }
        // Cleared so that the lists below are read without the lock rule and the second run starts
        // from the same setting as the first.
        gSettings.OPT_PASSCODELOCK.clear();
        out << sortedCopy(titlesOf(db().getNoteListForAlarmFromNow()))
            << sortedCopy(titlesOf(db().getNoteListForOverdueAlarm()))
            << sortedCopy(titlesOf(db().getNoteOfRepeatOpt()));
        // The folders' overdue counts.
        db().reloadFolderList();
        // The counts are set on the loaded folders, so this must come after the reload and before
        // the loop that reads them.
        db().setOverdueCountOfFolderArray();
        QStringList overdue;
        for (const DBAccess::FolderRef& f : db().getFolderList())
            overdue << QStringLiteral("%1:%2").arg(f->idx()).arg(f->overdueCount());
        out << overdue;
        QList<int> owners = db().getAlarmNoteIdxList().keys();
        // Sorted because the order of the keys says nothing about the result.
        std::sort(owners.begin(), owners.end());
        QStringList ownerText;
        for (const int idx : owners)
            ownerText << QString::number(idx);
        out << ownerText;
        return out;
    };
    // The first run must be complete before any index is dropped, as it is the reference for the
    // second.
    const QList<QStringList> indexed = snapshot();
    ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX note_folderidx")));
    ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX note_createdate")));
    ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX note_duedate")));
    ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX note_checked_kind_due_folder")));
    ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX note_repeating_due")));
    EXPECT_EQ(snapshot(), indexed);
    // The dropped indexes are made again here, and a call that finds them in place succeeds too.
    EXPECT_TRUE(db().ensureNoteListIndexes());
    EXPECT_TRUE(db().ensureNoteListIndexes());   // again: nothing to do
}

TEST_F(NoteListTest, OpeningTheStoreMakesTheIndexesOnce)
{
    // Seven names: the five note indexes and two on the sync tables.
    const char* const names = "('note_folderidx','note_createdate','note_duedate','note_checked_kind_due_folder',"
                              "'note_repeating_due','syncnote_ever_servnoteid','syncnote_google_servnoteid')";
    const QString count = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN %1")
                              .arg(QLatin1String(names));
    // The fixture's store was upgraded from the template: DBUpdate made them.
    EXPECT_EQ(TestDB::scalar(dbPath(), count), "7");

    // A file already at the latest version gets them on open, without DBUpdate.
    for (const char* name : {"note_folderidx", "note_createdate", "note_duedate", "note_checked_kind_due_folder",
                             "note_repeating_due", "syncnote_ever_servnoteid", "syncnote_google_servnoteid"})
        ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(name))));
    // Confirms that the drops took effect, so the 7 counted after reopening can only come from the
    // opening.
    EXPECT_EQ(TestDB::scalar(dbPath(), count), "0");
    // Closing and creating the shared store again opens the same file, this time with nothing left
    // to upgrade.
    destroySharedStore();
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    EXPECT_EQ(TestDB::scalar(dbPath(), count), "7");

    // Once per opened store: a later DBUpdate (nothing to upgrade) leaves them be.
    ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX note_duedate")));
    // The update reports success but the count stays at 6, so the dropped index is not made again
    // while this store is open.
    ASSERT_TRUE(DBUpdate(&error));
    EXPECT_EQ(TestDB::scalar(dbPath(), count), "6");
    // The list is whole even with one index missing: an index affects speed, not content.
    EXPECT_EQ(sortedCopy(titles(0)), sortedCopy(words(kAll)));
}

// The long read of a list runs without the store lock: the screens' calls
// to the store go on while it reads, and the list still arrives whole.
TEST_F(NoteListTest, AListReadLeavesTheStoreFree)
{
    // Two signals put the threads in step: the first tells the test that the read has begun, the
    // second lets the read go on. The check of the lock thus happens in the middle of the read and
    // not by luck of timing.
    std::binary_semaphore reading{0};
    std::binary_semaphore goOn{0};
    // The observer runs on the loading thread and blocks there, which holds the read open for as
    // long as the test needs.
    db().setListReadObserver([&] {
        reading.release();
        goOn.acquire();
    });
    std::thread loader([&] {
        db().requestNoteListByFolderIdx(0, 0, filterOf(0), {}, {}, std::nullopt, std::nullopt);
    });
    // The wait has a limit, so a read that does not reach the observer fails the test instead of
    // hanging it.
    ASSERT_TRUE(reading.try_acquire_for(std::chrono::seconds(10))) << "no read on the list's own connection";
    // The attempt is made from a thread other than the loader's, so it succeeds only if the loader
    // does not hold the lock. The result is kept because the lock may be released only if it was
    // taken.
    const bool free = db().lock().try_lock();
    EXPECT_TRUE(free);
    if (free) {
        db().lock().unlock();
        // A real call to the store must also get through during the read; 13 is the number of
        // notes in folder 1.
        EXPECT_EQ(db().getNoteCountByFolderIdx(1), 13);
    }
    goOn.release();
    // The list is looked at only after the loader has ended, when it is complete.
    loader.join();
    // The observer refers to local semaphores, so it must be removed before they go out of scope.
    db().setListReadObserver({});
    EXPECT_EQ(sortedCopy(titlesOf(db().getNoteList().value_or(QList<Data_Note>()))), sortedCopy(words(kAll)));
}

// The first rows' read runs without the store lock too (its order may have to
// be found among every note), and they are the whole list's first rows.
TEST_F(NoteListTest, AListHeadReadLeavesTheStoreFree)
{
    std::binary_semaphore reading{0};
    std::binary_semaphore goOn{0};
    db().setListHeadReadObserver([&] {
        reading.release();
        goOn.acquire();
    });
    std::optional<QList<Data_Note>> head;
    // The loader writes the result and the test reads it after the join, so the variable needs no
    // lock of its own.
    std::thread loader([&] {
        head = db().readNoteListHead(0, 0, filterOf(0), {}, {}, std::nullopt, std::nullopt, 5);
    });
    ASSERT_TRUE(reading.try_acquire_for(std::chrono::seconds(10))) << "no read on the list's own connection";
    const bool free = db().lock().try_lock();
    EXPECT_TRUE(free);
    if (free) {
        db().lock().unlock();
        EXPECT_EQ(db().getNoteCountByFolderIdx(1), 13);
    }
    goOn.release();
    loader.join();
    db().setListHeadReadObserver({});
    ASSERT_TRUE(head.has_value());
    // Both sides are left unsorted on purpose: the five rows must match the start of the full list
    // in order as well as in content.
    EXPECT_EQ(titlesOf(*head), titles(0).mid(0, 5));
}

// While another writer holds the file past the list connection's short wait,
// the store's own connection reads instead, waiting for the file as it always
// did: the list still arrives whole and no failure is left behind.
TEST_F(NoteListTest, AListReadTheFileHoldsBackFallsBackToTheStoresConnection)
{
    sqlite3* writer = nullptr;
    // The connection is opened in SQLite's serialized mode because two threads use it: the loader
    // begins the transaction and the test's own thread ends it.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(DBAccess::databasePath()).constData(), &writer,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr), SQLITE_OK);
    // Starts as true, so the test cannot pass unless the loader has reached its check and stored a
    // result.
    bool failed = true;
    std::binary_semaphore held{0};
    // The writer takes the file just as the list's own read begins.
    db().setListReadObserver([&] {
        // An exclusive transaction keeps other connections from reading a database that uses a
        // rollback journal. The signal follows it, so the test starts its wait once the file has
        // been taken.
        sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        held.release();
    });
    std::thread loader([&] {
        // The check is created before the request and asked after it on the same thread, so it
        // covers the failures of this request.
        const StoreErrorCheck check;
        db().requestNoteListByFolderIdx(0, 0, filterOf(0), {}, {}, std::nullopt, std::nullopt);
        failed = check.failed();
    });
    // This does not end the test on failure, because the rollback and the join below still have to
    // run.
    EXPECT_TRUE(held.try_acquire_for(std::chrono::seconds(10)));
    // Past the list connection's wait, well within the store connection's.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Ending the transaction frees the file for the store's own connection, which by now is the
    // one waiting.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    loader.join();
    sqlite3_close(writer);
    db().setListReadObserver({});
    // The failed attempt on the list's connection must not be reported, as the second read
    // succeeded.
    EXPECT_FALSE(failed);
    EXPECT_EQ(sortedCopy(titlesOf(db().getNoteList().value_or(QList<Data_Note>()))), sortedCopy(words(kAll)));
}
