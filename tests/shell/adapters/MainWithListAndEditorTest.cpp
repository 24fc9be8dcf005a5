// The main screen with the real note list and editor on a temporary store:
// picking a folder shows its notes, a tap opens the note, editing and closing
// saves and reloads the list, the list's add button starts a new note,
// previous / next follow the list, and the map dialog's answer becomes the
// note's map. Pictures of the window in both orientations.

#include "ListFixture.h"

#include "editor/content/SharedNoteFlags.h"
#include "editor/map/GeocodeManager.h"
#include "editor/map/MapDlg.h"
#include "editor/map/MapDlgChrome.h"
#include "editor/map/MapInfo.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "platform/core/DataHome.h"
#include "platform/location/LocationRequest.h"
#include "platform/map/MapView.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/KeyboardModel.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/adapters/EditorPanelAdapter.h"
#include "shell/adapters/InstallListAndEditor.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/adapters/MapCompanions.h"
#include "shell/main/MainLayout.h"
#include "shell/main/MainView.h"
#include "tests/support/placeholders/Placeholders.h"
#include "shell/adapters/FolderChoosers.h"
#include "shell/panel/FolderView.h"
#include "shell/panel/ShellPanels.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/UIButtonWithLongTap.h"
#include "TempHome.h"
#include "TileTree.h"

#include <QAbstractAnimation>
#include <QDir>
#include <QLabel>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

using namespace ListTest;

namespace {

// The fixture turns only between these two, which is how rotate can work out the orientation being
// left from the one being entered.
const auto kLandscape = InterfaceOrientation::LandscapeRight;
const auto kPortrait = InterfaceOrientation::Portrait;

// No position and no look-ups: the map tests answer by hand.
struct SilentSource : LocationSource {
    // Claims a successful start but never reports a position, so anything waiting for one simply
    // goes on without it.
    bool start() override { return true; }
    void stop() override {}
};

// Takes the place of the address look-up. It counts reverse requests and keeps the delegate, so a
// test decides when the answer arrives and what it says.
struct FakeGeocoding : GeocodingService {
    // The service is handed over as a unique_ptr, so a test holds no handle on it. This pointer
    // gives the newest living instance, or null when there is none.
    static inline FakeGeocoding* current = nullptr;
    GeocodeManagerDelegate* delegate = nullptr;
    int reverse = 0;
    FakeGeocoding() { current = this; }
    ~FakeGeocoding() override
    {
        // Clears the pointer only if it still names this object: if a newer service was built
        // before this one went, the newer one stays reachable.
        if (current == this)
            current = nullptr;
    }
    void setDelegate(GeocodeManagerDelegate* d) override { delegate = d; }
    // Only counts. No answer follows by itself, so a test waits for the count and then calls the
    // delegate.
    void performReverseGeocode(double, double) override { ++reverse; }
    void performForwardGeocode(const QString&) override {}
};

// Builds a landscape window around a MainView with two folders and four notes, and offers helpers
// that act as the user would and then wait for the result. The helpers use ASSERT, which leaves
// only the helper and not the calling test, so a failed step is recorded while the test body runs
// on.
class MainWithListAndEditor : public ListFixture {
protected:
    // The order matters: process-wide settings, alerts, location source and map address come
    // first, then the stored rows, and the window last, so the screen is built when everything it
    // may read is in place.
    void SetUp() override
    {
        ListFixture::SetUp();
        // With view animations off, the tests need not wait for them. The map dialog's search bar
        // has an animation of its own, which mapShown waits for.
        ViewAnimation::setEnabled(false);
        gSettings.animateTransitions = false;
        gSettings.OPT_CALFILTER = kCalFilterDefault;
        gSettings.OPT_TODAYCALFILTER = kTodayCalFilterDefault;
        gSettings.OPT_TODAYDEFAULTFOLDERTYPE = 1;
        gSettings.OPT_RECENTLISTMODE = 1;
        // Starts from no note being edited and no change pending, whatever an earlier test left
        // behind.
        editingNoteIdx = -1;
        noteDataChanged = false;
        // The presenter is a plain pointer to a member of the fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        AlertPresenter::setCurrent(&alerts);
        LocationRequest::setSourceFactory([] { return std::make_unique<SilentSource>(); });
        // Tiles from an empty folder: the map draws nothing and fetches nothing.
        QSettings ini(DataHome::preferences() + "/services.ini", QSettings::IniFormat);
        ini.setValue("map/tile_standard", QUrl::fromLocalFile(DataHome::root() + "/tiles").toString() +
                                              "/{z}/{x}/{y}.png");
        // Writes the setting to disk now, before any map is built that could read the file.
        ini.sync();

        addFolder(1, QStringLiteral("Work"), false, 0, 0, 1);
        addFolder(2, QStringLiteral("Home"), false, 0, 0, 1);
        // work[i] holds the idx of "Work note i+1": work[1] is "Work note 2", dated 2 June 2026,
        // with the text "Work note 2", a line break and "body of work note 2". The tests compare
        // against these exact texts.
        for (int i = 0; i < 3; ++i) {
            const QString title = QStringLiteral("Work note %1").arg(i + 1);
            work << addNote(row(title, 0, 1, seoul(2026, 6, 1 + i, 9), seoul(2026, 6, 1 + i, 9), std::nullopt, 1,
                                0, 0, 0, title + QStringLiteral("\nbody of work note %1").arg(i + 1)));
        }
        home = addNote(row(QStringLiteral("Groceries"), 0, 2, seoul(2026, 6, 5, 9), seoul(2026, 6, 5, 9),
                           std::nullopt, 1, 0, 0, 0, QStringLiteral("Groceries\nmilk, eggs")));
        // Loads the folder list again once the folders and their notes are in the store, before
        // the main screen is built on it.
        db().reloadFolderList();

        // Starts from placeholders for every panel, then puts the real list and editor over them.
        // The editor maker is replaced after installListAndEditor, because an earlier assignment
        // would be overwritten by it.
        MainChildFactory f = placeholderChildren();
        installListAndEditor(f);
        f.editor = [] {
            // A maker inside a maker: the companions get a function, so a FakeGeocoding exists
            // only once one is asked for, and FakeGeocoding::current is null until then.
            return std::make_unique<EditorPanelAdapter>(std::make_unique<MapCompanions>([] {
                return std::unique_ptr<GeocodingService>(std::make_unique<FakeGeocoding>());
            }));
        };
        root = std::make_unique<QWidget>();
        // The window is the parent and deletes the main view with itself, so main is a plain
        // pointer that must not be used after root is reset.
        main = new MainView(f, kLandscape, root.get());
        root->resize(Orientation::interfaceSize(kLandscape));
        root->show();
    }
    // The window goes first, while the alert presenter and the location factory are still
    // installed, then pending events run, and only then are the process-wide hooks cleared and
    // animations turned on again.
    void TearDown() override
    {
        root.reset();
        QCoreApplication::processEvents();
        LocationRequest::setSourceFactory({});
        AlertPresenter::setCurrent(nullptr);
        ViewAnimation::setEnabled(true);
        ListFixture::TearDown();
    }

    // The cast is unchecked. It holds because installListAndEditor supplied the list panel; with a
    // placeholder in that place it would be undefined behaviour.
    ListView* list() const { return static_cast<ListPanelAdapter*>(main->listPanel())->list(); }
    // Gives null while no editor is open. The waiting conditions rely on this and test editor()
    // before they go on to its note.
    TextEditor* editor() const
    {
        auto* e = static_cast<EditorPanelAdapter*>(main->editor());
        return e ? e->editor() : nullptr;
    }
    // Needs an open editor, since editor() is used without a null check. The result is null if the
    // body's widget is not a QTextEdit.
    QTextEdit* bodyEdit() const { return qobject_cast<QTextEdit*>(editor()->body()->widget()); }
    QString bodyText() const { return editor()->body()->content().text; }

    // Lets queued work run until `done` holds.
    bool settle(const std::function<bool()>& done, int ms = 5000)
    {
        // The result is fixed before the extra 30 ms, which let work queued behind the awaited
        // event run too. A check made after settle therefore sees the later effects as well.
        const bool ok = QTest::qWaitFor(done, ms);
        QTest::qWait(30);
        return ok;
    }
    // The map dialog is up, its search bar's fade (an animation of its own) ended.
    bool mapShown() const
    {
        MapDlg* dlg = root->findChild<MapDlg*>();
        if (!dlg)
            return false;
        const QList<QAbstractAnimation*> anims = dlg->mySearchBar()->findChildren<QAbstractAnimation*>();
        // none_of is true for an empty list, so a search bar without animations counts as ready at
        // once.
        return std::none_of(anims.begin(), anims.end(),
                            [](QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
    }
    // The folder panel reports a tapped folder; the list shows it.
    void pickFolder(int folderIdx)
    {
        // Loading finishes later, so the count is read before the request. Waiting for a higher
        // count keeps an older load from passing for the new one.
        const int before = list()->completionCount();
        // Code 0 makes the router close an open editor and then show the folder, so this helper
        // also works while a note is open.
        main->router().Response_FolderView(0, folderIdx);
        ASSERT_TRUE(settle([&] { return list()->completionCount() > before; }));
    }
    QStringList listTitles() const
    {
        // Keeps the order the list shows; tests that don't care about order sort the result
        // themselves.
        QStringList out;
        for (const Data_Note& n : list()->noteArray())
            out << n.title();
        return out;
    }
    void tapNote(int idx)
    {
        // Acts as a tap and waits until the editor holds this very note. Comparing the idx matters
        // when another note is open, since the editor then exists already.
        list()->responseClickNote(idx);
        ASSERT_TRUE(settle([&] { return editor() && editor()->memoData() && editor()->memoData()->idx() == idx; }));
    }
    void type(const QString& text)
    {
        QTextEdit* e = bodyEdit();
        QTextCursor c = e->textCursor();
        // Moves to the end first, so the text is appended wherever the cursor stood: " edited" on
        // "body of work note 1" gives "body of work note 1 edited".
        c.movePosition(QTextCursor::End);
        e->setTextCursor(c);
        c.insertText(text);   // as typed: it enters the undo history
    }
    // saved: the close stored a change, so the list loads again.
    void closeByBackButton(bool saved = true)
    {
        // Pass false when nothing worth storing was changed. The wait then ends as soon as the
        // editor is gone, and the list must not have loaded again, which is checked after settle's
        // extra 30 ms so a late reload would show.
        const int before = list()->completionCount();
        editor()->button("back")->click();
        ASSERT_TRUE(settle([&] { return main->editor() == nullptr && (!saved || list()->completionCount() > before); }));
        if (!saved) {
            EXPECT_EQ(list()->completionCount(), before);
        }
    }
    void png(const QString& name)
    {
        // Lets pending layout and paint events run, so the picture shows the present state.
        QCoreApplication::processEvents();
        ASSERT_TRUE(root->grab().save(testOutputDir("shell") + "/" + name + ".png"));
    }
    void rotate(InterfaceOrientation to)
    {
        // Keeps the order of a real turn: announce it, give the window its new size, then report
        // it done. didRotate gets the orientation that was left, so rotate(kPortrait) passes
        // kLandscape.
        main->willRotate(to);
        root->resize(Orientation::interfaceSize(to));
        main->didRotate(Orientation::isPortrait(to) ? kLandscape : kPortrait);
        QTest::qWait(30);
    }

    ScriptedAlerts alerts;
    std::unique_ptr<QWidget> root;
    MainView* main = nullptr;
    QList<int> work;
    int home = 0;
};

} // namespace

TEST_F(MainWithListAndEditor, PickingAFolderShowsItsNotes)
{
    pickFolder(1);
    EXPECT_EQ(main->listPanel()->currentFolderIdx(), 1);
    EXPECT_EQ(list()->titleLabel()->text(), QStringLiteral("Work"));
    // Sorted before comparing, because this test is about which notes appear and not about their
    // order.
    QStringList titles = listTitles();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Work note 1", "Work note 2", "Work note 3"}));

    // A second pick shows that the notes and title of the first folder are replaced, not added to.
    pickFolder(2);
    EXPECT_EQ(listTitles(), QStringList{"Groceries"});
    EXPECT_EQ(list()->titleLabel()->text(), QStringLiteral("Home"));
    png("wired-landscape-list");
}

TEST_F(MainWithListAndEditor, TappingANoteOpensItAndClosingSavesTheEditAndReloadsTheList)
{
    pickFolder(1);
    tapNote(work[1]);
    EXPECT_TRUE(main->isShowTextView());
    EXPECT_FALSE(main->isEditorHidden());
    EXPECT_EQ(main->viewScrollPos(), MainLayout::EditorPage);
    EXPECT_EQ(bodyText(), QStringLiteral("Work note 2\nbody of work note 2"));
    EXPECT_EQ(editor()->titleField()->text(), QStringLiteral("Work note 2"));
    EXPECT_EQ(main->editor()->noteIdx(), work[1]);
    EXPECT_EQ(main->editor()->noteFolderIdx(), 1);
    png("wired-landscape-editor");

    type(QStringLiteral("\nand one more line"));
    closeByBackButton();

    // Reads the store itself, so the check doesn't depend on what the list or editor still hold in
    // memory.
    const std::optional<Data_Note> stored = db().getNoteWithIdx(work[1]);
    ASSERT_TRUE(stored);
    EXPECT_EQ(db().getNoteTextByIdx(stored->idx()), QStringLiteral("Work note 2\nbody of work note 2\nand one more line"));
    // Without this flag the loop would pass unnoticed if the edited note were missing from the
    // list.
    bool seen = false;
    for (const Data_Note& n : list()->noteArray()) {
        if (n.idx() == work[1]) {
            seen = true;
            EXPECT_EQ(n.title(), QStringLiteral("Work note 2"));
        }
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(main->isShowTextView());
}

TEST_F(MainWithListAndEditor, ClosingFromTheMainScreenSavesTooAndTheListShowsIt)
{
    pickFolder(1);
    tapNote(work[0]);
    type(QStringLiteral(" edited"));
    // Read before the router call, because closing the editor and showing folder 2 may both load
    // the list.
    const int before = list()->completionCount();
    // The folder panel's tap on another folder closes the editor first.
    main->router().Response_FolderView(0, 2);
    ASSERT_TRUE(settle([&] { return main->editor() == nullptr && list()->completionCount() > before; }));
    // The edited note belongs to folder 1 while the list now shows folder 2, so its text can only
    // be checked in the store.
    EXPECT_EQ(db().getNoteTextByIdx(work[0]), QStringLiteral("Work note 1\nbody of work note 1 edited"));
    EXPECT_EQ(listTitles(), QStringList{"Groceries"});
}

TEST_F(MainWithListAndEditor, TheListsAddButtonStartsANewNoteSavedIntoTheFolder)
{
    pickFolder(2);
    UIButtonWithLongTap* add = nullptr;
    // The button is found by its tag among all buttons of that class in the list; if the tag is
    // absent, add stays null and the test stops there.
    for (auto* b : list()->findChildren<UIButtonWithLongTap*>())
        if (b->tag() == 113)
            add = b;
    ASSERT_NE(add, nullptr);
    add->click();
    ASSERT_TRUE(settle([&] { return editor() && editor()->memoData().has_value(); }));
    EXPECT_EQ(main->editor()->noteIdx(), -1);   // not stored yet
    EXPECT_EQ(main->editor()->noteFolderIdx(), 2);
    EXPECT_TRUE(bodyText().isEmpty());
    // The first line is what the list later shows as the title, "Call the plumber", while the
    // store keeps both lines.
    type(QStringLiteral("Call the plumber\nabout the sink"));
    closeByBackButton();

    QStringList titles = listTitles();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Call the plumber", "Groceries"}));
    int newIdx = -1;
    for (const Data_Note& n : list()->noteArray())
        if (n.title() == QLatin1String("Call the plumber"))
            newIdx = n.idx();
    // The new note is known only by its title, so its idx comes from the reloaded list. The
    // starting value -1 fails here if the note isn't listed.
    ASSERT_GT(newIdx, 0);
    const std::optional<Data_Note> stored = db().getNoteWithIdx(newIdx);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->folderidx(), 2);
    EXPECT_EQ(db().getNoteTextByIdx(stored->idx()), QStringLiteral("Call the plumber\nabout the sink"));
}

TEST_F(MainWithListAndEditor, AnEmptyNewNoteIsDroppedOnClosing)
{
    pickFolder(2);
    main->listPanel()->OnAddNote();
    ASSERT_TRUE(settle([&] { return editor() && editor()->memoData().has_value(); }));
    // Nothing was typed, so the helper also checks that closing stores nothing that would make the
    // list load again.
    closeByBackButton(false);
    EXPECT_EQ(listTitles(), QStringList{"Groceries"});
}

TEST_F(MainWithListAndEditor, PreviousAndNextFollowTheListsOrder)
{
    pickFolder(1);
    // Takes the order from the list instead of assuming one, so the test holds for whichever way
    // the notes are sorted.
    QList<int> order;
    for (const Data_Note& n : list()->noteArray())
        order << n.idx();
    ASSERT_EQ(order.size(), 3);
    tapNote(order[1]);
    EXPECT_EQ(editor()->prevNoteIdx(), order[0]);
    EXPECT_EQ(editor()->nextNoteIdx(), order[2]);
    EXPECT_TRUE(editor()->button("prev")->isEnabled());
    EXPECT_TRUE(editor()->button("next")->isEnabled());
    EXPECT_EQ(list()->selectedIndexPath().has_value(), true);

    // From the middle note, next leads to the last one. There the following idx is -1 and the
    // button is disabled.
    editor()->button("next")->click();
    QTest::qWait(30);
    EXPECT_EQ(editor()->memoData()->idx(), order[2]);
    EXPECT_EQ(editor()->nextNoteIdx(), -1);
    EXPECT_FALSE(editor()->button("next")->isEnabled());
    const QString third = db().getNoteTextByIdx(order[2]);
    EXPECT_EQ(bodyText(), third);

    // Two clicks with no wait between them: the first goes from order[2] to order[1], and the
    // second must already start from there to reach order[0].
    editor()->button("prev")->click();
    editor()->button("prev")->click();
    QTest::qWait(30);
    EXPECT_EQ(editor()->memoData()->idx(), order[0]);
    EXPECT_EQ(editor()->prevNoteIdx(), -1);
    EXPECT_FALSE(editor()->button("prev")->isEnabled());
}

TEST_F(MainWithListAndEditor, PortraitOpensTheEditorOverTheList)
{
    rotate(kPortrait);
    pickFolder(1);
    // Goes to the list page without animation, so the picture shows the list before the editor
    // covers it.
    main->showNoteView(MainLayout::ListPage, false);
    QTest::qWait(30);
    png("wired-portrait-list");
    tapNote(work[2]);
    (void)settle([&] { return main->viewScrollPos() == MainLayout::EditorPage; });
    EXPECT_EQ(main->viewScrollPos(), MainLayout::EditorPage);
    EXPECT_EQ(bodyText(), QStringLiteral("Work note 3\nbody of work note 3"));
    png("wired-portrait-editor");
    // The note was only read, so closing must not store it or reload the list.
    closeByBackButton(false);
    (void)settle([&] { return !main->isShowTextView(); });
    EXPECT_FALSE(main->isShowTextView());
}

TEST_F(MainWithListAndEditor, TheMapEntryOpensTheMapDialogAndASavedMapIsStored)
{
    // The whole world at the new map's few zoom levels: the map shows tiles,
    // so it has a picture to save.
    for (int z = 0; z <= 3; ++z)
        for (int x = 0; x < (1 << z); ++x)
            for (int y = 0; y < (1 << z); ++y)
                writeTile(DataHome::root() + "/tiles", z, x, y);
    pickFolder(1);
    tapNote(work[0]);
    // The dialog opens over the window and is looked up among root's children once its search bar
    // has settled.
    editor()->OnAttachMap();   // the attach menu's map entry
    (void)settle([&] { return mapShown(); });
    MapDlg* dlg = root->findChild<MapDlg*>();
    ASSERT_NE(dlg, nullptr);
    png("wired-landscape-map");

    // Moved and saved: the look-up comes after a second, then the picture is written.
    dlg->mapView()->setCenter(mapgeo::Coordinate{37.5, 127.0}, false);
    dlg->doneSetting();
    ASSERT_TRUE(QTest::qWaitFor([] { return FakeGeocoding::current && FakeGeocoding::current->reverse == 1; }, 3000));
    // The test answers in the service's place. The dialog has gone by the time the next wait ends,
    // so it must not be used after that.
    FakeGeocoding::current->delegate->Response_reverseGeocode(1, GeoAddress("Jongno-gu, Seoul", 37.5, 127.0), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->findChild<MapDlg*>() == nullptr; }, 3000));

    const NoteContent::Body body = editor()->body()->content();
    ASSERT_FALSE(body.mapInfo.isEmpty());
    // The body holds the map's description, from which the picture's file name is worked out. The
    // file is there before the note itself has been saved.
    const QString file = NoteContent::mapFileName(body.mapInfo);
    EXPECT_TRUE(QFile::exists(mapinfo::mapFolder() + "/" + file));
    closeByBackButton();
    const std::optional<Data_Note> stored = db().getNoteWithIdx(work[0]);
    ASSERT_TRUE(stored);
    EXPECT_EQ(db().getNoteAttachMap(work[0]), body.mapInfo);
    // The bit in html marks a note with a map. It is tested with & because other bits may be set
    // beside it.
    EXPECT_TRUE(stored->html() & NoteContent::kHtmlMap);
}

TEST_F(MainWithListAndEditor, ACancelledMapChangesNothing)
{
    pickFolder(1);
    tapNote(work[0]);
    editor()->OnAttachMap();   // the attach menu's map entry
    (void)settle([&] { return mapShown(); });
    MapDlg* dlg = root->findChild<MapDlg*>();
    ASSERT_NE(dlg, nullptr);
    dlg->cancelSetting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->findChild<MapDlg*>() == nullptr; }, 3000));
    EXPECT_TRUE(editor()->body()->content().mapInfo.isEmpty());
    // After a cancel the editor has no change to store, so the list must not reload, and the map
    // bit checked next must still be clear.
    closeByBackButton(false);
    EXPECT_EQ(db().getNoteWithIdx(work[0])->html() & NoteContent::kHtmlMap, 0);
}

TEST_F(MainWithListAndEditor, AClickOnBackAfterTypingClosesWithTheKeyboardModelFollowingFocus)
{
    KeyboardModel::shared().install();
    pickFolder(1);
    tapNote(work[0]);
    QTest::qWait(50);
    type(QStringLiteral(" x"));
    editor()->button("done")->click();
    QTest::qWait(300);
    DrawnButton* back = editor()->button("back");
    // Sends a real press and release to the middle of the button, unlike click(), so the event
    // handling of the button takes part in the test.
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    EXPECT_TRUE(settle([&] { return main->editor() == nullptr; }));
    EXPECT_EQ(db().getNoteTextByIdx(work[0]), QStringLiteral("Work note 1\nbody of work note 1 x"));
}

TEST_F(MainWithListAndEditor, TheEditorsFolderButtonMovesTheNoteThroughTheFolderChooser)
{
    pickFolder(1);
    tapNote(work[0]);
    ASSERT_TRUE(main->isShowTextView());
    QTest::mouseClick(editor()->folderButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The chooser may hang under the main view or directly under its window, so both are searched.
    EditFolderListDlg* chooser = main->findChild<EditFolderListDlg*>();
    if (!chooser)
        chooser = main->window()->findChild<EditFolderListDlg*>();
    ASSERT_NE(chooser, nullptr);
    png("wired-editor-folder-chooser");

    // Ticks rows from the top until the ticked one is folder 2, and stops there so that this row
    // stays ticked for doneFolder. Rows that can't be ticked are passed over, and after ten rows
    // homeRow is still -1 and the test fails.
    int homeRow = -1;
    for (int r = 0; r < 10 && homeRow < 0; ++r) {
        if (chooser->logic().tickRow(r) && chooser->logic().checkedRow() == r) {
            const auto folder = chooser->logic().folderAtRow(r);
            if (folder && folder->idx() == 2)
                homeRow = r;
        }
    }
    ASSERT_GE(homeRow, 0);
    // Confirms the choice in the editor; the new folder is checked in the store only after the
    // note has been closed and saved.
    chooser->doneFolder();
    closeByBackButton();

    const std::optional<Data_Note> stored = db().getNoteWithIdx(work[0]);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->folderidx(), 2);
}

TEST_F(MainWithListAndEditor, TheFolderPanelsEditButtonOpensTheFolderListEditor)
{
    // The main screen as the app builds it: the shell's own panels too.
    root.reset();
    MainChildFactory f = placeholderChildren();
    installListAndEditor(f);
    installShellPanels(f);
    FolderView::setFolderListEditorMaker(&makeFolderListEditor);
    root = std::make_unique<QWidget>();
    main = new MainView(f, kLandscape, root.get());
    root->resize(Orientation::interfaceSize(kLandscape));
    root->show();
    QCoreApplication::processEvents();

    FolderView* panel = root->findChild<FolderView*>();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->editFoldersButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EditFolderListDlg* editor = root->findChild<EditFolderListDlg*>();
    // The maker is a static hook that outlives this test. It is cleared before the next ASSERT,
    // which could otherwise leave the test with the hook still set.
    FolderView::setFolderListEditorMaker({});
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    png("wired-folder-list-editor");

    // The pointer turns null if the dialog is deleted, so both deleting and hiding it count as
    // closed, without touching a dead object.
    QPointer<EditFolderListDlg> alive(editor);
    editor->doneFolder();
    ASSERT_TRUE(settle([&] { return !alive || !alive->isVisible(); }));
}
