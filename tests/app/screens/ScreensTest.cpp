// The main screens as a user first meets them, rendered offscreen in both
// orientations at a fixed time with fixed notes, compared with the approved
// pictures (ScreenCompare.h tells how to re-approve).

#include "Eventually.h"
#include "ScreenCompare.h"
#include "TempHome.h"
#include "app/QuiloHDAppDelegate.h"
#include "app/assembly/AppAssembly.h"
#include "shell/main/MainChildren.h"
#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "model/ModelConstants.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/ui/AlertOverlay.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/InterfaceWindow.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "settings/hub/HubRows.h"
#include "settings/hub/SetupDlg.h"
#include "settings/passcode/PasscodeSetupDlg.h"
#include "shell/panel/FolderView.h"
#include "toolkit/controls/DrawnButton.h"
#include "shell/main/MainView.h"
#include "calendar/month/CalendarHeaderView.h"
#include "editor/screen/TextEditor.h"
#include "store/DBAccess.h"

#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Monday 14 December 2026, 10:30 in Berlin (the suite's time zone).
double fixedNow()
{
    // The explicit zone pins one instant (09:30 UTC) whatever the machine's local zone, so dates
    // drawn from it do not vary between runs.
    return double(QDateTime(QDate(2026, 12, 14), QTime(10, 30), QTimeZone("Europe/Berlin")).toSecsSinceEpoch());
}

// One started app with the sample notes and a few more, in one orientation.
class ScreenApp {
public:
    // Settings, clock, animations and font are set before initApp, so that nothing drawn during
    // the start uses other values. When initApp fails, the constructor returns early with ok_
    // false and folder_ and note_ still -1, which is why each test asserts ok() before touching
    // the app.
    explicit ScreenApp(bool portrait) : delegate_({}, assembleMainChildren())
    {
        gSettings.clear();
        Clock::setFixed(fixedNow());
        ViewAnimation::setEnabled(false);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        QApplication::setFont(font);
        delegate_.setQuiet(true);
        delegate_.setQuitAction([] {});
        ok_ = delegate_.initApp();
        if (!ok_)
            return;
        // The main view and the calendars' answer may come after initApp returns, so the
        // constructor keeps the event loop turning until both are there, for about five seconds at
        // most.
        ok_ = eventually([this] {
            return delegate_.steps().contains(QStringLiteral("showMainView")) && delegate_.calendarsAnswered();
        });
        seed();
        // Only portrait needs a turn; the landscape pictures use the orientation the app starts
        // in.
        if (portrait)
            delegate_.mainWindow()->rotateTo(InterfaceOrientation::Portrait);
        settle();
    }
    ~ScreenApp()
    {
        // The app is shut down while the clock is still fixed and animations are off. Both are
        // process-wide, so they are put back afterwards for the tests that follow.
        delegate_.prepareTerminate();
        ViewAnimation::setEnabled(true);
        Clock::reset();
    }

    bool ok() const { return ok_; }
    QWidget* window() const { return delegate_.window(); }
    MainView* main() const { return delegate_.desktopView(); }
    ListView* list() const { return find<ListView>(); }
    // Searches all widgets of the process and returns the first visible one of type T, or null.
    // The order of allWidgets is not defined, so the answer is only certain while a single T is
    // visible. Callers settle first when the widget has just been asked for, because a hidden one
    // is passed over.
    template <typename T>
    static T* find()
    {
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* t = dynamic_cast<T*>(w); t && t->isVisible())
                return t;
        }
        return nullptr;
    }
    int folder() const { return folder_; }
    int note() const { return note_; }
    // Dated to-dos, one done with a status and a priority, one overdue; the
    // list shows them after a reload. Answers the done one's idx.
    int addDatedTodos()
    {
        const double day = 86400;
        Data_Note done;
        done.setNoteType(kNoteKindTodo);
        done.setFolderidx(folder_);
        done.setTitle(QStringLiteral("Water the plants"));
        done.setRegdate(fixedNow() - 3600);
        done.setCreatedate(fixedNow() - 7200);
        // Three days ahead of the fixed time is 17 December; the overdue copy below gets 4
        // December.
        done.setDuedate(fixedNow() + 3 * day);
        done.setNodate(0);
        done.setChecked(1);
        done.setStatus(5);
        done.setPriority(2);
        const auto stored = gDBAccess->insertNoteWithNoteData(done, QString(), QString());
        // Copying keeps the type, folder, registration and creation dates; only the fields set
        // below differ from the done to-do.
        Data_Note late = done;
        late.setTitle(QStringLiteral("Return the library books"));
        late.setDuedate(fixedNow() - 10 * day);
        late.setChecked(0);
        late.setStatus(-5);
        late.setPriority(0);
        EXPECT_TRUE(gDBAccess->insertNoteWithNoteData(late, QString(), QString()));
        main()->showFolder(folder_);
        // A failed insert answers -1, which callers catch by asserting that the idx is above 0.
        return stored ? stored->idx() : -1;
    }
    // A note on the navy paper, not shown in the list before a reload.
    int addDarkNote()
    {
        return add(kNoteKindNote, QStringLiteral("Night sky"),
                   QStringLiteral("Night sky\nOrion rises in the east\nThe moon is full on Thursday"), 15);
    }

    // Lets pending layout, paint and timer work run for about 180 ms (six waits of 30 ms). It
    // checks no condition, so anything that may take longer needs a wait of its own, as in shot.
    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(30);
        }
    }
    QImage shot()
    {
        // A view-mode or folder change reloads on the worker; under load that
        // takes longer than a few event-loop turns.
        eventually([] {
            // No visible list counts as ready, so screens that cover the list do not wait for it.
            // Both states are checked because a reload may be pending without having begun. The
            // outcome of the wait is ignored: after a timeout the picture is still taken and the
            // comparison decides.
            const ListView* l = find<ListView>();
            return !l || (!l->isLoading() && !l->checkReloadPending());
        });
        settle();
        // Renders the window with its child widgets; a popover or alert appears in the picture
        // only if it lives inside this window.
        return window()->grab().toImage();
    }

private:
    // Polls up to 500 times with 10 ms between. qWait runs the event loop, so queued work goes on
    // while waiting, and the last call of done gives the result.
    static bool eventually(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            QTest::qWait(10);
        return done();
    }
    // Files a note in folder_, so the folder must exist first. Dates are offsets from fixedNow,
    // which keeps them the same in every run: registered at 09:30, created at 08:30. Without a due
    // date the field keeps its default. Answers the new idx, or -1 when the insert fails.
    int add(int kind, const QString& title, const QString& text, int bg, std::optional<double> due = {},
            int status = 0)
    {
        Data_Note n;
        n.setNoteType(kind);
        n.setFolderidx(folder_);
        n.setTitle(title);
        n.setBgidx(bg);
        n.setRegdate(fixedNow() - 3600);
        n.setCreatedate(fixedNow() - 7200);
        if (due)
            n.setDuedate(due);
        n.setStatus(status);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, text, text);
        return stored ? stored->idx() : -1;
    }
    // Fills the store with one folder and five notes covering plain notes, to-dos and a diary
    // entry. Any change here alters the pictures that show this list, so they would have to be
    // approved again. Only the first note's idx is kept, for the tests that open a note.
    void seed()
    {
        folder_ = gDBAccess->insertFolderWithTitle(QStringLiteral("Home"), {}, {}, 8, 6, false, 0, 16, 3, 0, 0, 0,
                                                   true, 0, 0, 0x1111);
        const double day = 86400;
        note_ = add(kNoteKindNote, QStringLiteral("Trip to the coast"),
                    QStringLiteral("Trip to the coast\nPack the blue tent\nBook the ferry for Friday"), 0);
        add(kNoteKindNote, QStringLiteral("Recipes"), QStringLiteral("Recipes\nLemon cake\nOnion soup"), 5);
        // Due on 15 December, the day after the fixed date; the next one was due on 12 December
        // and so shows as past.
        add(kNoteKindTodo, QStringLiteral("Pay the rent"), QStringLiteral("Pay the rent"), 2, fixedNow() + day);
        add(kNoteKindTodo, QStringLiteral("Call the plumber"), QStringLiteral("Call the plumber"), 2, fixedNow() - 2 * day, 1);
        add(kNoteKindDiary, QStringLiteral("A quiet Sunday"), QStringLiteral("A quiet Sunday\nLong walk by the river"), 1);
        // The rows went straight into the store, so the folder list is read again before the panel
        // and the list are told to show it.
        gDBAccess->reloadFolderList();
        main()->OnInitFolderItem();
        main()->showFolder(folder_);
    }

    // Declared before delegate_ so that it is built first and destroyed last; the delegate then
    // never outlives its home.
    TempHome home_;
    QuiloHDAppDelegate delegate_;
    bool ok_ = false;
    int folder_ = -1;
    int note_ = -1;
};

// The parameter is true for portrait and false for landscape. Each test builds its own ScreenApp
// from it, so no test sees what another one changed.
class Screens : public ::testing::TestWithParam<bool> {
protected:
    // The suffix keeps one approved file per orientation: "alert" becomes "alert-portrait" or
    // "alert-landscape". Renaming a screen therefore needs a newly approved picture.
    QString name(const QString& screen) const
    {
        return screen + (GetParam() ? QStringLiteral("-portrait") : QStringLiteral("-landscape"));
    }
    void expectApproved(const QString& screen, const QImage& shot)
    {
        const ScreenCompare::Result r = ScreenCompare::check(name(screen), shot);
        // EXPECT rather than ASSERT, so a test that takes several pictures goes on and reports
        // each one that differs.
        EXPECT_TRUE(r.same) << r.message.toStdString();
    }
};

TEST_P(Screens, ListInEveryViewMode)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(app.list());
    // The position in the array is the mode number passed to the top bar, so the order matters: 0
    // is the tile list and 5 the photo list.
    const char* modes[] = {"list-tile", "list-list", "list-todo", "list-diary", "list-detail", "list-photo"};
    for (int mode = 0; mode < 6; ++mode) {
        // Hands the top bar the menu's answer directly, without opening the menu; ViewModeMenu
        // pictures the menu itself.
        app.list()->topBar()->Response_PopupMenuCtrl(1, mode);
        expectApproved(QString::fromLatin1(modes[mode]), app.shot());
    }
}

TEST_P(Screens, ViewModeMenu)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(app.list());
    app.list()->topBar()->OnView();
    expectApproved(QStringLiteral("menu-view-mode"), app.shot());
}

TEST_P(Screens, MonthCalendar)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(app.list());
    app.list()->topBar()->OnCalendar();
    expectApproved(QStringLiteral("month-calendar"), app.shot());
}

TEST_P(Screens, MonthPicker)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(app.list());
    app.list()->topBar()->OnCalendar();
    // The calendar has to be on screen before find can see its header.
    app.settle();
    auto* header = ScreenApp::find<CalendarHeaderView>();
    ASSERT_NE(header, nullptr);
    header->btnTitle()->click();
    expectApproved(QStringLiteral("month-picker"), app.shot());
}

TEST_P(Screens, NoteThemePopover)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    // The theme popover is opened from the editor, so a note must be showing first; settle gives
    // the editor time to become visible for find.
    app.main()->showNote(app.note(), false);
    app.settle();
    auto* editor = ScreenApp::find<TextEditor>();
    ASSERT_NE(editor, nullptr);
    editor->OnChangeTheme(0);
    expectApproved(QStringLiteral("popover-note-theme"), app.shot());
}

TEST_P(Screens, EditorReadingAndEditing)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    app.main()->showNote(app.note(), false);
    // Only the reading page is pictured here; EditorEditingANewNote takes the typing page.
    expectApproved(QStringLiteral("editor-reading"), app.shot());
}

TEST_P(Screens, SettingsHub)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    app.main()->showSetup();
    expectApproved(QStringLiteral("settings-hub"), app.shot());
}

TEST_P(Screens, EditorEditingANewNote)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(app.list());
    app.list()->onAddNote();
    // Offscreen the body's focus brings no "editing began": move to the
    // typing page as that answer does.
    app.main()->showNoteView(3, false);
    expectApproved(QStringLiteral("editor-new-note"), app.shot());
}

TEST_P(Screens, EditorOnADarkPaper)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    const int dark = app.addDarkNote();
    ASSERT_GT(dark, 0);
    // Opened by its idx, so the list needs no reload to know the new note.
    app.main()->showNote(dark, false);
    expectApproved(QStringLiteral("editor-dark-paper"), app.shot());
}

TEST_P(Screens, DatedAndDoneTodos)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(app.list());
    const int done = app.addDatedTodos();
    ASSERT_GT(done, 0);
    app.settle();
    const char* modes[] = {"todos-list", "todos-todo", "todos-detail"};
    // The mode numbers matching the names above, as used in ListInEveryViewMode; tile, diary and
    // photo are left out.
    const int modeIdx[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        app.list()->topBar()->Response_PopupMenuCtrl(1, modeIdx[i]);
        expectApproved(QString::fromLatin1(modes[i]), app.shot());
    }
    app.main()->showNote(done, false);
    expectApproved(QStringLiteral("editor-todo"), app.shot());
}

TEST_P(Screens, PhotoViewer)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    // Nothing here creates this file, so the picture shows the viewer without its photo.
    app.main()->showPhotoViewer({QStringLiteral("missing-photo.jpg")}, 0);
    expectApproved(QStringLiteral("photo-viewer"), app.shot());
}

TEST_P(Screens, NoteOptionPopover)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    const int todo = app.addDatedTodos();
    ASSERT_GT(todo, 0);
    app.settle();
    app.main()->loadNote(todo, true, false);
    expectApproved(QStringLiteral("popover-todo-option"), app.shot());
}

TEST_P(Screens, ListInEditMode)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    ASSERT_TRUE(app.list());
    const std::pair<int, const char*> modes[] = {{0, "list-tile-edit"}, {2, "list-todo-edit"}, {5, "list-photo-edit"}};
    for (const auto& [mode, screen] : modes) {
        app.list()->topBar()->Response_PopupMenuCtrl(1, mode);
        app.list()->topBar()->editNoteList(true);
        expectApproved(QString::fromLatin1(screen), app.shot());
        // Leaves edit mode again so that the next view mode is chosen from a normal list, as in
        // the first round.
        app.list()->topBar()->editNoteList(false);
    }
}

TEST_P(Screens, PasscodeSettingsPage)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    app.main()->showSetup();
    auto* nav = ScreenApp::find<NavController>();
    ASSERT_NE(nav, nullptr);
    auto* hub = qobject_cast<SetupDlg*>(nav->root());
    ASSERT_NE(hub, nullptr);
    const QList<HubRows::Section> sections = HubRows::sections();
    // Finds the passcode row by its action instead of a fixed position, so that adding or moving
    // rows in the hub does not tap the wrong one.
    for (int sct = 0; sct < sections.size(); ++sct)
        for (int r = 0; r < sections[sct].rows.size(); ++r)
            if (sections[sct].rows[r].action == HubRows::Action::Passcode)
                hub->tapRow(sct, r);
    // The page is pushed with an animation: depth 2 says it is on the stack, and the next wait
    // says it has stopped moving. Reading top() earlier could give the hub.
    ASSERT_EVENTUALLY_EQ(nav->depth(), 2);
    ASSERT_EVENTUALLY(!nav->isAnimating());
    // Its mail row once the mail settings were read.
    auto* passcode = qobject_cast<PasscodeSetupDlg*>(nav->top());
    ASSERT_NE(passcode, nullptr);
    ASSERT_EVENTUALLY(passcode->mailKnown());
    expectApproved(QStringLiteral("settings-passcode"), app.shot());
}

TEST_P(Screens, FolderSettings)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    auto* panel = dynamic_cast<FolderView*>(app.main()->folderPanel());
    ASSERT_NE(panel, nullptr);
    panel->editFoldersButton()->click();
    app.settle();
    // The click opens a popover whose content is a navigation stack. The first picture shows its
    // root, the second the page that optionForAllNote pushes onto it.
    ASSERT_NE(panel->popover(), nullptr);
    auto* nav = qobject_cast<NavController*>(panel->popover()->content());
    ASSERT_NE(nav, nullptr);
    expectApproved(QStringLiteral("folders-edit"), app.shot());
    auto* editor = qobject_cast<EditFolderListDlg*>(nav->root());
    ASSERT_NE(editor, nullptr);
    editor->optionForAllNote();
    ASSERT_EVENTUALLY_EQ(nav->depth(), 2);
    ASSERT_EVENTUALLY(!nav->isAnimating());
    expectApproved(QStringLiteral("folder-settings"), app.shot());
}

TEST_P(Screens, Alert)
{
    ScreenApp app(GetParam());
    ASSERT_TRUE(app.ok());
    AlertQuestion question;
    question.title = QStringLiteral("No recovery e-mail");
    question.message = QStringLiteral("Without an address a forgotten passcode cannot be mailed to you.");
    question.buttons = {QStringLiteral("Cancel"), QStringLiteral("Continue without")};
    question.cancelIndex = 0;
    // No button is pressed, so the answer callback has nothing to do; the picture is taken while
    // the alert is open.
    showAlert(app.window(), question, [](int, const QStringList&) {});
    expectApproved(QStringLiteral("alert"), app.shot());
}

// Bool runs every test twice, and the function below ends the test names in Landscape or Portrait
// instead of a number.
INSTANTIATE_TEST_SUITE_P(BothOrientations, Screens, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Portrait") : std::string("Landscape");
                         });

// The comparison itself: a widget moved by a few points fails it.
TEST(ScreenCompareTest, AMovedWidgetFailsTheComparison)
{
    QWidget page;
    page.resize(400, 300);
    page.setStyleSheet(QStringLiteral("background: white;"));
    auto* box = new QWidget(&page);
    box->setStyleSheet(QStringLiteral("background: rgb(60, 130, 227);"));
    box->setGeometry(40, 40, 120, 40);
    page.show();
    const QImage approved = ScreenCompare::stored(page.grab().toImage());
    // An unchanged page must pass, otherwise the failures expected below would prove nothing.
    EXPECT_TRUE(ScreenCompare::compare(approved, ScreenCompare::stored(page.grab().toImage())).same);
    // At half size the limit is 60 of 30000 pixels. Moving the box by 6 changes a strip 3 wide and
    // 20 high on either side, 120 pixels in all, so the comparison fails.
    box->move(46, 40);
    EXPECT_FALSE(ScreenCompare::compare(approved, ScreenCompare::stored(page.grab().toImage())).same);
    box->move(40, 40);
    // Back in place but recoloured: red goes from 60 to 212, far beyond the tolerance of 48, over
    // the whole box.
    box->setStyleSheet(QStringLiteral("background: rgb(212, 66, 66);"));
    EXPECT_FALSE(ScreenCompare::compare(approved, ScreenCompare::stored(page.grab().toImage())).same);
}

} // namespace
