// The list's top bar on a real store, driven as a user would: a quick to-do
// typed and saved with Return, found by search (also with quotes, percent
// signs and Korean words), the menus and their answers, edit mode with its
// sheets, and a typed line kept when a drag of the table takes the keyboard.
// Pictures of each menu, of edit mode and of the quick entry both ways.

#include "ListFixture.h"

#include "list/quick/QuickNoteView.h"
#include "list/search/SearchView.h"
#include "list/view/ListFolderChooser.h"
#include "list/view/ListHost.h"
#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/QuickEntry.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

using namespace ListTest;

namespace {

// Drives the list's top bar by calling its handlers, emitting table signals and typing into the
// quick entry line, then checks the rows shown, the stored rows and the codes sent to the host. A
// load ends some time after the call that starts it, so a test notes completionCount() before
// acting and waits for a higher count before it reads the rows. Popovers and sheets are answered
// by calling the answer method directly with a menu and item number or a button index. The view
// lives inside a plain frame widget, which also serves as the canvas for the pictures.
class BarHost : public ListHost {
public:
    // Keeps the code alone, in order of arrival, so tests can ask for the last one or whether one
    // came at all.
    void listResponse(int code, int info, double info2, double info3) override
    {
        codes << code;
        (void)info;
        (void)info2;
        (void)info3;
    }
    void setCurrentFolderIdx(int) override {}
    void setNoteDataChanged(bool changed) override { noteDataChanged = changed; }
    int noFolderNoteCount() const override { return 0; }
    QList<int> codes;
    bool noteDataChanged = false;
};

class ListTopBarTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // The filters live in the global settings, not in the fixture's members, so they are set
        // to known values before the view is made.
        gSettings.OPT_CALFILTER = kCalFilterDefault;
        gSettings.OPT_TODAYCALFILTER = kTodayCalFilterDefault;
        frame = std::make_unique<QWidget>();
        frame->resize(446, 1004);
        frame->setAutoFillBackground(true);
        QPalette pal = frame->palette();
        pal.setColor(QPalette::Window, QColor(196, 186, 170));
        frame->setPalette(pal);
        // The frame is passed as the parent, which is why the view is held by a raw pointer and
        // goes away with frame.reset().
        view = new ListView(QRect(0, 0, 446, 1004), nullptr, &host, frame.get());
        frame->show();
        // Qt gives keyboard focus to widgets of the active window, and several tests check
        // isEditing() after typing.
        frame->activateWindow();
    }
    void TearDown() override
    {
        // The frame and the view in it go before the fixture's own teardown runs, so no view
        // outlives what the fixture set up.
        frame.reset();
        ListFixture::TearDown();
    }
    // Polls every 5 ms while the event loop runs, then waits another 100 ms and asks again. The
    // last answer counts: a condition that held for a moment and was undone by queued work comes
    // back as false. After a timeout the condition still gets that one more try.
    bool waitFor(const std::function<bool()>& done, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(5);
        QTest::qWait(100);
        return done();
    }
    // The count is the total since the view was made, not the number of further loads, so callers
    // pass 1 for the first folder and before + 1 later on.
    bool waitShown(int count) { return waitFor([&] { return view->completionCount() >= count; }); }
    // The titles follow the order of noteArray(), so comparing with a whole list checks the
    // sorting too.
    QStringList shown() const
    {
        QStringList out;
        for (const Data_Note& n : view->noteArray())
            out << n.title();
        return out;
    }
    QuickNoteView* bar() const { return view->quickEntry()->bar(); }
    void savePng(const QString& name)
    {
        // Lets pending layout and paint events run, so the grab shows the state the test has just
        // reached.
        QCoreApplication::processEvents();
        const QString dir = qEnvironmentVariable("VQ_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/list");
        QDir().mkpath(dir);
        // A failed assertion here leaves this helper but not the calling test, which carries on
        // after being marked as failed.
        ASSERT_TRUE(frame->grab().save(dir + QLatin1Char('/') + name));
    }
    // Types a search and waits for the list it brings.
    void search(const QString& text)
    {
        // Read before the text is set; a load that ended in between would otherwise be counted
        // already and the wait would run into its timeout.
        const int before = view->completionCount();
        bar()->searchView()->field()->setText(text);
        ASSERT_TRUE(waitShown(before + 1)) << text.toStdString();
    }

    BarHost host;
    std::unique_ptr<QWidget> frame;
    ListView* view = nullptr;
};

} // namespace

// Follows one to-do from the keyboard to the store, the host, the reloaded list and the search.
// The folder starts with filter 0x1, which leaves to-dos out, so the save has to widen it to 0x11
// or the new row would not be listed.
TEST_F(ListTopBarTest, NewUserAddsATodoAndFindsItBySearch)
{
    addFolder(1, QStringLiteral("Errands"), false, 0, 0, 2, 1, 0x1);   // to-do view, to-do kind, only notes shown
    addNote(row(QStringLiteral("call mom"), 1, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), seoul(2026, 6, 12), 0));
    view->changeFolder(1);
    ASSERT_TRUE(waitShown(1));
    ASSERT_EQ(bar()->getQuickNoteType(), 1);

    bar()->performQuickNote();
    QLineEdit* line = bar()->textField();
    QTest::keyClicks(line, QStringLiteral("buy milk"));
    EXPECT_TRUE(bar()->dueButtonShown());
    const int before = view->completionCount();
    // -2 stands for no answer yet. It cannot be 0 or -1, since a failed save answers with -1.
    int savedIdx = -2;
    view->topBar()->onQuickSaved = [&](int idx) { savedIdx = idx; };
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_TRUE(line->text().isEmpty());
    EXPECT_TRUE(bar()->isEditing());   // the to-do view keeps the keyboard for the next line
    ASSERT_TRUE(waitShown(before + 1));
    ASSERT_GT(savedIdx, 0);
    EXPECT_TRUE(shown().contains(QStringLiteral("buy milk")));
    EXPECT_TRUE(host.codes.contains(11));
    EXPECT_TRUE(host.noteDataChanged);
    // The filter gained the to-do bit and was stored.
    EXPECT_TRUE(db().getFolderWithIdx(1)->filter() & 0x10);
    const Data_Note stored = *db().getNoteWithIdx(savedIdx);
    EXPECT_EQ(stored.title(), QStringLiteral("buy milk"));
    EXPECT_EQ(stored.settitle(), 1);
    EXPECT_EQ(stored.notetype(), 1);
    // Has to hold a value before the next lines take its section and row.
    ASSERT_TRUE(view->table()->flashingRow());   // the new row flashes after the reload
    const QList<const Data_Note*> flashed =
        view->table()->rowItems({view->table()->flashingRow()->section, view->table()->flashingRow()->row});
    ASSERT_FALSE(flashed.isEmpty());
    EXPECT_EQ(flashed.first()->idx(), savedIdx);
    savePng(QStringLiteral("quick_entry_saved_todo.png"));

    view->topBar()->OnSearch();
    ASSERT_TRUE(bar()->isSearchMode());
    search(QStringLiteral("milk"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("buy milk")});
    savePng(QStringLiteral("search_milk.png"));
    // No title holds an apostrophe, "100" or the Korean word, so an empty list is the right answer
    // to all three. The apostrophe and the percent sign also have a meaning of their own in SQL
    // text and LIKE patterns.
    for (const QString& odd : {QStringLiteral("'"), QStringLiteral("100%"), QString::fromUtf8("우유")}) {
        search(odd);
        EXPECT_TRUE(shown().isEmpty()) << odd.toStdString();
    }
    search(QString());   // an emptied field lists everything again
    // Both "call mom" and "buy milk" are back, the first stored by the test and the second by the
    // quick entry.
    EXPECT_EQ(shown().size(), 2);
}

TEST_F(ListTopBarTest, ADragOfTheTableKeepsTheTypedLine)
{
    addFolder(1, QStringLiteral("Notes"), false, 0, 0, 1);
    view->changeFolder(1);
    ASSERT_TRUE(waitShown(1));
    bar()->performQuickNote();
    QTest::keyClicks(bar()->textField(), QStringLiteral("half typed idea"));
    const int before = view->completionCount();
    // The signal is emitted by hand, so no mouse is involved. Nothing here calls a save: ending
    // the edit through the drag is what stores the line and brings the reload waited for below.
    emit view->table()->userBeganDragging();
    EXPECT_FALSE(bar()->isEditing());
    ASSERT_TRUE(waitShown(before + 1));
    EXPECT_TRUE(shown().contains(QStringLiteral("half typed idea")));

    // The cancel button alone discards a line.
    bar()->performQuickNote();
    QTest::keyClicks(bar()->textField(), QStringLiteral("thrown away"));
    bar()->cancelEdit();
    // A discarded line brings no load to wait for, so a fixed pause gives a mistaken save the time
    // to show up in the list.
    QTest::qWait(200);
    EXPECT_FALSE(shown().contains(QStringLiteral("thrown away")));
}

// An injected store failure: the insert is refused, the line comes back.
TEST_F(ListTopBarTest, AFailedQuickEntryKeepsItsTextAndSaysSo)
{
    addFolder(1, QStringLiteral("Notes"), false, 0, 0, 1);
    view->changeFolder(1);
    ASSERT_TRUE(waitShown(1));
    ScriptedAlerts alerts;
    // RAISE(ABORT) makes the INSERT statement fail and undoes what it did, while reads and the
    // rows already there are unaffected. The failure therefore hits the save and nothing else.
    ASSERT_TRUE(db().exec("CREATE TRIGGER refuse BEFORE INSERT ON note BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Counted through the database path instead of the view, so the comparison at the end looks at
    // what the table really holds.
    const int rows = TestDB::scalar(dbPath(), "SELECT count(*) FROM note").toInt();
    int savedIdx = -2;
    view->topBar()->onQuickSaved = [&](int idx) { savedIdx = idx; };
    bar()->performQuickNote();
    QTest::keyClicks(bar()->textField(), QStringLiteral("do not lose me"));
    QTest::keyClick(bar()->textField(), Qt::Key_Return);
    // Leaves the wait on any answer, good or bad, so a save that wrongly succeeds fails at the
    // next line at once instead of after ten seconds.
    ASSERT_TRUE(waitFor([&] { return savedIdx != -2; }));
    EXPECT_EQ(savedIdx, -1);
    EXPECT_EQ(bar()->textField()->text(), QStringLiteral("do not lose me"));
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, LocalizedString(QStringLiteral("list_quick_failed")));
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM note").toInt(), rows);

    // Once the store takes it again, the same line is saved.
    alerts.answer(0);
    ASSERT_TRUE(db().exec("DROP TRIGGER refuse"));
    // Nothing is typed again: the text saved is the one the failure put back. savedIdx is still -1
    // from the refused try, hence the wait for a positive index.
    bar()->saveQuickNote(false);
    ASSERT_TRUE(waitFor([&] { return savedIdx > 0; }));
    EXPECT_EQ(db().getNoteWithIdx(savedIdx)->title(), QStringLiteral("do not lose me"));
}

// A line whose save failed comes back in front of whatever was typed after
// it, and the cursor stays where the user was typing.
TEST_F(ListTopBarTest, AFailedLineComesBackBeforeALineTypedMeanwhile)
{
    addFolder(1, QStringLiteral("Notes"), false, 0, 0, 1);
    view->changeFolder(1);
    ASSERT_TRUE(waitShown(1));
    // The line and cursor position before the failed text returns, then the line and cursor
    // position expected afterwards.
    struct Case {
        const char* typed;
        int cursor;
        const char* shown;
        int cursorAfter;
    };
    // "do not lose me" has 14 characters. In front of an empty line it stands alone and the cursor
    // goes from 0 to 14. In front of typed text a space is added, so the cursor moves by 15: from
    // 14 to 29, and from 6 to 21.
    const Case cases[] = {
        {"", 0, "do not lose me", 14},
        {"second thought", 14, "do not lose me second thought", 29},
        {"second thought", 6, "do not lose me second thought", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        bar()->performQuickNote();
        QLineEdit* line = bar()->textField();
        line->setText(QString::fromUtf8(c.typed));
        line->setCursorPosition(c.cursor);
        // Called directly, as the joining of the two texts needs no refused insert to be checked.
        bar()->restoreText(QStringLiteral("do not lose me"));
        EXPECT_EQ(line->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(line->cursorPosition(), c.cursorAfter);
        bar()->cancelEdit();
    }
}

// A read that fails inside a folder is said so, never shown as an empty folder.
TEST_F(ListTopBarTest, AFailedReadShowsAnErrorNotAnEmptyFolder)
{
    addFolder(1, QStringLiteral("Notes"), false, 0, 0, 1);
    addNote(row(QStringLiteral("kept safe"), 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), 0, 0));
    view->changeFolder(1);
    ASSERT_TRUE(waitShown(1));
    ASSERT_TRUE(shown().contains(QStringLiteral("kept safe")));
    EXPECT_TRUE(view->readError().isEmpty());

    // The table goes behind the store's back, as a damaged file would lose it.
    ASSERT_TRUE(TestDB::exec(dbPath(), "ALTER TABLE note RENAME TO note_away"));
    int before = view->completionCount();
    view->onReloadList(true, false);
    // A load that fails is counted as completed too, so the same wait works for a failed read and
    // a good one.
    ASSERT_TRUE(waitShown(before + 1));
    EXPECT_EQ(view->readError(), LocalizedString(QStringLiteral("list_read_failed")));
    // The rows shown before are dropped, which leaves readError() as the sign that tells this
    // state from a folder without notes.
    EXPECT_TRUE(view->noteArray().isEmpty());

    ASSERT_TRUE(TestDB::exec(dbPath(), "ALTER TABLE note_away RENAME TO note"));
    before = view->completionCount();
    view->onReloadList(true, false);
    ASSERT_TRUE(waitShown(before + 1));
    // The error belongs to the last load: a read that works clears it and brings the rows back
    // without reopening the folder.
    EXPECT_TRUE(view->readError().isEmpty());
    EXPECT_TRUE(shown().contains(QStringLiteral("kept safe")));
}

// Opens the menus in turn and answers each by menu number and item. Sorting and view choices must
// reach the folder's stored row and reload the list, the others go to the host or to the quick
// entry bar.
TEST_F(ListTopBarTest, MenusOpenAndTheirAnswersAreStored)
{
    addFolder(1, QStringLiteral("Projects"), false, 0, 0, 1, 0, 0x1111);
    // "b note" has the later first date and "a note" the later second date, and the one with the
    // earlier title is added last. Title order is checked below as a, then b.
    addNote(row(QStringLiteral("b note"), 0, 1, seoul(2026, 6, 2), seoul(2026, 6, 1), std::nullopt));
    addNote(row(QStringLiteral("a note"), 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 2), std::nullopt));
    view->changeFolder(1);
    ASSERT_TRUE(waitShown(1));
    ListTopBar* tb = view->topBar();

    tb->OnSort();
    ASSERT_TRUE(tb->popover());
    savePng(QStringLiteral("menu_sort.png"));
    // Kept to compare the pointer: the refused menu must leave this very popover open, not replace
    // it with another.
    Popover* first = tb->popover();
    tb->OnView();   // ignored while a popover shows
    EXPECT_EQ(tb->popover(), first);
    int before = view->completionCount();
    tb->Response_PopupMenuCtrl(0, 2);   // by title
    EXPECT_FALSE(tb->popover());
    ASSERT_TRUE(waitShown(before + 1));
    EXPECT_EQ(db().getFolderWithIdx(1)->listorder(), 1);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("a note"), QStringLiteral("b note")}));

    tb->OnView();
    ASSERT_TRUE(tb->popover());
    savePng(QStringLiteral("menu_view.png"));
    before = view->completionCount();
    // One answer writes two fields: the view mode becomes 2, and the sort order goes to 3 from the
    // 1 that the title choice stored above.
    tb->Response_PopupMenuCtrl(1, 2);   // to-do view sorts by due date
    ASSERT_TRUE(waitShown(before + 1));
    EXPECT_EQ(db().getFolderWithIdx(1)->listviewmode(), 2);
    EXPECT_EQ(db().getFolderWithIdx(1)->listorder(), 3);

    tb->OnAddDownNote();
    ASSERT_TRUE(tb->popover());
    savePng(QStringLiteral("menu_add_kind.png"));
    tb->Response_PopupMenuCtrl(11, 6);   // a note that starts with a photo
    EXPECT_EQ(host.codes.last(), 4);

    tb->showQuickNoteTypeMenu();
    ASSERT_TRUE(tb->popover());
    savePng(QStringLiteral("menu_quick_kind.png"));
    // The item number is not the kind: item 2 of this menu selects kind 3.
    tb->Response_PopupMenuCtrl(15, 2);
    EXPECT_EQ(bar()->getQuickNoteType(), 3);

    // The add-on-a-day menu without a chosen day does nothing.
    const int codes = int(host.codes.size());
    tb->Response_PopupMenuCtrl(16, 0);
    EXPECT_EQ(host.codes.size(), codes);

    // Closing the application stores the folder shown, 0 for a locked one.
    tb->OnClose();
    EXPECT_EQ(gSettings.OPT_LATESTFOLDER, 1);
    // The lock is set on the folder object the view holds and not written to the store. The second
    // close must then replace the 1 that the first one saved with 0.
    view->currentFolder()->setLock(true);
    tb->OnClose();
    EXPECT_EQ(gSettings.OPT_LATESTFOLDER, 0);
}

TEST_F(ListTopBarTest, EditModeDeletesTheSelectionAfterTheSheet)
{
    ScriptedAlerts alerts;
    addFolder(1, QStringLiteral("Inbox"), false, 0, 0, 1);
    for (const char* t : {"first", "second", "third"})
        addNote(row(QString::fromLatin1(t), 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), std::nullopt));
    view->changeFolder(1);
    ASSERT_TRUE(waitShown(1));
    ListTopBar* tb = view->topBar();
    tb->OnEditList();
    ASSERT_TRUE(view->isEdit());
    EXPECT_EQ(host.codes.last(), 6);
    EXPECT_FALSE(bar()->isEnabledBar());
    // In edit mode a tap adds the row to the selection. The signal is emitted directly, with an
    // empty rectangle in place of the row's real one.
    emit view->table()->rowTapped(IndexPath{0, 0}, QRect());
    emit view->table()->rowTapped(IndexPath{0, 1}, QRect());
    EXPECT_EQ(view->selectNoteCount(), 2);
    EXPECT_TRUE(view->selectDeleteButton()->isEnabled());
    savePng(QStringLiteral("edit_mode_two_selected.png"));

    // Taken before the deletion, since shown() reads the live list. The folder shows one note per
    // row in one section, so titles 0 and 1 are the two rows tapped.
    const QStringList selected{shown()[0], shown()[1]};
    tb->OnSelectDelete();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().destructiveIndex, 0);
    alerts.answer(1);   // cancel: nothing happens
    EXPECT_TRUE(view->isEdit());
    tb->OnSelectDelete();
    bool done = false;
    // Set after the cancelled sheet and before the answer, so the flag reports this deletion. The
    // load count below is taken at the same point for the same reason.
    tb->onEditDone = [&](const EditResult&) { done = true; };
    const int before = view->completionCount();
    alerts.answer(0);
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(waitShown(before + 1));
    EXPECT_FALSE(view->isEdit());
    EXPECT_TRUE(bar()->isEnabledBar());
    EXPECT_EQ(shown().size(), 1);
    for (const QString& t : selected)
        EXPECT_FALSE(shown().contains(t));
    EXPECT_TRUE(host.codes.contains(5));
}

// Apart from the first load, the checks here are that the pictures can be saved; what they show is
// for a person to look at.
TEST_F(ListTopBarTest, QuickEntryBothWaysAndTheSearchBar)
{
    addFolder(1, QStringLiteral("Diary"), false, 0, 0, 1, 1);
    addNote(row(QStringLiteral("water plants"), 1, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), seoul(2026, 6, 9), 0));
    view->changeFolder(1);
    ASSERT_TRUE(waitShown(1));
    bar()->performQuickNote();
    QTest::keyClicks(bar()->textField(), QStringLiteral("pick up parcel"));
    savePng(QStringLiteral("quick_entry_portrait.png"));
    frame->resize(446, 748);
    // The frame has no layout, so the view does not follow its size and is resized separately
    // before rotateScreen() arranges it for the new shape.
    view->resize(446, 748);
    view->rotateScreen(false);
    savePng(QStringLiteral("quick_entry_landscape.png"));
    bar()->cancelEdit();
    view->topBar()->OnSearch();
    bar()->searchView()->OnTag();
    QTest::qWait(300);
    savePng(QStringLiteral("search_tag_mode.png"));
}

TEST_F(ListTopBarTest, MoveAndDeleteCompletedFromEditMode)
{
    ScriptedAlerts alerts;
    addFolder(1, QStringLiteral("Tasks"), false, 0, 0, 1, 1);
    addFolder(2, QStringLiteral("Archive"));
    addNote(row(QStringLiteral("open task"), 1, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), seoul(2026, 6, 12), 0));
    addNote(row(QStringLiteral("old note"), 0, 1, seoul(2026, 6, 2), seoul(2026, 6, 1), std::nullopt));
    view->changeFolder(1);
    ASSERT_TRUE(waitShown(1));
    ListTopBar* tb = view->topBar();
    bool done = false;
    // The callback stays in place for both edits of this test, so the flag has to be put back to
    // false between them.
    tb->onEditDone = [&](const EditResult&) { done = true; };

    // Nothing completed: the sheet deletes nothing and edit mode stays.
    tb->editNoteList(true);
    tb->OnDeleteCompletedTask(nullptr);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().buttons.size(), 2);
    alerts.answer(0);
    // The edit reports itself done even with nothing to delete, since the one to-do in the folder
    // is open. No load is waited for here.
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(view->isEdit());

    // Move the note to the other folder.
    const int oldNote = shown().indexOf(QStringLiteral("old note"));
    ASSERT_GE(oldNote, 0);
    // The position in shown() serves as the row number, which holds because both notes sit in
    // section 0 with one note per row.
    emit view->table()->rowTapped(IndexPath{0, oldNote}, QRect());
    ASSERT_EQ(view->selectNoteCount(), 1);
    // The app gives the real chooser; here any content will do.
    struct Chooser : ListFolderChooser {
        // Ignores the Answer it is handed, so choosing a folder is played by the direct call to
        // Response_EditFolderList() below.
        QWidget* makeChooser(Answer) override { return new QWidget; }
    };
    tb->setFolderChooser(std::make_shared<Chooser>());
    tb->OnSelectMove();
    ASSERT_TRUE(tb->popover());
    done = false;
    const int before = view->completionCount();
    tb->Response_EditFolderList(1, 2);
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(waitShown(before + 1));
    // A move that took place ends edit mode and closes the popover, unlike the empty deletion
    // above, which left edit mode on.
    EXPECT_FALSE(view->isEdit());
    EXPECT_FALSE(tb->popover());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("open task")});
    EXPECT_TRUE(host.codes.contains(5));
}

TEST_F(ListTopBarTest, CalendarOpensAndClosesThroughTheTopBar)
{
    addFolder(1, QStringLiteral("Plans"), false, 0, 0, 1);
    view->changeFolder(1);
    ASSERT_TRUE(waitShown(1));
    ListTopBar* tb = view->topBar();
    int made = 0;
    // The maker is called when the calendar opens, and the counter shows how often. The frame
    // expected leaves 8 pixels on both sides of the view's width: 8 + 430 + 8 = 446.
    tb->setCalendarMaker([&](int folderIdx, const QRect& frame) {
        ++made;
        EXPECT_EQ(folderIdx, 1);
        EXPECT_EQ(frame, QRect(8, 62, 430, 416));
        auto* w = new QWidget;
        w->setAutoFillBackground(true);
        return w;
    });
    tb->OnCalendar();
    EXPECT_TRUE(view->isCalendarOpen());
    tb->showCalendar(true);   // already open: nothing
    EXPECT_EQ(made, 1);
    // The chosen day is what makes closing reload the list; the count is taken after it, just
    // before the close.
    view->setSelectedCalendarDate(seoul(2026, 6, 9));
    const int before = view->completionCount();
    tb->OnCalendar();   // closing with a chosen day forgets it and reloads
    EXPECT_FALSE(view->isCalendarOpen());
    EXPECT_FALSE(view->selectedCalendarDate());
    ASSERT_TRUE(waitShown(before + 1));
    tb->showCalendar(false);   // already closed: nothing
    EXPECT_FALSE(view->isCalendarOpen());
}
