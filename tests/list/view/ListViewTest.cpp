// The list panel on a real store: loads off the UI thread, superseded loads,
// filter defaults, the Today tabs and their badges, taps and the add button,
// and pictures of the main states.

#include "Eventually.h"
#include "HeldListRead.h"
#include "ListFixture.h"

#include "list/quick/QuickNoteView.h"
#include "list/model/NoteListLoader.h"
#include "list/view/ListHost.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/QuickEntry.h"
#include "platform/core/Clock.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "platform/core/Strings.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/SegmentControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

using namespace ListTest;

namespace {

// Runs a ListView in a frame widget on the fixture's store and checks what it shows, what it
// writes back to folders and settings, and what it tells its host. Loads finish through the event
// loop, so tests wait for completionCount() to reach a running total, which goes up when a whole
// list is shown and not for its first rows. The host keeps full responses and stands in for the
// count of notes without a folder. Due dates are read against a today of 9 June 2026, so 8 June is
// overdue and 10 June is tomorrow. The last test uses a NoteTable alone, with no store.
struct Response {
    int code, info;
    double info2, info3;
};

class FakeHost : public ListHost {
public:
    void listResponse(int code, int info, double info2, double info3) override
    {
        responses.push_back({code, info, info2, info3});
    }
    void setCurrentFolderIdx(int idx) override { currentFolder = idx; }
    void setNoteDataChanged(bool changed) override { noteDataChanged = changed; }
    // A number unlike the rows stored by the tests, so a label showing 42 must have taken it from
    // the host.
    int noFolderNoteCount() const override { return 42; }
    void showKindMenu() override { ++kindMenus; }
    void addReminder(std::optional<double> day) override { reminderDays.push_back(day); }

    std::vector<Response> responses;
    // No folder used here has this index (they are -2, 0 and up), so a missing call to
    // setCurrentFolderIdx() stays visible.
    int currentFolder = -99;
    // Starts as true so that a test can see the view clear it while being made.
    bool noteDataChanged = true;
    int kindMenus = 0;
    std::vector<std::optional<double>> reminderDays;
};

class ListViewTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // Settings are global and the view may read them from the start, so they are set before it
        // is made.
        gSettings.OPT_CALFILTER = kCalFilterDefault;
        gSettings.OPT_TODAYCALFILTER = kTodayCalFilterDefault;
        gSettings.OPT_TODAYDEFAULTFOLDERTYPE = 1;
        frame = std::make_unique<QWidget>();
        frame->resize(446, 1004);
        frame->setAutoFillBackground(true);
        QPalette pal = frame->palette();
        pal.setColor(QPalette::Window, QColor(196, 186, 170));
        frame->setPalette(pal);
        // Parented to the frame, which deletes it; the pointer is only borrowed. A test that needs
        // a fresh view deletes this one and stores another here.
        view = new ListView(QRect(0, 0, 446, 1004), nullptr, &host, frame.get());
        frame->show();
    }
    void TearDown() override
    {
        frame.reset();
        ListFixture::TearDown();
    }

    // Waits until `count` loads were shown, then lets queued work settle.
    bool waitShown(int count, int settleMs = 150)
    {
        QElapsedTimer t;
        t.start();
        while (view->completionCount() < count && t.elapsed() < 10000)
            QTest::qWait(5);
        // The pause comes after the count is reached, so late completions can still arrive. The
        // result says "at least count"; a test that must rule out an extra load compares
        // completionCount() itself.
        QTest::qWait(settleMs);
        return view->completionCount() >= count;
    }

    // Spreads the rows over folders 1 to `folders` in turn, a third of them to-dos. With 5
    // folders, row 0 is a to-do in folder 1 and row 4 a note in folder 5. One transaction around
    // the loop saves a commit per row.
    void bulkNotes(int count, int folders)
    {
        ASSERT_TRUE(db().beginTransaction());
        for (int i = 0; i < count; ++i) {
            const int kind = (i % 3 == 0) ? 1 : 0;
            // The edit time grows by a second per row, so the highest number is the newest: in
            // newest-first order "bulk 2999" leads a list of 3000.
            addNote(row(QStringLiteral("bulk %1").arg(i), kind, 1 + i % folders, seoul(2026, 5, 1) + i,
                        seoul(2026, 5, 1) + i, kind == 1 ? std::optional<double>(seoul(2026, 6, 20)) : std::nullopt,
                        kind == 1 ? 0 : 1));
        }
        ASSERT_TRUE(db().endTransaction());
    }

    void savePng(const QString& name)
    {
        QCoreApplication::processEvents();
        const QString dir = qEnvironmentVariable("VQ_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/list");
        QDir().mkpath(dir);
        // Ends this helper alone when it fails; the calling test goes on, marked as failed.
        ASSERT_TRUE(frame->grab().save(dir + QLatin1Char('/') + name));
    }

    QStringList shownTitles() const
    {
        QStringList out;
        for (const Data_Note& n : view->noteArray())
            out << n.title();
        return out;
    }

    FakeHost host;
    std::unique_ptr<QWidget> frame;
    ListView* view = nullptr;
};

// Starts five loads without letting the event loop run in between, so the first four are out of
// date before any of them can be shown.
TEST_F(ListViewTest, FiveQuickSwitchesShowOnlyTheLastList)
{
    for (int f = 1; f <= 5; ++f)
        addFolder(f, QStringLiteral("Folder %1").arg(f), false, 0, 0, 1);
    bulkNotes(10000, 5);
    EXPECT_FALSE(host.noteDataChanged);   // cleared at creation

    QElapsedTimer t;
    t.start();
    for (int f = 1; f <= 5; ++f)
        view->changeFolder(f);
    // The switches return at once: nothing on the UI thread waited for the store.
    EXPECT_LT(t.elapsed(), 2000);
    // No events have been processed since the first switch, so a count above 0 would mean that a
    // list had been loaded and shown inside changeFolder().
    EXPECT_EQ(view->completionCount(), 0);
    EXPECT_TRUE(view->isLoading());

    // The longer pause gives the four superseded loads time to arrive, so that showing one of them
    // by mistake would be noticed.
    ASSERT_TRUE(waitShown(1, 400));
    EXPECT_EQ(view->completionCount(), 1);   // no stale completion repainted it
    EXPECT_EQ(host.currentFolder, 5);
    EXPECT_EQ(view->folderIdx(), 5);
    // 10,000 rows dealt out over 5 folders make 2000 in each.
    ASSERT_EQ(view->noteArray().size(), 2000);
    for (const Data_Note& n : view->noteArray())
        ASSERT_EQ(n.folderidx(), 5);
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Folder 5"));
    EXPECT_FALSE(view->isLoading());
    // Completions are counted by the view and reloads by the table, so this also notices a table
    // filled again without a load being reported.
    const int reloads = view->table()->reloadCount();
    QTest::qWait(200);
    EXPECT_EQ(view->table()->reloadCount(), reloads);
}

// A folder title longer than the header's place ends in an ellipsis and
// keeps its beginning; a short one shows whole.
TEST_F(ListViewTest, ALongFolderTitleEndsInAnEllipsis)
{
    const QString longTitle = QStringLiteral("Recipes from grandmother's kitchen and the summer garden, all of them");
    addFolder(1, longTitle, false, 0, 0, 1);
    addFolder(2, QStringLiteral("Short"), false, 0, 0, 1);
    view->changeFolder(1);
    ASSERT_TRUE(waitShown(1));
    QLabel* title = view->titleLabel();
    ASSERT_NE(title, nullptr);
    // The premise of the test, checked because text width depends on the font in use: the whole
    // title must really be too wide.
    ASSERT_GT(title->fontMetrics().horizontalAdvance(longTitle), title->width());
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
    // The ellipsis is one character, so removing the last character must leave an unchanged
    // beginning of the title.
    EXPECT_TRUE(longTitle.startsWith(title->text().chopped(1)));
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width());
    // A short title after a cut one shows that the label takes its text from the new folder in
    // full.
    view->changeFolder(2);
    ASSERT_TRUE(waitShown(2));
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Short"));
}

TEST_F(ListViewTest, AFolderSwitchPaintsItsFirstRowsThenTheRestWithoutMovingThem)
{
    addFolder(1, QStringLiteral("Folder 1"), false, 0, 0, 1);
    bulkNotes(3000, 1);
    // The whole list's read is held until released, so the first rows stay alone on screen.
    HeldListRead hold;

    view->changeFolder(1);
    // From here the whole list's read is known to be stopped, so the rows seen next can only come
    // from the separate read of the first screen.
    ASSERT_TRUE(hold.waitHeld());
    ASSERT_EVENTUALLY(!view->noteArray().isEmpty());
    EXPECT_EQ(view->noteArray().size(), NoteListLoader::kFirstScreenRows);
    EXPECT_EQ(view->noteArray().first().title(), QStringLiteral("bulk 2999"));
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Folder 1"));
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(view->completionCount(), 0);   // "shown" is said of the whole list only
    savePng(QStringLiteral("list-first-rows.png"));

    // The user scrolls within the first rows; the rest then arrives.
    NoteTable* table = view->table();
    // Scrolls away from the top, since an offset of 0 would look kept even if the rest's arrival
    // had reset it.
    table->setContentOffset(300);
    QCoreApplication::processEvents();
    const std::vector<TableIndex> before = table->visibleRows();
    ASSERT_FALSE(before.empty());
    // Each row on screen: its note and where it is.
    auto onScreen = [&](const std::vector<TableIndex>& rows) {
        QList<QPair<int, int>> out;
        for (const TableIndex& at : rows)
            out << qMakePair(view->noteArray()[at.row].idx(), table->rectForRow(at).top());
        return out;
    };
    // Worked out before the release, as the lambda reads the live list, which the full one
    // replaces.
    const auto seen = onScreen(before);
    hold.release();
    ASSERT_TRUE(waitShown(1));

    ASSERT_EQ(view->noteArray().size(), 3000);
    ASSERT_EVENTUALLY(!view->isLoading());   // the indicator fades out
    const std::vector<TableIndex> after = table->visibleRows();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(onScreen(after), seen);
    // A lower bound and not an exact height: 3000 rows at 20 pixels come to 60,000, and the rows
    // are expected to be taller than that.
    EXPECT_GT(table->contentHeight(), 3000 * 20);   // the scroll range is the whole list's
    savePng(QStringLiteral("list-whole-after-first-rows.png"));
}

// A stored filter of 0 is not taken as "show nothing". Opening a list replaces it with a default
// and saves it: in the settings for list 0, in the folder's own row for folder 3.
TEST_F(ListViewTest, FilterDefaultsAreStoredAndTheQuickKindCorrected)
{
    addFolder(3, QStringLiteral("Todos"), false, 0, 0, 2, 0, 0);
    addFolder(4, QStringLiteral("Only diary"), false, 0, 0, 1, 0, 0x100);
    gSettings.OPT_CALFILTER = 0;
    view->changeFolder(0);
    ASSERT_TRUE(waitShown(1));
    EXPECT_EQ(gSettings.OPT_CALFILTER, 0x101111);

    view->changeFolder(3);
    ASSERT_TRUE(waitShown(2));
    EXPECT_EQ(db().getFolderWithIdx(3)->filter(), 0x1111);

    // Kind 1 does not pass folder 4's filter of 0x100, so opening the folder has to change the
    // quick kind to 4, and the folder's stored type with it. Otherwise a quick note would vanish
    // from the list it was typed into.
    view->quickEntry()->changeQuickNoteType(1);
    view->changeFolder(4);
    ASSERT_TRUE(waitShown(3));
    EXPECT_EQ(view->quickEntry()->quickNoteType(), 4);
    EXPECT_EQ(db().getFolderWithIdx(4)->type(), 4);
}

TEST_F(ListViewTest, TodayTabsReloadOnChangeOnlyAndShowBadges)
{
    addFolder(1, QStringLiteral("Home"));
    // Due on the 9th, so it belongs to tab 1 and its badge; the two below are due on the 10th and
    // belong to tab 2.
    addNote(row(QStringLiteral("pay rent"), 1, 1, {}, seoul(2026, 6, 1), seoul(2026, 6, 9, 18), 0));
    addNote(row(QStringLiteral("call mum"), 1, 1, {}, seoul(2026, 6, 1), seoul(2026, 6, 10, 9), 0));
    addNote(row(QStringLiteral("dentist"), 1, 1, {}, seoul(2026, 6, 1), seoul(2026, 6, 10, 15), 0));
    gSettings.OPT_TODAYMODE = 2;   // the tab of the last visit
    // -2 is the Today list, which has no folder row added here; its tab comes from the setting
    // written just above.
    view->changeFolder(-2);
    ASSERT_TRUE(waitShown(1));
    ASSERT_NE(view->todoMenu(), nullptr);
    EXPECT_EQ(view->todoMenu()->currentTabIdx(), 2);
    EXPECT_EQ(shownTitles(), (QStringList{"call mum", "dentist"}));
    // Opening the tab sets these on the view's folder object: to-do view, sorted by due date.
    EXPECT_EQ(view->currentFolder()->listviewmode(), 2);
    EXPECT_EQ(view->currentFolder()->listorder(), 3);

    QElapsedTimer t;
    t.start();
    // The badge numbers are not covered by completionCount() and may come after the rows, so they
    // are polled separately until both are right or five seconds have passed.
    while ((view->todoMenu()->countToday() != 1 || view->todoMenu()->countTomorrow() != 2) && t.elapsed() < 5000)
        QTest::qWait(5);
    EXPECT_EQ(view->todoMenu()->countToday(), 1);
    EXPECT_EQ(view->todoMenu()->countTomorrow(), 2);
    EXPECT_EQ(view->todoMenu()->segment()->titles().size(), 5);

    view->todoMenu()->setSelectTab(2);   // already current: nothing
    QTest::qWait(100);
    // Still 1: selecting the current tab must not start a load. The pause before it is there
    // because a load that never starts gives nothing to wait for.
    EXPECT_EQ(view->completionCount(), 1);

    view->todoMenu()->setSelectTab(1);
    ASSERT_TRUE(waitShown(2));
    EXPECT_EQ(gSettings.OPT_TODAYMODE, 1);
    EXPECT_EQ(shownTitles(), (QStringList{"pay rent"}));
    // The quick entry bar follows the tab without a separate call.
    EXPECT_EQ(view->quickEntry()->bar()->todayMenuMode(), 1);

    // Edit mode covers the tabs and refuses reloads.
    view->setEditMode(true);
    EXPECT_TRUE(view->todoMenu()->isCovered());
    view->onReloadList(true, false);
    QTest::qWait(100);
    // The refused reload is dropped without being counted; a load let through would have made this
    // 3.
    EXPECT_EQ(view->completionCount(), 2);
    view->setEditMode(false);
    EXPECT_FALSE(view->todoMenu()->isCovered());

    // Another folder removes the bar.
    view->changeFolder(1);
    ASSERT_TRUE(waitShown(3));
    EXPECT_EQ(view->todoMenu(), nullptr);
    // Puts the global setting back, as tests that open the Today list start from its last tab.
    gSettings.OPT_TODAYMODE = 0;
}

// The three to-dos land in three sections, one row each, so moving to a neighbour always means
// crossing from one section into the next.
TEST_F(ListViewTest, TapsNeighboursAndTheAddButton)
{
    addFolder(2, QStringLiteral("Plans"), false, 3, 0, 2, 1);
    const int a = addNote(row(QStringLiteral("a"), 1, 2, {}, seoul(2026, 6, 1), seoul(2026, 6, 8, 9), 0));
    const int b = addNote(row(QStringLiteral("b"), 1, 2, {}, seoul(2026, 6, 1), seoul(2026, 6, 9, 9), 0));
    const int c = addNote(row(QStringLiteral("c"), 1, 2, {}, seoul(2026, 6, 1), {}, 1));
    view->changeFolder(2);
    ASSERT_TRUE(waitShown(1));
    ASSERT_EQ(view->sections().sectionCount(), 3);   // overdue, today, no date
    // Points at the first overdue row when there is one, not at the section for today, which is
    // section 1 here.
    EXPECT_EQ(view->sections().todayIndexPath, (IndexPath{0, 0}));
    EXPECT_EQ(view->getNextNoteIdx(a), b);
    // Two different answers: -1 for a listed note with no neighbour on that side, kNotListed for
    // an index that no row has. c + 100 is such an index, as c was stored last.
    EXPECT_EQ(view->getNextNoteIdx(c), -1);
    EXPECT_EQ(view->getPrevNoteIdx(b), a);
    EXPECT_EQ(view->getNextNoteIdx(c + 100), ListView::kNotListed);
    EXPECT_EQ(view->getPrevNoteIdx(c + 100), ListView::kNotListed);
    // Rows a reload on its way replaces lead nowhere until it is shown.
    view->onReloadList(false, false);
    // Reading before the event loop runs catches the time between asking for a reload and showing
    // it. The old rows are still there, but a step along them could lead to a note the new list no
    // longer has.
    EXPECT_EQ(view->getNextNoteIdx(a), -1);
    EXPECT_EQ(view->getPrevNoteIdx(b), -1);
    ASSERT_TRUE(waitShown(2));
    EXPECT_EQ(view->getNextNoteIdx(a), b);
    EXPECT_EQ(view->getPrevNoteIdx(b), a);

    view->selectNoteWithIdx(b);
    // Section 1, row 0: the position counts within the section, not through the whole list. Index
    // -1 clears the selection.
    EXPECT_EQ(view->selectedIndexPath(), (IndexPath{1, 0}));
    view->selectNoteWithIdx(-1);
    EXPECT_FALSE(view->selectedIndexPath());

    view->responseClickNote(c);
    ASSERT_FALSE(host.responses.empty());
    EXPECT_EQ(host.responses.back().code, 0);
    EXPECT_EQ(host.responses.back().info, c);

    view->onAddNote();
    EXPECT_EQ(host.responses.back().code, 4);
    EXPECT_EQ(host.responses.back().info, 2);
    EXPECT_EQ(host.responses.back().info3, 1.0);

    view->folderSettingAnswer(1, 0);
    // The view cleared this flag when it was made, so it has been set since then.
    EXPECT_TRUE(host.noteDataChanged);
    EXPECT_EQ(host.responses.back().code, 7);

    // Two flags, so that an answer of "not valid" is told apart from no answer yet. The callback
    // holds references to these locals, and the wait keeps them alive until it has run.
    bool valid = false;
    bool answered = false;
    view->checkCurrentLoadedFolderIsValid([&](bool ok) {
        valid = ok;
        answered = true;
    });
    ASSERT_EVENTUALLY(answered);
    EXPECT_TRUE(valid);
}

// Parts the list opens without are made when first needed: the drag's trash
// pictures when they are first shown, the completed to-dos' footer the first
// time a to-do list has any.
// The all-notes tabs: the selected one's title and count white, the other's
// brown, as drawn (labels inside a button take the button's text colour
// unless told otherwise).
TEST_F(ListViewTest, TheAllNotesTabsTextsAreWhiteWhenSelectedElseBrown)
{
    view->changeFolder(0);
    ASSERT_TRUE(waitShown(1));
    const QColor brown(86, 60, 21);
    QList<QColor> seen;
    for (const DrawnButton* tab : view->findChildren<DrawnButton*>()) {
        const QList<QLabel*> texts = tab->findChildren<QLabel*>();
        // The tabs are recognised by their shape, a visible button with exactly two labels, so
        // other buttons of the view are passed over.
        if (texts.size() != 2 || !tab->isVisible())
            continue;
        // When a button has no label named "title", findChild() gives null, contains() is false
        // and the second half, which would use the pointer, is not evaluated.
        const bool allNotes = texts.contains(tab->findChild<QLabel*>(QStringLiteral("title")))
            && tab->findChild<QLabel*>(QStringLiteral("title"))->text() == LocalizedString(QStringLiteral("05_02"));
        for (const QLabel* text : texts) {
            SCOPED_TRACE(qPrintable(text->text()));
            // Asks the palette for the role the label really draws with, so a colour set for some
            // other role would not pass.
            EXPECT_EQ(text->palette().color(text->foregroundRole()), allNotes ? QColor(Qt::white) : brown);
        }
        seen << (allNotes ? QColor(Qt::white) : brown);
    }
    // Without these two lines the loop would pass if it found no tabs. Two entries with different
    // colours mean that both the selected tab and the other one were looked at.
    EXPECT_EQ(seen.size(), 2);
    EXPECT_NE(seen.value(0), seen.value(1));
}

TEST_F(ListViewTest, PartsTheOpenListDoesNotShowAreMadeOnFirstUse)
{
    addFolder(3, QStringLiteral("To-dos"), false, 3, 0, 2, 1);
    const double t = seoul(2026, 6, 1);
    addNote(row(QStringLiteral("Buy milk"), 1, 3, t, t, seoul(2026, 6, 9, 18), 0));
    // The final 1 marks this to-do as completed; it is the one that makes folder 3 need a footer.
    addNote(row(QStringLiteral("Send the invoice"), 1, 3, t, t, seoul(2026, 6, 8, 12), 0, 1));

    view->changeFolder(0);
    ASSERT_TRUE(waitShown(1));
    // The store already holds a completed to-do, but the all-notes list does not need the footer,
    // so it must not exist yet.
    EXPECT_FALSE(view->table()->footer());
    for (QLabel* trash : {view->trashImage(), view->openTrashImage()}) {
        ASSERT_TRUE(trash);
        EXPECT_FALSE(trash->isVisible());
        EXPECT_TRUE(trash->pixmap().isNull());
    }

    const struct {
        QLabel* label;
        const char* picture;
    } trashes[] = {{view->trashImage(), "drag_delete.png"}, {view->openTrashImage(), "drag_delete_on.png"}};
    for (const auto& c : trashes) {
        SCOPED_TRACE(c.picture);
        // Showing the label is what loads its picture; a moment earlier its pixmap was checked to
        // be null.
        c.label->show();
        const QImage expected = ImageCatalog::image(QString::fromLatin1(c.picture));
        // Both images are brought to one pixel format first, because QImage also compares the
        // format and the same picture could otherwise count as different.
        EXPECT_EQ(c.label->pixmap().toImage().convertToFormat(expected.format()), expected);
        c.label->hide();
    }

    view->changeFolder(3);
    ASSERT_TRUE(waitShown(2));
    ASSERT_EQ(view->completedCount(), 1);
    QWidget* footer = view->table()->footer();
    ASSERT_TRUE(footer);
    auto* button = footer->findChild<DrawnButton*>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), LocalizedString(QStringLiteral("21_14")));
    // Made once: the next to-do list with completed ones shows the same footer.
    view->changeFolder(0);
    ASSERT_TRUE(waitShown(3));
    view->changeFolder(3);
    ASSERT_TRUE(waitShown(4));
    // The same pointer after a detour over another list: the footer is kept while it is not shown,
    // not deleted and built again.
    EXPECT_EQ(view->table()->footer(), footer);
}

// A long folder opens with its row for today at the top: in the to-do view
// the first overdue row under its section's header, in a diary (newest
// first) today's entry, whichever rows the store lists first (the newest
// edited) and however the first rows were scrolled: as the first folder the
// list shows, and when chosen after another folder.
TEST_F(ListViewTest, ALongFolderOpensAtItsRowForToday)
{
    addFolder(1, QStringLiteral("Elsewhere"), false, 0, 0, 1);
    addNote(row(QStringLiteral("elsewhere"), 0, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), {}));
    // Describes one folder: its view, how many rows of each sort it gets, which of them were
    // edited last, and the title expected at the top when it opens.
    struct Case {
        const char* what;
        int view;               // 2 to-do, 3 diary
        int overdue, dueToday, notes;
        bool notesEditedLast;   // the newest-first order lists the notes first
        const char* firstInView;
    };
    // Overdue rows are due one second apart and the latest due comes first, so 3000 of them start
    // with "overdue 2999" and 300 with "overdue 299". In the diary, "past 0" lies one hour before
    // now, at 9:00 today.
    const Case cases[] = {
        {"to-dos edited before the notes", 2, 3000, 0, 3000, true, "overdue 2999"},
        {"overdue, many due today, a few notes last", 2, 300, 3000, 200, true, "overdue 299"},
        {"to-dos edited after the notes", 2, 3000, 0, 3000, false, "overdue 2999"},
        {"a diary with later entries first", 3, 0, 0, 0, false, "past 0"},
    };
    int folder = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each case, from 2 on, keeps the rows of earlier cases out of the
        // list. Folder 1 is the one to switch away to.
        ++folder;
        addFolder(folder, QString::fromLatin1(c.what), false, 0, 0, c.view, c.view == 2 ? 1 : 4);
        const double edited = seoul(2026, 5, 1);
        // A day apart, which is more than the rows are spread: the offsets added below stay under
        // 8000 seconds, so the two groups never mix in edit order.
        const double todosEdited = c.notesEditedLast ? edited : edited + 86400;
        const double notesEdited = c.notesEditedLast ? edited + 86400 : edited;
        ASSERT_TRUE(db().beginTransaction());
        for (int i = 0; i < c.overdue; ++i)
            addNote(row(QStringLiteral("overdue %1").arg(i), 1, folder, todosEdited + i, todosEdited,
                        seoul(2026, 6, 1) + i, 0));
        // The extra 5000 seconds make these newer than the overdue rows of the same case, so the
        // row the list must open at is far from the first ones in newest-first order.
        for (int i = 0; i < c.dueToday; ++i)
            addNote(row(QStringLiteral("today %1").arg(i), 1, folder, todosEdited + 5000 + i, todosEdited,
                        seoul(2026, 6, 9, 18), 0));
        for (int i = 0; i < c.notes; ++i)
            addNote(row(QStringLiteral("note %1").arg(i), 0, folder, notesEdited + i, notesEdited, {}));
        if (c.view == 3) {
            // Hourly entries: 2000 after now, then 2000 from an hour before now back.
            const double now = seoul(2026, 6, 9, 10);
            // With now at 10:00, "later 0" falls 14 hours on, at midnight, so later entries begin
            // tomorrow and "past 0" is the newest entry of today. Going back 2000 hours covers
            // about 83 days.
            for (int i = 0; i < 2000; ++i) {
                addNote(row(QStringLiteral("later %1").arg(i), 4, folder, edited + i, now + 3600 * (i + 14), {}));
                addNote(row(QStringLiteral("past %1").arg(i), 4, folder, edited + i, now - 3600 * (i + 1), {}));
            }
        }
        ASSERT_TRUE(db().endTransaction());

        // Run twice per case, so both ways of opening are held to the same rule. An ASSERT in here
        // ends the lambda and not the test.
        auto expectOpensAtTodaysRow = [&] {
            const auto today = view->sections().todayIndexPath;
            ASSERT_TRUE(today.has_value());
            NoteTable* table = view->table();
            const std::vector<TableIndex> rows = table->visibleRows();
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.front().section, today->section);
            EXPECT_EQ(rows.front().row, today->row);
            const QList<const Data_Note*> first = table->rowItems({rows.front().section, rows.front().row});
            ASSERT_FALSE(first.isEmpty());
            EXPECT_EQ(first.first()->title(), QString::fromLatin1(c.firstInView));
            // A section's first row under its header, the header in view.
            const TableIndex at{today->section, today->row};
            // For row 0 the offset must be the top of the section's header, since stopping at the
            // row itself would scroll the header away. For a later row it is the top of that row.
            EXPECT_EQ(table->contentOffset(),
                      today->row == 0 ? table->rectForHeader(today->section).top() : table->rectForRow(at).top());
        };

        // The first folder a new list shows.
        delete view;
        // A new view counts its loads from 0, which is why each case can wait for totals of 1, 2
        // and 3.
        view = new ListView(QRect(0, 0, 446, 1004), nullptr, &host, frame.get());
        // The frame is visible already, and Qt does not show a child added to a visible parent by
        // itself.
        view->show();
        view->changeFolder(folder);
        ASSERT_TRUE(waitShown(1));
        // For example 300 + 3000 + 200 = 3500 rows in the second case; the diary has none of these
        // but 2000 later and 2000 past entries.
        ASSERT_EQ(view->noteArray().size(), c.overdue + c.dueToday + c.notes + (c.view == 3 ? 4000 : 0));
        {
            SCOPED_TRACE("shown first");
            expectOpensAtTodaysRow();
        }
        // Chosen after another folder.
        view->changeFolder(1);
        ASSERT_TRUE(waitShown(2));
        view->changeFolder(folder);
        ASSERT_TRUE(waitShown(3));
        {
            SCOPED_TRACE("chosen");
            expectOpensAtTodaysRow();
        }
        // True for the first case alone: the second has to-dos due today, the third has its notes
        // edited first and the fourth is a diary.
        if (c.view == 2 && c.notesEditedLast && c.dueToday == 0)
            savePng(QStringLiteral("long_todo_folder_opens_at_overdue.png"));
    }
}

TEST_F(ListViewTest, Pictures)
{
    addFolder(1, QStringLiteral("Work"), false, 0, 0, 1);
    addFolder(2, QStringLiteral("Diary"), false, 2, 0, 3, 4);
    addFolder(3, QStringLiteral("To-dos"), false, 3, 0, 2, 1);
    const double t = seoul(2026, 6, 1);
    addNote(row(QStringLiteral("Quarterly report"), 0, 1, t, t, {}));
    addNote(row(QStringLiteral("Team offsite ideas"), 0, 1, t + 60, t + 60, {}));
    // Folder 0, so this note belongs to no folder added above.
    addNote(row(QStringLiteral("Loose thought"), 0, 0, t + 120, t + 120, {}));
    addNote(row(QStringLiteral("Rainy Sunday"), 4, 2, t, seoul(2026, 6, 7, 20), {}));
    addNote(row(QStringLiteral("Picnic at the river"), 4, 2, t, seoul(2026, 6, 7, 9), {}));
    addNote(row(QStringLiteral("First day at the new job"), 4, 2, t, seoul(2026, 5, 18, 21), {}));
    addNote(row(QStringLiteral("Renew passport"), 1, 3, t, t, seoul(2026, 6, 5, 9), 0));
    addNote(row(QStringLiteral("Buy milk"), 1, 3, t, t, seoul(2026, 6, 9, 18), 0));
    addNote(row(QStringLiteral("Book flights"), 1, 3, t, t, seoul(2026, 6, 10, 12), 0));
    addNote(row(QStringLiteral("Paint the fence"), 1, 3, t, t, seoul(2026, 6, 25, 12), 0));
    addNote(row(QStringLiteral("Learn the cello"), 1, 3, t, t, {}, 1));
    addNote(row(QStringLiteral("Send the invoice"), 1, 3, t, t, seoul(2026, 6, 8, 12), 0, 1));
    // Set by hand to the number of rows stored above; the label for all notes is compared with it
    // below.
    gSettings.allNoteCount = 12;

    // The all-notes list takes its view mode from the settings; with 1 its rows are grouped by
    // folder.
    gSettings.OPT_LISTVIEWMODE = 1;
    view->changeFolder(0);
    ASSERT_TRUE(waitShown(1));
    EXPECT_EQ(view->sectionMode(), SectionMode::Folder);
    EXPECT_EQ(view->allNoteCountLabel()->text(), QStringLiteral("12"));
    // One stored note has no folder, yet 42 is expected: the label repeats the host's answer and
    // does not count rows.
    EXPECT_EQ(view->noCategoryCountLabel()->text(), QStringLiteral("42"));
    savePng(QStringLiteral("all_notes_by_folder.png"));

    view->changeFolder(3);
    ASSERT_TRUE(waitShown(2));
    EXPECT_EQ(view->completedCount(), 1);
    EXPECT_EQ(view->table()->footer() != nullptr, true);
    savePng(QStringLiteral("todo_folder.png"));

    view->changeFolder(2);
    ASSERT_TRUE(waitShown(3));
    // Two entries from 7 June and one from 18 May make two sections, though the three have
    // different times.
    EXPECT_EQ(view->sections().sectionCount(), 2);
    savePng(QStringLiteral("diary_folder.png"));

    gSettings.OPT_TODAYMODE = 0;
    view->changeFolder(-2);
    // A longer pause than usual, as the badges can arrive after the rows and should be in the
    // picture.
    ASSERT_TRUE(waitShown(4, 300));
    savePng(QStringLiteral("today_all_tab.png"));

    // The rows are removed without telling the view. Changing from tab 0 to tab 1 is what makes it
    // read again and find nothing.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM note WHERE notetype=1")));
    view->todoMenu()->setSelectTab(1);
    ASSERT_TRUE(waitShown(5, 300));
    EXPECT_TRUE(view->noteArray().isEmpty());
    // An empty list puts something over the table instead of leaving it blank.
    EXPECT_NE(view->table()->overlay(), nullptr);
    savePng(QStringLiteral("today_empty.png"));
    gSettings.OPT_TODAYMODE = 0;
}

} // namespace

// Reading rows leaves a list shared with the store shared: no copy of what
// may be 100,000 notes on the screen's thread.
TEST(NoteTableRows, ReadingRowsNeverCopiesASharedList)
{
    QList<Data_Note> items(3);
    for (int i = 0; i < 3; ++i)
        items[i].setTitle(QStringLiteral("note %1").arg(i));
    // QList shares its data between copies until one of them is changed or accessed through a
    // non-const operator, which then makes its own copy. Two owners from here on mean that such an
    // access would move `items` to new memory.
    const QList<Data_Note> storeCopy = items;   // shares the same notes
    NoteTable table;
    table.setContent(&items, nullptr, 1);
    table.reloadData();
    const QList<const Data_Note*> row = table.rowItems({0, 1});
    ASSERT_EQ(row.size(), 1);
    // Compares addresses, not contents: the table was given `items`, so its row lies in the memory
    // of storeCopy only while the two still share it. at() is const and does not split them
    // itself.
    EXPECT_EQ(row.first(), &storeCopy.at(1));
    EXPECT_EQ(row.first()->title(), QStringLiteral("note 1"));
}
