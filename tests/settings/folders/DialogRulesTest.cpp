// The folder settings dialog's rules on a temporary store: evaluation, Done,
// Cancel, delete, and the faults mended in them.

#include "DiskFull.h"
#include "Eventually.h"
#include "FoldersFixture.h"
#include "NoticeRecorder.h"
#include "WriterGate.h"

#include "platform/core/Clock.h"
#include "platform/core/SettingsFormat.h"
#include "platform/defaults/UserDefaults.h"
#include "settings/folders/FolderSettingModel.h"
#include "settings/passcode/LockKeys.h"
#include "model/settingsblock/SettingsBlock.h"

#include <QFile>
#include <QSettings>

using namespace FolderSettings;

namespace {

// Builds a model from a folder that carries nothing but its index, the way each test here reopens
// a stored row or a virtual folder. With initType left at -1 the model picks the page itself, from
// the setting that the last Done stored; passing 1 asks for the calendar page.
std::unique_ptr<FolderSettingModel> open(int idx, int initType = -1)
{
    Data_Folder f;
    f.setIdx(idx);
    return FolderSettingModel::forFolder(f, initType, FoldersTest::devices(), QStringLiteral("US"));
}

// Posted after a Done that counted as a change; the tests count it to tell a real save from an
// empty one.
const QString kRefresh = QStringLiteral("NOTI_REFRESHRECENTLIST_EVENT");

} // namespace

// With nothing changed, Done answers code 0 and index 0, posts no refresh and leaves the row
// alone. The one thing it stores is which page was showing.
TEST_F(FoldersTest, DoneWithoutChangeAnswersZeroAndKeepsOnlyTheSegment)
{
    const int idx = addFolder(QStringLiteral("Plans"));
    const QString regdate = text(QStringLiteral("SELECT regdate FROM notefolder WHERE idx=%1").arg(idx));
    // Moves the clock on from the fixture's 1781000000, so a row saved again with a fresh regdate
    // would differ from the one read above.
    Clock::setFixed(1782000000);
    auto m = open(idx);
    EXPECT_EQ(m->currentType(), 0);
    m->showSettingView(1);
    // Passing the stored title matters: any other text would itself count as a change.
    EXPECT_FALSE(m->evaluate(QStringLiteral("Plans")));
    NoticeRecorder notices({kRefresh});
    const auto answer = doneNow(*m, QStringLiteral("Plans"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 0);
    EXPECT_EQ(answer->folderIdx, 0);
    EXPECT_TRUE(gSettings.OPT_DEFAULTFOLDERSETTINGTYPE);
    EXPECT_EQ(text(QStringLiteral("SELECT regdate FROM notefolder WHERE idx=%1").arg(idx)), regdate);
    EXPECT_EQ(notices.count(kRefresh), 0);
    // The next dialog opens on the calendar page; Cancel keeps the setting.
    auto next = open(idx);
    EXPECT_EQ(next->currentType(), 1);
    next->showSettingView(0);
    next->cancel();
    EXPECT_TRUE(gSettings.OPT_DEFAULTFOLDERSETTINGTYPE);
    // The cancelled dialog was last on page 0, yet a third one still opens on page 1, so only Done
    // stores the page.
    EXPECT_EQ(open(idx)->currentType(), 1);
}

// Opening a chooser is enough to mark the folder changed, even if its choice is taken back.
// Cancelling puts themetype back to 0, but evaluate still answers true, and Done saves, answers
// code 2 with the folder's index and posts one refresh.
TEST_F(FoldersTest, AChooserOpenedAndCancelledStillSaves)
{
    const int idx = addFolder(QStringLiteral("Plans"));
    auto m = open(idx);
    FolderPickers::ThemeState& theme = m->basic().openTheme();
    theme.selectType(1);
    theme.cancel();
    EXPECT_TRUE(m->evaluate(QStringLiteral("Plans")));
    NoticeRecorder notices({kRefresh});
    const auto answer = doneNow(*m, QStringLiteral("Plans"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 2);
    EXPECT_EQ(answer->folderIdx, idx);
    EXPECT_EQ(notices.count(kRefresh), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT themetype FROM notefolder WHERE idx=%1").arg(idx)), 0);
}

// At Done a folder's filter gains the bit of its own note type, so the folder can show the kind of
// note it makes. For type 1 the bit is 0x10: a stored 0x1 becomes 0x1 | 0x10 = 0x11.
TEST_F(FoldersTest, OwnKindBitIsAddedAtDone)
{
    struct Case {
        int type;
        int filter;
        int expected;
    };
    // Each row is type, stored filter, filter after Done. Types 0, 5 and -1 gain nothing here. The
    // last row already holds its bit and must stay 0x11, which a plain addition would turn into
    // 0x21.
    const Case cases[] = {
        {1, 0x1, 0x11},            {0, 0x1000, 0x1000},       {2, 0x1, 0x10001},
        {3, 0x1, 0x1001},          {4, 0x1, 0x101},           {7, 0x1, 0x1000001},
        {5, 0x1, 0x1},             {-1, 0x100, 0x100},        {1, 0x11, 0x11},
    };
    for (const Case& c : cases) {
        // Type 1 comes twice, so two folders are called K1; the result is read by index and the
        // shared title does no harm.
        const int idx = addFolder(QStringLiteral("K%1").arg(c.type), c.type, c.filter);
        auto m = open(idx);
        m->basic().openIcon();   // any opened picker is a change
        ASSERT_TRUE(doneNow(*m, QStringLiteral("K%1").arg(c.type)));
        EXPECT_EQ(scalar(QStringLiteral("SELECT calfilter FROM notefolder WHERE idx=%1").arg(idx)), c.expected)
            << "type " << c.type;
    }
}

// The settings of All Notes (index 0) and Today (index -2) live in gSettings, not in a notefolder
// row. Done copies the edited folder back, and an identifier emptied in that copy must come out
// empty in the settings, while one left alone must keep its value.
TEST_F(FoldersTest, AllNotesDefaultsFollowTheCopyIncludingEmptiedIdentifiers)
{
    gSettings.OPT_DEFAULTCALENDAR = QStringLiteral("work");
    gSettings.OPT_DEFAULTREMINDERLIST = QStringLiteral("shopping");
    gSettings.OPT_TODAYDEFAULTCALENDAR = QStringLiteral("home");
    // Saving other defaults keeps both identifiers.
    auto keep = open(0);
    // Marks the model changed without touching the identifiers, so Done really writes instead of
    // answering 0.
    keep->basic().openIcon();
    ASSERT_TRUE(doneNow(*keep, QString()));
    EXPECT_EQ(gSettings.OPT_DEFAULTCALENDAR, QStringLiteral("work"));
    EXPECT_EQ(gSettings.OPT_DEFAULTREMINDERLIST, QStringLiteral("shopping"));

    // A fresh model, so that its copy starts from the settings as the first Done left them.
    auto m = open(0);
    EXPECT_EQ(m->kind(), FolderKind::AllNotes);
    EXPECT_EQ(m->folder().defaultCalendar(), QStringLiteral("work"));
    m->folder().setDefaultCalendar(QString());
    m->folder().setDefaultReminderList(QString());
    // The picker's row is not the stored value: row 2 is saved as type 1, whose bit 0x10 then
    // shows up in OPT_CALFILTER.
    m->basic().openNoteType().select(2);   // to-do
    const auto answer = doneNow(*m, QString());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 2);
    EXPECT_TRUE(gSettings.OPT_DEFAULTCALENDAR.isEmpty());
    EXPECT_TRUE(gSettings.OPT_DEFAULTREMINDERLIST.isEmpty());
    EXPECT_EQ(gSettings.OPT_DEFAULTFOLDERTYPE, 1);
    EXPECT_TRUE(gSettings.OPT_CALFILTER & 0x10);
    EXPECT_EQ(gSettings.OPT_TODAYDEFAULTCALENDAR, QStringLiteral("home"));   // Today untouched
    EXPECT_EQ(gSettings.OPT_TODAYDEFAULTFOLDERTYPE, 0);

    // Today writes its own column; an identifier that is set is kept.
    auto today = open(-2);
    EXPECT_EQ(today->kind(), FolderKind::Today);
    today->basic().setDefaultNoteFolder(7);
    // Passes the folder's own title back, so the default note folder is the only change under
    // test.
    ASSERT_TRUE(doneNow(*today, today->folder().title()));
    EXPECT_EQ(gSettings.OPT_TODAYNOTEFOLDER, 7);
    EXPECT_EQ(gSettings.OPT_TODAYDEFAULTCALENDAR, QStringLiteral("home"));
    // All Notes keeps its own default note folder; the 7 went to Today's setting alone.
    EXPECT_EQ(gSettings.OPT_DEFAULTNOTEFOLDER, 0);
}

// Index -3 is a virtual folder with neither a row nor settings of its own, not to be confused with
// type -3, a calendar mirror. Done still answers code 2 and posts the refresh, as for a real save,
// but the row count, the hide list and the defaults of All Notes and Today must all stay as they
// were.
TEST_F(FoldersTest, OtherVirtualFolderWritesNothingButAnswersAndPosts)
{
    const int before = scalar(QStringLiteral("SELECT count(*) FROM notefolder"));
    auto m = open(-3);
    EXPECT_EQ(m->kind(), FolderKind::OtherVirtual);
    m->basic().openNoteType().select(3);
    m->calendar()->toggleCalendar(QStringLiteral("work"));
    NoticeRecorder notices({kRefresh});
    const auto answer = doneNow(*m, QString());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 2);
    EXPECT_EQ(answer->folderIdx, -3);
    EXPECT_EQ(notices.count(kRefresh), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM notefolder")), before);
    EXPECT_TRUE(hideList(-3).isEmpty());
    EXPECT_EQ(gSettings.OPT_DEFAULTFOLDERTYPE, 0);
    EXPECT_EQ(gSettings.OPT_TODAYDEFAULTFOLDERTYPE, 0);
}

// A mirror of one calendar (type -3) or one reminder list (type -4) has only the basic page. The
// calendar model is null, so callers must check it before use.
TEST_F(FoldersTest, MirrorFoldersHaveNoCalendarPage)
{
    for (int type : {-3, -4}) {
        const int idx = addMirror(QStringLiteral("M%1").arg(type), type, QStringLiteral("work"));
        // Asks for page 1 on purpose: the model must fall back to 0 here, and again when
        // showSettingView asks for it below.
        auto m = open(idx, 1);
        EXPECT_EQ(m->kind(), type == -3 ? FolderKind::CalendarMirror : FolderKind::ReminderMirror);
        EXPECT_FALSE(m->hasSegments());
        EXPECT_EQ(m->calendar(), nullptr);
        EXPECT_EQ(m->currentType(), 0);
        m->showSettingView(1);
        EXPECT_EQ(m->currentType(), 0);
        // The refused page switch does not count as a change; the icon picked next does.
        EXPECT_FALSE(m->evaluate(m->folder().title()));
        m->basic().openIcon().select(9);
        EXPECT_TRUE(m->evaluate(m->folder().title()));
        ASSERT_TRUE(doneNow(*m, m->folder().title()));
        EXPECT_EQ(scalar(QStringLiteral("SELECT iconidx FROM notefolder WHERE idx=%1").arg(idx)), 9);
    }
}

// Mend: every changed screen is folded, not only the first.
TEST_F(FoldersTest, DefaultFolderAndThemeChangedTogetherAreBothSaved)
{
    auto m = open(0);
    m->basic().setDefaultNoteFolder(12);
    FolderPickers::ThemeState& theme = m->basic().openTheme();
    theme.selectType(1);
    m->basic().openNoteType().select(3);   // anniversary
    EXPECT_TRUE(m->evaluate(QString()));
    ASSERT_TRUE(doneNow(*m, QString()));
    EXPECT_EQ(gSettings.OPT_DEFAULTNOTEFOLDER, 12);
    EXPECT_EQ(gSettings.OPT_DEFAULTFOLDERTHEMETYPE, 1);
    EXPECT_EQ(gSettings.OPT_DEFAULTFOLDERTYPE, 3);

    const int idx = addFolder(QStringLiteral("Look"));
    auto s = open(idx);
    s->basic().openIcon().select(17);
    // Colour row 5 is stored as theme 6, and note type row 2 as type 1.
    s->basic().openColor().select(5);
    s->basic().openNoteType().select(2);
    s->calendar()->toggleKind(3);   // diary off
    ASSERT_TRUE(doneNow(*s, QStringLiteral("Looks")));
    // Reads all five columns at once, so one comparison covers every screen. Switching kind 3 off
    // clears 0x100, so 0x1111 becomes 0x1011, or 4113 in decimal; type 1's own bit 0x10 is already
    // in it. The row must read 17,6,1,4113,Looks.
    EXPECT_EQ(text(QStringLiteral("SELECT iconidx || ',' || theme || ',' || type || ',' || calfilter || ',' || title "
                                  "FROM notefolder WHERE idx=%1").arg(idx)),
              QStringLiteral("17,6,1,%1,Looks").arg(0x1111 & ~0x100));
}

// Mend: a refused update shows an error and keeps everything as it was.
TEST_F(FoldersTest, RefusedUpdateKeepsTheStoreAndTheDialog)
{
    const int idx = addFolder(QStringLiteral("Plans"));
    ASSERT_TRUE(gDBAccess->addCalHide(idx, QStringLiteral("home")));
    auto m = open(idx);
    m->calendar()->toggleCalendar(QStringLiteral("work"));
    // Set only after the folder and its model exist, so the refusal hits the update made by Done
    // and nothing in the preparation.
    failFolderWrites("UPDATE");
    NoticeRecorder notices({kRefresh});
    EXPECT_FALSE(doneNow(*m, QStringLiteral("Renamed")));
    EXPECT_EQ(notices.count(kRefresh), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM notefolder WHERE idx=%1").arg(idx)), QStringLiteral("Plans"));
    EXPECT_EQ(hideList(idx), QStringList{QStringLiteral("home")});
    // RAISE(ABORT) undoes the refused statement but leaves an open transaction open, so a depth of
    // 0 shows that Done rolled back by itself.
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
    // Once the store takes it, Done again saves the same changes.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DROP TRIGGER fail_folder_UPDATE")));
    const auto answer = doneNow(*m, QStringLiteral("Renamed"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 2);
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM notefolder WHERE idx=%1").arg(idx)), QStringLiteral("Renamed"));
    EXPECT_EQ(hideList(idx), (QStringList{QStringLiteral("home"), QStringLiteral("work")}));
}

// A hide list the store refuses to clear: Done reports it and the store keeps
// the old list alone (no mix of old and new).
TEST_F(FoldersTest, RefusedHideListClearKeepsTheStoreAndTheDialog)
{
    const int idx = addFolder(QStringLiteral("Plans"));
    ASSERT_TRUE(gDBAccess->addCalHide(idx, QStringLiteral("home")));
    auto m = open(idx);
    // Toggling works both ways: home is already hidden and is shown again, work becomes hidden.
    // The list to store is therefore work alone.
    m->calendar()->toggleCalendar(QStringLiteral("home"));
    m->calendar()->toggleCalendar(QStringLiteral("work"));
    // SQLite runs this trigger once for each row about to go, so the stored home is what makes the
    // clear fail; with an empty list the DELETE would pass.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral(
        "CREATE TRIGGER fail_hide_DELETE BEFORE DELETE ON calhidelist BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    EXPECT_FALSE(doneNow(*m, QStringLiteral("Renamed")));
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM notefolder WHERE idx=%1").arg(idx)), QStringLiteral("Plans"));
    EXPECT_EQ(hideList(idx), QStringList{QStringLiteral("home")});
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
    // Once the store takes it, Done again saves the same changes.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DROP TRIGGER fail_hide_DELETE")));
    const auto answer = doneNow(*m, QStringLiteral("Renamed"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 2);
    EXPECT_EQ(hideList(idx), QStringList{QStringLiteral("work")});
}

// Mend: a new folder's hide list goes under its new index, never under -1.
TEST_F(FoldersTest, NewFolderHideListFollowsItsInsertedRow)
{
    // A marker row under -1. It must survive both attempts, which shows that Done neither adds to
    // nor clears the list stored under that index.
    ASSERT_TRUE(gDBAccess->addCalHide(-1, QStringLiteral("birthdays")));
    auto m = FolderSettingModel::forNewFolder(devices(), QStringLiteral("DE"));
    EXPECT_EQ(m->kind(), FolderKind::New);
    EXPECT_EQ(m->folder().idx(), kNewFolderIdx);
    EXPECT_EQ(m->folder().themetype(), 1);
    EXPECT_EQ(m->folder().bgidx(), -1);
    EXPECT_EQ(m->folder().filter(), 0x1111);
    m->calendar()->toggleCalendar(QStringLiteral("work"));
    failFolderWrites("INSERT");
    EXPECT_FALSE(doneNow(*m, QStringLiteral("Fresh")));
    EXPECT_EQ(hideList(-1), QStringList{QStringLiteral("birthdays")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM notefolder")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM calhidelist")), 1);
    // The index must still be the one for a new folder after the refusal; otherwise the next Done
    // would try to update a row that was never inserted.
    EXPECT_EQ(m->folder().idx(), kNewFolderIdx);

    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DROP TRIGGER fail_folder_INSERT")));
    const auto answer = doneNow(*m, QStringLiteral("Fresh"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 2);
    // Stops the test here if no real index came back, since the queries below are built from it.
    ASSERT_GE(answer->folderIdx, 1);
    EXPECT_EQ(hideList(answer->folderIdx), QStringList{QStringLiteral("work")});
    EXPECT_EQ(hideList(-1), QStringList{QStringLiteral("birthdays")});
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM notefolder WHERE idx=%1").arg(answer->folderIdx)),
              QStringLiteral("Fresh"));
}

// Mend: the hide list reaches the store with the rest at Done; Cancel drops it.
TEST_F(FoldersTest, CancelAfterHidingCalendarsKeepsTheStoredHideList)
{
    const int idx = addFolder(QStringLiteral("Plans"), 0, 0x1011111);
    ASSERT_TRUE(gDBAccess->addCalHide(idx, QStringLiteral("home")));
    auto m = open(idx);
    m->calendar()->toggleCalendar(QStringLiteral("work"));
    m->calendar()->toggleCalendar(QStringLiteral("home"));
    // A reminder list goes through the same toggle as the calendars.
    m->calendar()->toggleCalendar(QStringLiteral("errands"));
    EXPECT_TRUE(m->evaluate(QStringLiteral("Plans")));   // back from a picker
    EXPECT_EQ(hideList(idx), QStringList{QStringLiteral("home")});
    m->cancel();
    EXPECT_FALSE(m->isModified());
    EXPECT_EQ(hideList(idx), QStringList{QStringLiteral("home")});
}

// Mend: deleting a folder being created touches nothing.
TEST_F(FoldersTest, DeletingAFolderBeingCreatedTouchesNothing)
{
    const int other = addFolder(QStringLiteral("Other"));
    auto m = FolderSettingModel::forNewFolder(devices(), QStringLiteral("US"));
    // Joins every row's index and order into one string, so a removed, added or reordered folder
    // would show in a single comparison.
    const QString before = text(QStringLiteral("SELECT group_concat(idx || ':' || orderidx) FROM notefolder"));
    NoticeRecorder notices({QStringLiteral("RELOAD_RECENTLIST_EVENT")});
    const auto answer = deleteNow(*m, 1);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 1);
    EXPECT_EQ(answer->folderIdx, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(idx || ':' || orderidx) FROM notefolder")), before);
    EXPECT_EQ(notices.count(QStringLiteral("RELOAD_RECENTLIST_EVENT")), 0);
    EXPECT_GE(other, 1);
}

// Deleting an ordinary folder removes its row and its hide list together. A mirror keeps its row
// and gets calfilter 0 instead.
TEST_F(FoldersTest, DeleteRunsInOneTransactionAndMirrorsAreOnlyHidden)
{
    const int idx = addFolder(QStringLiteral("Gone"));
    ASSERT_TRUE(gDBAccess->addCalHide(idx, QStringLiteral("home")));
    auto m = open(idx);
    const auto answer = deleteNow(*m, 2);
    ASSERT_TRUE(answer);
    // The answer is 1 for a delete that took place, even though the dialog asked with code 2.
    EXPECT_EQ(answer->code, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM notefolder WHERE idx=%1").arg(idx)), 0);
    EXPECT_TRUE(hideList(idx).isEmpty());
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);

    const int mirror = addMirror(QStringLiteral("Work"), -3, QStringLiteral("work"));
    // The model returned by open is a temporary that lives to the end of this expression, long
    // enough for deleteNow to wait for its answer. addMirror gives the row calfilter 1, so the 0
    // below is the delete's work.
    ASSERT_TRUE(deleteNow(*open(mirror), 1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT calfilter FROM notefolder WHERE idx=%1").arg(mirror)), 0);
}

// evaluate takes the typed title into the folder, so by the time of Done the text and the folder's
// title agree. The change must be remembered from the first call, or Done would answer 0 and lose
// the new title.
TEST_F(FoldersTest, TitleTypedWithoutReturnIsKeptAcrossEvaluations)
{
    const int idx = addFolder(QStringLiteral("Plans"));
    auto m = open(idx);
    // Folded when the dialog comes back from the plain chooser (no change of its own) ...
    EXPECT_TRUE(m->evaluate(QStringLiteral("Plans 2027")));
    // ... and still a change at Done.
    const auto answer = doneNow(*m, QStringLiteral("Plans 2027"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 2);
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM notefolder WHERE idx=%1").arg(idx)), QStringLiteral("Plans 2027"));
}

// These titles come from the program or the device, so text in the title field is ignored and does
// not count as a change.
TEST_F(FoldersTest, VirtualAndMirrorTitlesAreNotTaken)
{
    auto all = open(0);
    EXPECT_FALSE(all->basic().titleEditable());
    EXPECT_EQ(all->basic().titleFieldText(), QStringLiteral("All Notes / No Folder"));
    EXPECT_FALSE(all->evaluate(QStringLiteral("typed")));
    const int mirror = addMirror(QStringLiteral("Work"), -3, QStringLiteral("work"));
    auto m = open(mirror);
    EXPECT_FALSE(m->basic().titleEditable());
    EXPECT_FALSE(m->evaluate(QStringLiteral("typed")));
}

// Follows the switch through the keypad. A request with mode 1 creates a passcode and one with
// mode 0 asks for it; no request means that nothing needs asking. The keypad's answers are 0 for
// cancelled, 1 for the right passcode, 2 for created and 4 for address registered. The blocks run
// in order, and the third needs the passcode made in the second.
TEST_F(FoldersTest, LockSwitchPaths)
{
    const int idx = addFolder(QStringLiteral("Secret"));
    // On without a passcode: the create keypad; cancelled leaves it unlocked.
    {
        auto m = open(idx);
        const auto request = m->basic().switchPasscode(true);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->mode, 1);
        EXPECT_EQ(request->extraInfo, 0);
        m->basic().passcodeAnswer(0, 0, QString());
        EXPECT_FALSE(m->folder().lock());
        EXPECT_FALSE(m->basic().lockSwitchOn());
        ASSERT_TRUE(doneNow(*m, QStringLiteral("Secret")));
        EXPECT_EQ(scalar(QStringLiteral("SELECT lock FROM notefolder WHERE idx=%1").arg(idx)), 0);
    }
    // A passcode made there stays when the dialog is cancelled. With a
    // recovery address registered on the way, "address registered" (4) comes
    // first and keeps the keypad for its "created" (2).
    {
        auto m = open(idx);
        ASSERT_TRUE(m->basic().switchPasscode(true));
        EXPECT_EQ(m->basic().passcodeAnswer(4, 0, QString()), FolderBasicModel::AfterKeypad::KeypadStays);
        EXPECT_TRUE(gSettings.OPT_PASSCODELOCK.isEmpty());
        EXPECT_EQ(m->basic().passcodeAnswer(2, 0, QStringLiteral("2468")),
                  FolderBasicModel::AfterKeypad::KeepPasscode);
        EXPECT_FALSE(m->folder().lock()) << "locked before its passcode is stored";
        // An optional tells "no answer yet" from "not kept", since keep answers through a
        // callback.
        std::optional<bool> kept;
        LockKeys::keep([&kept](bool k) { kept = k; });
        ASSERT_EVENTUALLY(kept.has_value());
        EXPECT_TRUE(*kept);
        // This call, not the keypad's answer, turns the lock on.
        m->basic().passcodeKept(*kept);
        EXPECT_TRUE(m->basic().lockSwitchOn());
        // Cancel drops the folder's lock, so the row still says 0, but the passcode belongs to the
        // whole program and stays both in gSettings and in the stored defaults.
        m->cancel();
        EXPECT_EQ(gSettings.OPT_PASSCODELOCK, QStringLiteral("2468"));
        EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("OPT_PASSCODELOCK")), QStringLiteral("2468"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT lock FROM notefolder WHERE idx=%1").arg(idx)), 0);
    }
    // With a passcode, on locks at once; off asks for the passcode.
    {
        auto m = open(idx);
        EXPECT_FALSE(m->basic().switchPasscode(true));
        EXPECT_TRUE(m->folder().lock());
        const auto off = m->basic().switchPasscode(false);
        ASSERT_TRUE(off);
        EXPECT_EQ(off->mode, 0);
        // Cancelling the keypad leaves the folder locked; only answer 1 below unlocks it.
        m->basic().passcodeAnswer(0, 0, QString());
        EXPECT_TRUE(m->basic().lockSwitchOn());
        m->basic().switchPasscode(false);
        m->basic().passcodeAnswer(1, 0, QString());
        EXPECT_FALSE(m->folder().lock());
    }
    // A locked folder shows its switch off while no passcode is set.
    const int locked = addFolder(QStringLiteral("Locked"), 0, 0x1111, true);
    gSettings.OPT_PASSCODELOCK.clear();
    EXPECT_FALSE(open(locked)->basic().lockSwitchOn());
}

// A passcode made at the lock switch locks the folder only once the settings
// file holds it: refused (a full disk), the folder stays unlocked, on screen
// and in the store, and the settings block holds the file's passcode again.
TEST_F(FoldersTest, ACreatedPasscodeLocksTheFolderOnlyOnceKept)
{
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "with room" : "on a full disk");
        // The first pass leaves a passcode behind. It has to go from memory and from the file, or
        // the second pass would open no create keypad.
        gSettings.OPT_PASSCODELOCK.clear();
        UserDefaults::standard().removeKey(QStringLiteral("OPT_PASSCODELOCK"));
        ASSERT_TRUE(UserDefaults::standard().synchronize());
        const QString title = room ? QStringLiteral("Kept") : QStringLiteral("Refused");
        const int idx = addFolder(title);
        auto m = open(idx);
        ASSERT_TRUE(m->basic().switchPasscode(true));
        ASSERT_EQ(m->basic().passcodeAnswer(2, 0, QStringLiteral("2468")),
                  FolderBasicModel::AfterKeypad::KeepPasscode);
        // The disk is full only while the passcode is being kept. It has room again before Done,
        // so a folder left unlocked there is the result of the refusal, not of a failed folder
        // write.
        std::optional<DiskFull> full;
        if (!room)
            full.emplace();
        std::optional<bool> kept;
        LockKeys::keep([&kept](bool k) { kept = k; });
        ASSERT_EVENTUALLY(kept.has_value());
        full.reset();
        EXPECT_EQ(*kept, room);
        m->basic().passcodeKept(*kept);
        EXPECT_EQ(m->basic().lockSwitchOn(), room);
        EXPECT_EQ(gSettings.OPT_PASSCODELOCK, room ? QStringLiteral("2468") : QString());
        ASSERT_TRUE(doneNow(*m, title));
        EXPECT_EQ(scalar(QStringLiteral("SELECT lock FROM notefolder WHERE idx=%1").arg(idx)), room ? 1 : 0);
        // Reads the file itself, since the defaults in memory could differ from what reached the
        // disk. If it cannot be opened, the empty bytes give an empty passcode.
        QFile file(UserDefaults::standard().path());
        const QSettings::SettingsMap onFile =
            SettingsFormat::read(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        EXPECT_EQ(onFile.value(QStringLiteral("OPT_PASSCODELOCK")).toString(), room ? QStringLiteral("2468") : QString());
    }
}

// The request carries extraInfo 1, where the lock switch uses 0. It comes back with the keypad's
// answer and is how passcodeAnswer knows to go on to the delete question rather than change the
// lock.
TEST_F(FoldersTest, DeletingALockedFolderAsksForThePasscodeFirst)
{
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    const int idx = addFolder(QStringLiteral("Locked"), 0, 0x1111, true);
    auto m = open(idx);
    const auto request = m->basic().requestDelete();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->mode, 0);
    EXPECT_EQ(request->extraInfo, 1);
    EXPECT_EQ(m->basic().passcodeAnswer(0, 1, QString()), FolderBasicModel::AfterKeypad::Nothing);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM notefolder WHERE idx=%1").arg(idx)), 1);
    EXPECT_EQ(m->basic().passcodeAnswer(1, 1, QString()), FolderBasicModel::AfterKeypad::ConfirmDelete);
    const auto q = m->basic().deleteQuestion();
    EXPECT_EQ(q.buttons.size(), 3);
    EXPECT_TRUE(q.title.contains(QStringLiteral("Locked")));
    // Turns the pressed button into the code for deleteFolder: button 0 gives 0, button 2 gives 2.
    EXPECT_EQ(FolderBasicModel::deleteCode(0), 0);
    EXPECT_EQ(FolderBasicModel::deleteCode(2), 2);
    // Without the lock: the question at once.
    const int open2 = addFolder(QStringLiteral("Open"));
    EXPECT_FALSE(open(open2)->basic().requestDelete());
}

// The dialog closed while its writes wait for the writer: what is stored
// still counts (All notes' defaults too), nothing answers the closed dialog,
// and the main screen is asked to read the store again.
TEST_F(FoldersTest, WritesStoredAfterTheDialogWentStillCount)
{
    const int kept = addFolder(QStringLiteral("Plans"));
    const int gone = addFolder(QStringLiteral("Old"));
    NoticeRecorder notices({QStringLiteral("NOTI_RELOAD_EVENT")});
    int answered = 0;
    // Shared by all three requests, so a single late answer from any of them would show in the
    // count.
    auto count = [&](std::optional<Answer>) { ++answered; };
    WriterGate gate;   // lives until the writer has left it
    {
        auto all = open(0);
        all->basic().openNoteType().select(2);   // to-do
        all->done(QString(), count);
        auto m = open(kept);
        m->done(QStringLiteral("Renamed"), count);
        auto d = open(gone);
        d->deleteFolder(1, count);
        // The models must go before the gate opens; released earlier, the writer could answer
        // while they still exist and the test would prove nothing.
        all.reset();
        m.reset();
        d.reset();
        gate.release();
    }
    // Waits for all three notices first, so the checks below run after the last write.
    ASSERT_EVENTUALLY_EQ(notices.count(QStringLiteral("NOTI_RELOAD_EVENT")), 3);
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(gSettings.OPT_DEFAULTFOLDERTYPE, 1);
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM notefolder WHERE idx=%1").arg(kept)), QStringLiteral("Renamed"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM notefolder WHERE idx=%1").arg(gone)), 0);
}
