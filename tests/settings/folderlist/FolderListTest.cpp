/*
 * Drives the folder list screen in its two forms, an editor that moves, adds and deletes rows and
 * a chooser that ticks one, and compares the rows it shows with the database and with the answers
 * its owner receives. A change shows in the rows first, goes to the store writer as a queued
 * write, and is answered once that write is back, so the tests wait for the pending count to reach
 * zero before they read the store. Pure functions for titles and frames are checked without a
 * screen. The last tests cover busy and refusing stores, early closing, and the separate show/hide
 * list of mirror folders.
 */
#include "SettingsFixture.h"

#include "Eventually.h"
#include "NoticeRecorder.h"
#include "WriterGate.h"

#include "calendar/reminders/ChooserScreens.h"
#include "calendar/reminders/MirrorFolderList.h"

#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "settings/folderlist/FolderSettingsOpener.h"
#include "settings/shared/PasscodeAsker.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreWriter.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/controls/GroupedTable.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

using Answer = std::pair<int, int>;

// Counts the folder settings screens asked for and lets a test answer them.
struct FakeSettings : FolderSettingsOpener {
    // Holds the answer function of the latest screen asked for; each new request replaces it, so a
    // test must call it before it opens another one.
    std::function<void(int)> pending;
    DBAccess::FolderRef folder;
    int opened = 0;
    NavScreen* makeFolderSettings(const DBAccess::FolderRef& f, int, std::function<void(int)> answer) override
    {
        ++opened;
        folder = f;
        pending = std::move(answer);
        // No pointer is kept here, so the new screen belongs to whoever asked for it.
        return new NavScreen;
    }
};

// Shares one set of fakes and one answer list among the screens of a test. The screens hold
// pointers and callbacks into this object, so they have to be gone before it is.
class FolderListTest : public SettingsFixture {
protected:
    EditFolderListEnv env()
    {
        EditFolderListEnv e;
        e.passcode = &keypad;
        e.folderSettings = &settings;
        e.setListRefresh = [this] { ++listRefresh; };
        // Reads the field when the screen asks, not when the environment is built, so a test may
        // change the flag before it opens the sheet.
        e.calendarsGranted = [this] { return calendarsGranted; };
        e.remindersGranted = [] { return false; };
        return e;
    }
    // Leaving out the selected index picks the editor form; chooser() passes one and gets the
    // ticking form. Both append to the same answers list, in the order the screen sends.
    std::unique_ptr<EditFolderListDlg> editor()
    {
        return std::make_unique<EditFolderListDlg>([this](int c, int i) { answers.push_back({c, i}); }, env());
    }
    std::unique_ptr<EditFolderListDlg> chooser(int selIdx)
    {
        return std::make_unique<EditFolderListDlg>(selIdx, [this](int c, int i) { answers.push_back({c, i}); },
                                                   env());
    }
    // Asks the database itself rather than the screen, so a row that has only vanished from view
    // still counts as existing.
    bool folderExists(int idx) const
    {
        return TestDB::scalar(dbPath(), QStringLiteral("SELECT COUNT(*) FROM notefolder WHERE idx=%1").arg(idx))
                   .toInt() == 1;
    }
    // Waits until the screen's writes came back.
    static void written(EditFolderListDlg& d) { ASSERT_EVENTUALLY_EQ(d.logic().writesPending(), 0); }
    // The order held by the logic, which tableTags() mirrors for the table. The two keep their
    // rows separately, so tests that move rows compare both.
    QList<int> shownIdx(EditFolderListDlg& d)
    {
        QList<int> out;
        for (int r = 0; r < d.logic().rowCount(); ++r)
            out << d.logic().folderAtRow(r)->idx();
        return out;
    }
    QList<int> storedIdx() const
    {
        // The inner query sorts by orderidx and the outer one joins the ids into one text, such as
        // "3,1,2", which is then split back into numbers.
        const QString ids = TestDB::scalar(
            dbPath(), QStringLiteral("SELECT group_concat(idx) FROM (SELECT idx FROM notefolder ORDER BY orderidx)"));
        QList<int> out;
        // Without SkipEmptyParts an empty text would give one part and so a folder 0 that is not
        // stored.
        for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
            out << id.toInt();
        return out;
    }
    QList<int> tableTags(EditFolderListDlg& d)
    {
        QList<int> out;
        for (int r = 0; r < d.table()->rowCount(0); ++r)
            out << d.table()->row(TableIndex{0, r}).tag.toInt();
        return out;
    }
    // What the table does when the user drags a row and lets go.
    static void drag(EditFolderListDlg& d, int from, int to)
    {
        // The table moves its own row first and only then reports it, so the logic has to follow a
        // table that already shows the new order.
        ASSERT_TRUE(d.table()->moveRow(TableIndex{0, from}, TableIndex{0, to}));
        emit d.table()->rowMoved(TableIndex{0, from}, TableIndex{0, to});
    }
    QStringList titles(EditFolderListDlg& d)
    {
        QStringList out;
        for (int r = 0; r < d.logic().rowCount(); ++r)
            out << d.logic().rowTitle(r);
        return out;
    }

    FakePasscodeAsker keypad;
    FakeSettings settings;
    int listRefresh = 0;
    bool calendarsGranted = false;
    // Pairs of a code and a folder idx. From the editor, 0 is Done without changes, 2 is Done
    // after changes, 3 is a delete and 4 a move or a new separator; folder settings add 7. From
    // the chooser, 0 means the same folder as at the start and 1 another one.
    std::vector<Answer> answers;
};

// Rows of type -2 show this text; their stored title is empty.
QString separatorTitle() { return QStringLiteral("<  %1  >").arg(LocalizedString(QStringLiteral("21_20"))); }

} // namespace

// The chooser puts the root folder in row 0 and the editor leaves it out, so the same stored
// folder sits one row lower in the chooser. The other chooser tests count their rows from this.
TEST_F(FolderListTest, OnlyTheRootFolderGivesNoEditorRowsAndOneChooserRow)
{
    auto ed = editor();
    EXPECT_EQ(ed->logic().rowCount(), 0);
    EXPECT_EQ(ed->table()->rowCount(0), 0);
    auto ch = chooser(-1);
    ASSERT_EQ(ch->logic().rowCount(), 1);
    const QString root = LocalizedString(QStringLiteral("05_06")) + QLatin1Char(' ') + LocalizedString(QStringLiteral("05_07"));
    EXPECT_EQ(ch->logic().rowTitle(0), root);
    EXPECT_TRUE(ch->logic().canSelectRow(0));
}

TEST_F(FolderListTest, OpeningRepairsSharedOrderNumbersAndSetsTheRefreshFlag)
{
    const int a = addFolder(QStringLiteral("A"));
    const int b = addFolder(QStringLiteral("B"));
    const int c = addFolder(QStringLiteral("C"));
    // A and B now share 1 and C has 2. The repair has to separate the pair, and it does so by
    // sending A behind the others, which puts it in row 2.
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("UPDATE notefolder SET orderidx=1 WHERE idx IN (%1,%2)").arg(a).arg(b)));
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("UPDATE notefolder SET orderidx=2 WHERE idx=%1").arg(c)));
    auto ed = editor();
    written(*ed);
    EXPECT_EQ(listRefresh, 1);
    ASSERT_EQ(ed->logic().rowCount(), 3);
    EXPECT_EQ(ed->logic().folderAtRow(2)->idx(), a);   // met first, moved last
    // Nothing to repair the next time: the flag stays.
    auto again = editor();
    // Waiting matters here too: a second repair would arrive as a write, and checking the counter
    // before it came back could miss it.
    written(*again);
    EXPECT_EQ(listRefresh, 1);
}

TEST_F(FolderListTest, LockedFolderAsksThePasscodeFirst)
{
    // The keypad comes up only if the folder is locked and a passcode is set; the next test
    // empties this setting and goes straight to the sheet.
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    const int f = addFolder(QStringLiteral("Locked"), 0, true);
    auto ed = editor();

    // Cancelling the keypad deletes nothing and keeps the row.
    ed->confirmDelete(0);
    ASSERT_TRUE(keypad.isAsking());
    EXPECT_EQ(keypad.pending().extraInfo, 1);
    EXPECT_TRUE(alerts->isEmpty());
    keypad.answer(0);
    EXPECT_TRUE(alerts->isEmpty());
    EXPECT_TRUE(folderExists(f));
    // The folder waiting for deletion must be forgotten on cancel, so that a later answer has
    // nothing left to delete; -1 stands for none.
    EXPECT_EQ(ed->logic().willDeleteFolderIdx(), -1);
    EXPECT_EQ(ed->table()->rowCount(0), 1);

    // The right passcode leads to the sheet; its first button deletes the folder only.
    ed->confirmDelete(0);
    keypad.answer(1);
    ASSERT_EQ(alerts->count(), 1);
    // Folder only, folder with its notes, and cancel.
    EXPECT_EQ(alerts->last().buttons.size(), 3);
    alerts->answer(LocalizedString(QStringLiteral("20_02")));
    written(*ed);
    EXPECT_FALSE(folderExists(f));
    // The delete answer carries the idx of the folder that is gone, since the owner can no longer
    // look it up by its row.
    EXPECT_EQ(answers, (std::vector<Answer>{{3, f}}));
    EXPECT_EQ(ed->table()->rowCount(0), 0);
}

// The lock flag alone does not hold up the delete: with an empty passcode there is nothing to ask
// for, so the sheet follows in the same call.
TEST_F(FolderListTest, LockedFolderWithoutPasscodeAsksTheSheetAtOnce)
{
    gSettings.OPT_PASSCODELOCK = QString();
    addFolder(QStringLiteral("Locked"), 0, true);
    auto ed = editor();
    ed->confirmDelete(0);
    EXPECT_FALSE(keypad.isAsking());
    EXPECT_EQ(alerts->count(), 1);
    // Cancelling the sheet deletes nothing.
    alerts->answer(LocalizedString(QStringLiteral("31_06")));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(ed->logic().rowCount(), 1);
}

// A row of type -2 skips both the keypad and the sheet. The write starts inside confirmDelete(),
// which is why the test answers no alert and only waits.
TEST_F(FolderListTest, SeparatorIsDeletedAtOnce)
{
    const int s = addFolder(QString(), -2);
    auto ed = editor();
    EXPECT_EQ(ed->logic().rowTitle(0), separatorTitle());
    ed->confirmDelete(0);
    written(*ed);
    EXPECT_TRUE(alerts->isEmpty());
    EXPECT_FALSE(folderExists(s));
    EXPECT_EQ(answers, (std::vector<Answer>{{3, s}}));
}

// Starts with two notes in the folder. The button 20_02 moves them to folder 0, giving counts of 0
// and 2; 20_03 deletes them with the folder, giving 0 and 0.
TEST_F(FolderListTest, FolderOnlyKeepsTheNotesAndWithNotesRemovesThem)
{
    struct Case {
        const char* button;
        int leftInFolder;
        int movedToNone;
    };
    for (const Case& c : {Case{"20_02", 0, 2}, Case{"20_03", 0, 0}}) {
        SCOPED_TRACE(c.button);
        // The first round leaves its two notes in folder 0; without this the second round would
        // count them there and expect none.
        ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM note")));
        const int f = addFolder(QStringLiteral("Work"));
        addNote(f, QStringLiteral("one"));
        addNote(f, QStringLiteral("two"));
        auto ed = editor();
        ed->confirmDelete(0);
        alerts->answer(LocalizedString(QString::fromLatin1(c.button)));
        written(*ed);
        EXPECT_FALSE(folderExists(f));
        EXPECT_EQ(noteCount(f), c.leftInFolder);
        EXPECT_EQ(noteCount(0), c.movedToNone);
        answers.clear();
    }
}

TEST_F(FolderListTest, AddingASeparatorPutsItLastAndSendsFour)
{
    addFolder(QStringLiteral("A"));
    auto ed = editor();
    ed->addFolder();
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().buttons.size(), 3);   // new folder, separator, cancel
    alerts->answer(LocalizedString(QStringLiteral("21_22")));
    written(*ed);
    EXPECT_EQ(answers, (std::vector<Answer>{{4, 0}}));
    ASSERT_EQ(ed->logic().rowCount(), 2);
    EXPECT_EQ(ed->logic().rowTitle(1), separatorTitle());
    // The stored separator marks the list as changed, and this mark is what turns the answer of
    // Done from 0 into 2.
    EXPECT_TRUE(ed->logic().changeFolderList());
    ed->doneFolder();
    EXPECT_EQ(answers.back(), Answer(2, 0));
}

// With calendars granted the sheet has a fourth button at index 2. A separator added from this
// sheet still sends 4, but the change mark stays off, unlike in the test above.
TEST_F(FolderListTest, SeparatorFromTheThreeButtonSheetLeavesTheListUnchanged)
{
    calendarsGranted = true;
    auto ed = editor();
    ed->addFolder();
    ASSERT_EQ(alerts->last().buttons.size(), 4);
    EXPECT_EQ(alerts->last().buttons[2], LocalizedString(QStringLiteral("108_27")));
    alerts->answer(LocalizedString(QStringLiteral("21_22")));
    written(*ed);
    EXPECT_EQ(answers, (std::vector<Answer>{{4, 0}}));
    EXPECT_FALSE(ed->logic().changeFolderList());
}

TEST_F(FolderListTest, SeparatorFromTheChooserSendsFour)
{
    addFolder(QStringLiteral("A"));
    auto ch = chooser(-1);
    ch->addFolder();
    alerts->answer(LocalizedString(QStringLiteral("21_22")));
    written(*ch);
    EXPECT_EQ(answers, (std::vector<Answer>{{4, 0}}));
    // The root folder, A and the new separator. The separator is appended as row 2 and can be seen
    // but not chosen.
    EXPECT_EQ(ch->logic().rowCount(), 3);
    EXPECT_FALSE(ch->logic().canSelectRow(2));
}

TEST_F(FolderListTest, MoveSendsFourThenDoneTwo)
{
    const int a = addFolder(QStringLiteral("A"));
    const int b = addFolder(QStringLiteral("B"));
    auto ed = editor();
    written(*ed);
    // Nothing has moved yet, so this Done sends 0. It also shows that the test can press Done and
    // go on using the same screen.
    ed->doneFolder();   // unchanged so far
    ASSERT_TRUE(ed->logic().moveRow(1, 0));
    EXPECT_EQ(ed->logic().folderAtRow(0)->idx(), b);
    EXPECT_EQ(ed->logic().folderAtRow(1)->idx(), a);
    // Pressed before the move is known to be stored. The answers below still hold the 4 of the
    // move ahead of the 2 of Done, because Done waits for pending writes.
    ed->doneFolder();
    written(*ed);
    EXPECT_EQ(answers, (std::vector<Answer>{{0, 0}, {4, 0}, {2, 0}}));
    EXPECT_EQ(storedIdx(), (QList<int>{b, a}));
}

TEST_F(FolderListTest, ChooserTicksAndAnswers)
{
    const int a = addFolder(QStringLiteral("A"));
    const int b = addFolder(QStringLiteral("B"));
    addFolder(QString(), -2);
    // Rows are the root folder, A, B and the separator, so starting with A ticks row 1.
    auto ch = chooser(a);
    EXPECT_EQ(ch->logic().checkedRow(), 1);
    EXPECT_FALSE(ch->logic().tickRow(3));   // the separator cannot be ticked
    ASSERT_TRUE(ch->logic().tickRow(2));
    EXPECT_EQ(ch->logic().checkedRow(), 2);
    ASSERT_TRUE(ch->logic().tickRow(1));   // and back to the first
    // Only the final tick is compared with the folder the chooser was opened with. Going to B and
    // back to A therefore answers 0 as if nothing was touched, while ending on B answers 1.
    ch->doneFolder();
    EXPECT_EQ(answers.back(), Answer(0, a));
    ch->logic().tickRow(2);
    ch->doneFolder();
    EXPECT_EQ(answers.back(), Answer(1, b));
}

// Row 1 is the plain folder A, so the refusal comes from the chooser form and not from the kind of
// row. confirmDelete() must check this itself, as it can be called without a delete button.
TEST_F(FolderListTest, ChooserRowsCannotBeDeleted)
{
    const int a = addFolder(QStringLiteral("A"));
    addFolder(QStringLiteral("B"));
    auto ch = chooser(-1);
    EXPECT_FALSE(ch->logic().canDeleteRow(1));
    ch->confirmDelete(1);
    EXPECT_TRUE(alerts->isEmpty());
    EXPECT_TRUE(folderExists(a));
}

TEST_F(FolderListTest, FolderSettingsAnswersReachTheOwner)
{
    addFolder(QStringLiteral("A"));
    auto ed = editor();
    // The stack takes the screen over, so the unique_ptr has to let go of it afterwards or it
    // would be deleted twice.
    NavController nav(ed.get());
    ed.release();   // owned by the stack
    // The released pointer is empty now; the root of the stack is the way back to the screen.
    auto* screen = static_cast<EditFolderListDlg*>(nav.root());
    screen->openFolderSettings(0);
    ASSERT_EQ(settings.opened, 1);
    EXPECT_EQ(nav.depth(), 2);
    // The code from the settings screen is translated for the owner: 2 becomes 7 and 1 becomes 3,
    // both with idx 0, while 0 sends nothing. Answering also pops the settings screen, which
    // brings the depth back to 1.
    settings.pending(2);
    EXPECT_EQ(answers, (std::vector<Answer>{{7, 0}}));
    EXPECT_EQ(nav.depth(), 1);
    screen->optionForToday();
    // Today and all notes have no row of their own in the list; they open the same settings screen
    // with the folders -2 and 0.
    EXPECT_EQ(settings.folder->idx(), -2);
    settings.pending(1);
    EXPECT_EQ(answers.back(), Answer(3, 0));
    screen->optionForAllNote();
    EXPECT_EQ(settings.folder->idx(), 0);
    settings.pending(0);
    // Still the two answers from before: closing the settings with 0 added none.
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(FolderListTest, RowTitlesByKind)
{
    struct Case {
        int type;
        int itemcount;
        QString title;
        QString expected;
    };
    // Type 0 shows its count even when it is 0. Type -3 shows none, type -4 shows one unless it is
    // -1, and type -2 ignores the stored title. The ampersand in "R&D" must come through as it is,
    // neither doubled nor dropped.
    const QList<Case> cases = {
        {0, 3, QStringLiteral("R&D"), QStringLiteral("R&D (3)")},
        {0, 0, QStringLiteral("일기"), QStringLiteral("일기 (0)")},
        {-3, 5, QStringLiteral("Work cal"), QStringLiteral("Work cal")},
        {-4, -1, QStringLiteral("Groceries"), QStringLiteral("Groceries")},
        {-4, 2, QStringLiteral("Groceries"), QStringLiteral("Groceries (2)")},
        {-2, 0, QString(), separatorTitle()},
    };
    for (const Case& c : cases) {
        Data_Folder f;
        f.setType(c.type);
        f.setItemcount(c.itemcount);
        f.setTitle(c.title);
        EXPECT_EQ(FolderListRows::title(FolderListRows::Mode::Editor, f, 1), c.expected) << c.type;
        EXPECT_EQ(FolderListRows::title(FolderListRows::Mode::Chooser, f, 1), c.expected) << c.type;
    }
    // Of the types tried here only 0 can be chosen; separators and both mirror kinds are shown but
    // refuse the tick.
    EXPECT_TRUE(FolderListRows::chooserCanSelect(1, 0));
    EXPECT_FALSE(FolderListRows::chooserCanSelect(1, -2));
    EXPECT_FALSE(FolderListRows::chooserCanSelect(1, -3));
    EXPECT_FALSE(FolderListRows::chooserCanSelect(1, -4));
    EXPECT_EQ(FolderListRows::deleteButtonKey(-4), QStringLiteral("108_04"));
    EXPECT_EQ(FolderListRows::deleteButtonKey(0), QStringLiteral("21_15"));
}

// A title too long for its row loses the end of its name, never a digit of
// its count: a count cut with the name would read as another number.
TEST_F(FolderListTest, ARowTitleTooLongIsCutInItsNameAndKeepsItsCountWhole)
{
    // Widths are measured with the real font at run time, so the cases do not depend on which font
    // the machine has.
    const QFontMetrics fm(FunctionAppearance::defaultBoldFontWithSize(14));
    struct Case {
        QString name;
        int itemcount;
        QString suffix;
        int room;   // the row's width less the whole title's
    };
    const QList<Case> cases = {
        {QStringLiteral("Archive"), 84783, QStringLiteral(" (84783)"), -20},
        {QStringLiteral("Sweep"), 0, QStringLiteral(" (0)"), -8},
        {QStringLiteral("Receipts and warranties of the house"), 12345, QStringLiteral(" (12345)"), -90},
    };
    for (const Case& c : cases) {
        Data_Folder f;
        f.setType(0);
        f.setItemcount(c.itemcount);
        f.setTitle(c.name);
        for (FolderListRows::Mode mode : {FolderListRows::Mode::Editor, FolderListRows::Mode::Chooser}) {
            const QString whole = FolderListRows::title(mode, f, 1);
            // The room is negative, so the row is always narrower than its title: -20 gives a row
            // 20 pixels short of "Archive (84783)".
            const int width = fm.horizontalAdvance(whole) + c.room;
            const QString shown = FolderListRows::fittedTitle(mode, f, 1, fm, width);
            EXPECT_TRUE(shown.endsWith(c.suffix)) << shown.toStdString();
            // Takes the result apart: without the suffix the name must end in an ellipsis, and
            // without that last character it must be a beginning of the real name. "Arc… (84783)"
            // would leave "Arc…" and then "Arc".
            const QString name = shown.chopped(c.suffix.size());
            ASSERT_TRUE(name.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(c.name.startsWith(name.chopped(1))) << shown.toStdString();
            EXPECT_LE(fm.horizontalAdvance(shown), width) << shown.toStdString();
            // A row wide enough shows it whole.
            EXPECT_EQ(FolderListRows::fittedTitle(mode, f, 1, fm, fm.horizontalAdvance(whole)), whole);
        }
    }
}

// However narrow the row, its title is never drawn past its room, so no half
// letter or half bracket shows: the name gives way first, down to nothing but
// the count, which stays whole.
TEST_F(FolderListTest, ARowTitleNeverRunsPastItsRoom)
{
    const QFontMetrics fm(FunctionAppearance::defaultBoldFontWithSize(14));
    Data_Folder f;
    f.setType(0);
    f.setItemcount(84783);
    f.setTitle(QStringLiteral("Invoices"));
    const QString count = QStringLiteral("(84783)");
    const QString ellipsis(QChar(0x2026));
    struct Case {
        const char* what;
        int width;
        QString shown;   // empty: a prefix of the name, an ellipsis and the count
    };
    // Each width is built from the text that should just fit. The steps down are letters with
    // ellipsis and count, then ellipsis and count, then the bare count, which drops its leading
    // space as soon as " (84783)" is one pixel too wide.
    const QList<Case> cases = {
        {"room for a letter", fm.horizontalAdvance(QStringLiteral("I") + ellipsis + QStringLiteral(" ") + count) + 1,
         {}},
        {"room for the ellipsis only", fm.horizontalAdvance(ellipsis + QStringLiteral(" ") + count) + 1,
         ellipsis + QStringLiteral(" ") + count},
        {"less than the count with a space", fm.horizontalAdvance(QStringLiteral(" ") + count) - 1, count},
        {"the count alone", fm.horizontalAdvance(count), count},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (FolderListRows::Mode mode : {FolderListRows::Mode::Editor, FolderListRows::Mode::Chooser}) {
            const QString shown = FolderListRows::fittedTitle(mode, f, 1, fm, c.width);
            EXPECT_LE(fm.horizontalAdvance(shown), c.width) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(count)) << shown.toStdString();
            if (!c.shown.isEmpty()) {
                EXPECT_EQ(shown, c.shown);
            } else {
                // Cuts the count and the space before it, so "I… (84783)" leaves "I…".
                const QString name = shown.chopped(count.size() + 1);
                ASSERT_TRUE(name.endsWith(ellipsis)) << shown.toStdString();
                // At least one letter and the ellipsis: with room for a letter the name must not
                // shrink to the ellipsis alone.
                EXPECT_GE(name.size(), 2) << shown.toStdString();
                EXPECT_TRUE(f.title().startsWith(name.chopped(1))) << shown.toStdString();
            }
        }
    }
}

TEST_F(FolderListTest, RowAndHeaderFrames)
{
    using FolderListRows::Mode;
    EXPECT_EQ(FolderListRows::frames(Mode::Editor, true, false, false).title, QRect(75, 19, 108, 30));
    EXPECT_EQ(FolderListRows::frames(Mode::Editor, false, true, false).icon, QRect(35, 12, 38, 38));
    EXPECT_EQ(FolderListRows::frames(Mode::Chooser, true, true, false).title, QRect(70, 16, 140, 30));
    EXPECT_EQ(FolderListRows::frames(Mode::Chooser, true, false, true).title, QRect(10, 18, 186, 30));
    // The buttons keep their distance from the right edge: 320 - 114 gives x 206, and a width of
    // 400 gives 286. Their size and y do not depend on the width.
    const FolderListRows::HeaderFrames h = FolderListRows::headerFrames(320);
    EXPECT_EQ(h.todayButton, QRect(206, 16, 60, 30));
    EXPECT_EQ(h.allButton, QRect(206, 79, 60, 30));
    EXPECT_EQ(FolderListRows::headerFrames(400).allButton.x(), 286);
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST_F(FolderListTest, DISABLED_PNG_Pictures)
{
    addFolder(QStringLiteral("Diary"), 0, false, 2);
    addFolder(QStringLiteral("Work"), 0, true, 5);
    addFolder(QString(), -2);
    addFolder(QStringLiteral("Recipes"), 0, false, 9);
    auto ed = editor();
    {
        // The stack owns the editor, and the inner block closes both before the chooser is built.
        NavController nav(ed.release());
        nav.resize(320, 460 + 44);
        nav.show();
        settle();
        png(&nav, QStringLiteral("folder_list_editor"));
    }
    auto ch = chooser(gDBAccess->getFolderSeq(2)->idx());
    NavController nav(ch.release());
    nav.resize(320, 460 + 44);
    nav.show();
    settle();
    png(&nav, QStringLiteral("folder_chooser"));
}

// Types -3 and -4 share the button text 108_04, while the plain folder has 21_15. The table
// carries this text per row, so it is read from there.
TEST_F(FolderListTest, MirrorFoldersAreHiddenNotDeleted)
{
    addFolder(QStringLiteral("Plain"));
    addFolder(QStringLiteral("Work cal"), -3);
    addFolder(QStringLiteral("Groceries"), -4);
    auto ed = editor();
    QStringList buttons;
    for (int r = 0; r < ed->table()->rowCount(0); ++r)
        buttons << ed->table()->row(TableIndex{0, r}).deleteTitle;
    EXPECT_EQ(buttons, (QStringList{LocalizedString(QStringLiteral("21_15")), LocalizedString(QStringLiteral("108_04")),
                                    LocalizedString(QStringLiteral("108_04"))}));
}

// The screen never waits for the store: moves made while the writer is busy
// show at once, in the order made, and reach the store in that order; Done
// answers once they are stored.
TEST_F(FolderListTest, MovesQueueBehindABusyWriter)
{
    const int a = addFolder(QStringLiteral("A"));
    const int b = addFolder(QStringLiteral("B"));
    const int c = addFolder(QStringLiteral("C"));
    auto ed = editor();
    written(*ed);
    // Keeps the writer busy until release(), so the writes made below pile up behind it in a known
    // order.
    WriterGate gate;
    drag(*ed, 2, 0);   // C A B
    drag(*ed, 2, 0);   // B C A
    EXPECT_EQ(shownIdx(*ed), (QList<int>{b, c, a}));
    EXPECT_EQ(tableTags(*ed), (QList<int>{b, c, a}));
    ed->doneFolder();
    // Done was pressed, but two moves are still waiting, so the owner has heard nothing at all,
    // not even about the moves.
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(storedIdx(), (QList<int>{a, b, c}));
    gate.release();
    written(*ed);
    EXPECT_EQ(storedIdx(), (QList<int>{b, c, a}));
    EXPECT_EQ(tableTags(*ed), (QList<int>{b, c, a}));
    // One 4 for each stored move, then the 2 of Done last.
    EXPECT_EQ(answers, (std::vector<Answer>{{4, 0}, {4, 0}, {2, 0}}));
    EXPECT_TRUE(alerts->isEmpty());
}

// A write the store refuses: the user is told, the rows show what is stored
// (a moved row goes back), the owner hears of no change.
TEST_F(FolderListTest, RefusedWritesAlertAndShowWhatIsStored)
{
    struct Case {
        const char* name;
        // Put into a trigger that aborts the statement, which makes the store fail at exactly this
        // kind of write and leaves the others working.
        const char* refuse;   // when the store refuses
        std::function<void(EditFolderListDlg&)> act;
        const char* textKey;
    };
    const QList<Case> cases = {
        {"move", "BEFORE UPDATE OF orderidx ON notefolder",
         [](EditFolderListDlg& d) {
             drag(d, 2, 0);
             EXPECT_EQ(d.logic().folderAtRow(0)->title(), QStringLiteral("C"));   // shown at once
         },
         "store_write_failed"},
        {"separator", "BEFORE INSERT ON notefolder",
         [this](EditFolderListDlg& d) {
             d.addFolder();
             alerts->answer(LocalizedString(QStringLiteral("21_22")));
         },
         "store_write_failed"},
        {"delete with its notes", "BEFORE DELETE ON notefolder",
         [this](EditFolderListDlg& d) {
             d.confirmDelete(1);
             alerts->answer(LocalizedString(QStringLiteral("20_03")));
         },
         "fl_delete_failed"},
        {"delete a separator", "BEFORE DELETE ON notefolder", [](EditFolderListDlg& d) { d.confirmDelete(3); },
         "fl_delete_failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM note")));
        ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM notefolder")));
        addFolder(QStringLiteral("A"));
        const int b = addFolder(QStringLiteral("B"));
        addFolder(QStringLiteral("C"));
        addFolder(QString(), -2);
        addNote(b, QStringLiteral("kept"));
        auto ed = editor();
        // Opening may write repairs of its own; they have to be through before the trigger exists,
        // or the trigger could refuse them as well.
        written(*ed);
        const QList<int> stored = storedIdx();
        ASSERT_EQ(stored.size(), 4);
        ASSERT_TRUE(gDBAccess->exec(
            QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(QLatin1String(c.refuse))));

        c.act(*ed);
        written(*ed);
        // An answered alert leaves the list, so the sheet that some cases go through is not
        // counted and this one is the failure message.
        ASSERT_EQ(alerts->count(), 1);
        EXPECT_EQ(alerts->last().message, LocalizedString(QString::fromLatin1(c.textKey)));
        alerts->answer(0);
        EXPECT_EQ(storedIdx(), stored);
        // After a refusal the logic and the table must both return to the stored order. For the
        // move this undoes the C that was shown on top a moment before.
        EXPECT_EQ(shownIdx(*ed), stored);
        EXPECT_EQ(tableTags(*ed), stored);
        // The note in B has to survive the refused delete, including the case that asked for its
        // removal: folder and notes go together or not at all.
        EXPECT_EQ(noteCount(b), 1);
        EXPECT_TRUE(answers.empty());
        // A refused change does not count as one, so Done answers 0 and not 2.
        ed->doneFolder();
        EXPECT_EQ(answers, (std::vector<Answer>{{0, 0}}));

        // The trigger has to go before the next round, whose clearing of the folders it could
        // refuse and whose own trigger uses the same name.
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DROP TRIGGER refuse")));
        answers.clear();
    }
}

// The show/hide list of the mirror folders over the store: a switch and the
// all-button are stored (a folder shown again goes last); leaving waits for
// the writes; a refused write alerts and the switches show what is stored.
TEST_F(FolderListTest, MirrorListWritesOnTheWriter)
{
    addFolder(QStringLiteral("Plain"));
    const int work = addFolder(QStringLiteral("Work cal"), -3);
    const int home = addFolder(QStringLiteral("Home cal"), -3);
    // The dialog gets a plain pointer to this source, so the source is declared first and
    // destroyed last.
    auto source = Reminders::makeStoreMirrorFolderSource();
    Reminders::EditEventFolderListDlg dlg(source.get());
    QList<int> left;
    dlg.delegate = [&](int code) { left << code; };
    // Section 1 holds a switch for each mirror folder, here Work cal in row 0 and Home cal in row
    // 1. Section 0 has the button for all of them.
    auto switchOn = [&](int row) { return dlg.table()->row(TableIndex{1, row}).switchOn; };
    auto shown = [&](int idx) {
        return TestDB::scalar(dbPath(), QStringLiteral("SELECT calfilter FROM notefolder WHERE idx=%1").arg(idx))
                   .toInt() != 0;
    };
    ASSERT_TRUE(switchOn(0));

    {
        WriterGate gate;
        emit dlg.table()->switchToggled(TableIndex{1, 0}, false);
        dlg.leave();
        EXPECT_TRUE(left.isEmpty());   // not before the store has it
        gate.release();
        // Waits inside the block, so the gate is destroyed only after the held write has come
        // back.
        ASSERT_EVENTUALLY_EQ(dlg.state().writesPending(), 0);
    }
    EXPECT_EQ(left, QList<int>{1});
    EXPECT_FALSE(shown(work));
    EXPECT_FALSE(switchOn(0));
    // With one folder hidden the button offers to show all, which is what the tap below relies on.
    EXPECT_EQ(dlg.table()->row(TableIndex{0, 0}).title, LocalizedString(QStringLiteral("108_30")));

    emit dlg.table()->rowTapped(TableIndex{0, 0});   // show all
    ASSERT_EVENTUALLY_EQ(dlg.state().writesPending(), 0);
    EXPECT_TRUE(shown(work));
    EXPECT_TRUE(switchOn(0));
    // Work cal was stored ahead of Home cal; being shown again moved it to the end.
    EXPECT_EQ(storedIdx().last(), work);
    EXPECT_TRUE(alerts->isEmpty());

    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON notefolder "
                                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // This switch is the one of Home cal. The refused write must leave both its stored value and
    // its switch on.
    emit dlg.table()->switchToggled(TableIndex{1, 1}, false);
    ASSERT_EVENTUALLY_EQ(dlg.state().writesPending(), 0);
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().message, LocalizedString(QStringLiteral("store_write_failed")));
    alerts->answer(0);
    EXPECT_TRUE(shown(home));
    EXPECT_TRUE(switchOn(1));
    dlg.leave();
    // No write is waiting this time, so leaving answers within the call and the test does not wait
    // for it.
    EXPECT_EQ(left, (QList<int>{1, 1}));
}

// The editor closed some other way than Done while its writes wait: each
// write that is stored still reaches the owner (4 for a move or a separator,
// 3 for a delete), so the folder panel shows what is stored; a refused one
// sends nothing.
TEST_F(FolderListTest, AClosedEditorStillAnswersTheOwnerForWhatIsStored)
{
    struct Case {
        const char* name;
        const char* refuse;   // a trigger's timing, or none
        std::function<void(EditFolderListDlg&)> act;
        std::vector<Answer> answers;   // -1: the separator's idx
        int foldersAfter;
    };
    const QList<Case> cases = {
        {"move", nullptr, [](EditFolderListDlg& d) { drag(d, 1, 0); }, {{4, 0}}, 3},
        {"separator", nullptr,
         [this](EditFolderListDlg& d) {
             d.addFolder();
             alerts->answer(LocalizedString(QStringLiteral("21_22")));
         },
         {{4, 0}}, 4},
        {"delete", nullptr, [](EditFolderListDlg& d) { d.confirmDelete(2); }, {{3, -1}}, 2},
        {"refused delete", "BEFORE DELETE ON notefolder", [](EditFolderListDlg& d) { d.confirmDelete(2); }, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM notefolder")));
        const int a = addFolder(QStringLiteral("A"));
        const int b = addFolder(QStringLiteral("B"));
        const int s = addFolder(QString(), -2);
        if (c.refuse) {
            ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, "
                                                              "'refused'); END").arg(QLatin1String(c.refuse))));
        }
        answers.clear();
        auto ed = editor();
        written(*ed);
        // Held by pointer because its end has to come at a set moment: after the writer has
        // drained, yet before the next round starts.
        auto gate = std::make_unique<WriterGate>();
        c.act(*ed);
        // The editor dies with its write still queued. What happens on completion may therefore
        // not touch the screen and has to reach the owner by the callback alone.
        ed.reset();   // the popover closed
        gate->release();
        StoreWriter::shared().drain();
        gate.reset();   // the writer has left it
        std::vector<Answer> expected = c.answers;
        // The separator gets its idx only when it is inserted in this round, so the table of cases
        // holds -1 and the real number is filled in here.
        for (Answer& e : expected)
            if (e.second == -1)
                e.second = s;
        if (expected.empty()) {
            // Gives a result that is already queued the chance to arrive; otherwise an empty list
            // could just mean that it was looked at too early.
            QCoreApplication::processEvents();
            EXPECT_TRUE(answers.empty());
        } else {
            ASSERT_EVENTUALLY_EQ(answers.size(), expected.size());
            EXPECT_EQ(answers, expected);
        }
        // Three folders at the start: a new separator makes four, a delete leaves two, and a move
        // or a refused delete keeps three.
        EXPECT_EQ(storedIdx().size(), c.foldersAfter);
        if (QLatin1String(c.name) == QLatin1String("move")) {
            EXPECT_EQ(storedIdx(), (QList<int>{b, a, s}));
        }
        if (c.refuse) {
            ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DROP TRIGGER refuse")));
        }
    }
    // The refused delete is silent as well, because the screen that would have shown the alert is
    // closed.
    EXPECT_TRUE(alerts->isEmpty());
}

// The show/hide list closed while its write waits: the write is stored and
// the main screen is asked to read the folders again.
TEST_F(FolderListTest, AMirrorListClosedWhileItsWriteWaitsHasTheMainScreenReload)
{
    const int work = addFolder(QStringLiteral("Work cal"), -3);
    auto source = Reminders::makeStoreMirrorFolderSource();
    // Set up before the switch is touched, so that the notice cannot pass unrecorded.
    NoticeRecorder notices({QStringLiteral("NOTI_RELOAD_EVENT")});
    WriterGate gate;   // lives until the writer has left it
    auto dlg = std::make_unique<Reminders::EditEventFolderListDlg>(source.get());
    emit dlg->table()->switchToggled(TableIndex{1, 0}, false);
    // Proves that the write is still waiting when the dialog is destroyed; without it the test
    // could pass on a write that had already finished.
    EXPECT_EQ(dlg->state().writesPending(), 1);
    dlg.reset();
    gate.release();
    ASSERT_EVENTUALLY_EQ(notices.count(QStringLiteral("NOTI_RELOAD_EVENT")), 1);
    // Hidden folders have calfilter 0, so the switch turned off did reach the store.
    EXPECT_EQ(TestDB::scalar(dbPath(), QStringLiteral("SELECT calfilter FROM notefolder WHERE idx=%1").arg(work)),
              QStringLiteral("0"));
}
