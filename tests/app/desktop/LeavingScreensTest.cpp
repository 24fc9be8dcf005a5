// Every settings page and sheet of the running app can be left the ways a
// desktop user tries: its Cancel (or Back), its Done, and Escape. Also the
// screens of the sync rows, the calendar options of typed notes and the
// folder pickers.

#include "AppFixture.h"
#include "Eventually.h"
#include "FakeNoteService.h"

#include "calendar/options/AnniSetting.h"
#include "calendar/options/TodoSetting.h"
#include "editor/info/TodoInfo.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "platform/core/Clock.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/secrets/SecretStore.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/InterfaceWindow.h"
#include "shell/adapters/EditorPanelAdapter.h"
#include "store/DBAccess.h"
#include "sync/screens/FormSheet.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "settings/hub/HubRows.h"
#include "settings/hub/SetupDlg.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QAbstractButton>
#include <QTest>

namespace {

using HubRows::Action;

// The positions are those in the navigation bar, not meanings: Done is the right item on the hub
// sheet but the left one on the folder editor, so each test picks the ways its screen offers.
enum class Way { Left, Right, Escape };

const char* wayName(Way w)
{
    switch (w) {
    case Way::Left: return "left item";
    case Way::Right: return "right item";
    case Way::Escape: return "Escape";
    }
    // Reached only by a value outside the three enumerators; it keeps every path returning a
    // string.
    return "";
}

// Adds one step, leave(), to the running-app fixture. The tests open a screen, wait for it to
// settle, leave it one way, then check that exactly one level has gone: a page returns to its
// root, a root closes its sheet or popover.
class LeavingScreens : public AppFixture {
protected:
    // Leaves the stack's top screen one way. False when the screen offers no
    // such item (a right item that neither confirms nor cancels).
    bool leave(NavController* nav, Way way)
    {
        NavScreen* top = nav->top();
        switch (way) {
        case Way::Left:
            // A screen without a left button is reported to the caller rather than failed here:
            // some tests pop the page and go on, others assert the result.
            if (!nav->leftButton())
                return false;
            nav->leftButton()->click();
            break;
        case Way::Right: {
            // The kind is checked before the click because a right item may do something other
            // than leave; such an item is not pressed.
            const BarItem::Kind k = top->rightItem().kind;
            if (k != BarItem::Kind::Done && k != BarItem::Kind::Cancel && k != BarItem::Kind::Save)
                return false;
            nav->rightButton()->click();
            break;
        }
        // Escape is sent without naming a stack, so it reaches whatever takes the keys at that
        // moment. The stack passed in has to be the one in front.
        case Way::Escape: pressEscape(); break;
        }
        // One round of event handling starts the departure but need not finish it. True means that
        // the step was made, not that the screen has gone, so callers wait for the depth or the
        // popover afterwards.
        QCoreApplication::processEvents();
        return true;
    }

};

} // namespace

TEST_F(LeavingScreens, EveryHubPageByCancelDoneAndEscape)
{
    // These rows push a page with no service set up. The two sync rows need sign-ins and have a
    // test of their own below. Nine pages by three ways makes 27 rounds.
    const Action pages[] = {Action::About,    Action::General,    Action::Passcode,
                            Action::Todo,     Action::Calendars,  Action::Tags,
                            Action::Transfer, Action::FileBackup, Action::WifiBackup};
    // The hub is opened once for all the rounds, so each round must bring the stack back to the
    // hub alone before the next row is tapped.
    main()->showSetup();
    NavController* nav = sheetStack();
    ASSERT_NE(nav, nullptr);
    auto* hub = qobject_cast<SetupDlg*>(nav->root());
    ASSERT_NE(hub, nullptr);
    for (Action page : pages) {
        for (Way way : {Way::Left, Way::Right, Way::Escape}) {
            const auto [section, row] = hubRow(page);
            SCOPED_TRACE(QStringLiteral("hub row %1/%2 by %3").arg(section).arg(row).arg(wayName(way)).toStdString());
            hub->tapRow(section, row);
            // Depth 2 is the hub plus the pushed page. The animation has to end as well, so that
            // the picture and the click meet a page at rest.
            ASSERT_EVENTUALLY_EQ(nav->depth(), 2);
            ASSERT_EVENTUALLY(!nav->isAnimating());
            if (way == Way::Left)
                shot(QStringLiteral("hub-page-%1-%2").arg(section).arg(row));
            // A page with nothing to press on that side is not a failure; it is popped directly so
            // that the next round again starts from the hub.
            if (!leave(nav, way)) {
                nav->pop(false);
                continue;
            }
            ASSERT_EVENTUALLY_EQ(nav->depth(), 1);
            // Comparing the stack pointer catches a way out that goes too far and closes the whole
            // sheet instead of the page.
            ASSERT_EQ(sheetStack(), nav) << "the hub itself stays";
        }
    }
}

TEST_F(LeavingScreens, TheHubSheetByDoneAndEscape)
{
    // The hub is the root here, so leaving it closes the sheet, and each round has to open it
    // again.
    for (Way way : {Way::Right, Way::Escape}) {
        SCOPED_TRACE(wayName(way));
        main()->showSetup();
        NavController* nav = sheetStack();
        ASSERT_NE(nav, nullptr);
        ASSERT_TRUE(leave(nav, way));
        ASSERT_EVENTUALLY(main()->presentedSheet() == nullptr);
    }
}

TEST_F(LeavingScreens, EditFoldersAndFolderSettingsByCancelDoneAndEscape)
{
    FolderView* panel = folders();
    ASSERT_NE(panel, nullptr);
    // The editor itself: Done and Escape close its popover.
    for (Way way : {Way::Left, Way::Escape}) {
        SCOPED_TRACE(wayName(way));
        // Opened afresh in each round, since the round before closed the popover and its stack
        // with it.
        NavController* nav = openEditFolders();
        ASSERT_NE(nav, nullptr);
        ASSERT_TRUE(leave(nav, way));
        ASSERT_EVENTUALLY(panel->popover() == nullptr);
    }
    // The All-notes settings pushed from it: Cancel, Done and Escape go back.
    NavController* nav = openEditFolders();
    ASSERT_NE(nav, nullptr);
    auto* editor = qobject_cast<EditFolderListDlg*>(nav->root());
    ASSERT_NE(editor, nullptr);
    // One popover serves all three rounds: optionForAllNote() pushes the settings onto the same
    // stack, and leaving them must uncover the editor, not close it.
    for (Way way : {Way::Left, Way::Right, Way::Escape}) {
        SCOPED_TRACE(wayName(way));
        editor->optionForAllNote();
        ASSERT_EVENTUALLY_EQ(nav->depth(), 2);
        ASSERT_TRUE(leave(nav, way));
        ASSERT_EVENTUALLY_EQ(nav->depth(), 1);
        ASSERT_NE(panel->popover(), nullptr) << "the editor stays open";
    }
}

TEST_F(LeavingScreens, TheCalendarsPageBandIsTheTablesGround)
{
    main()->showSetup();
    NavController* nav = sheetStack();
    ASSERT_NE(nav, nullptr);
    const auto [section, row] = hubRow(Action::Calendars);
    qobject_cast<SetupDlg*>(nav->root())->tapRow(section, row);
    ASSERT_EVENTUALLY_EQ(nav->depth(), 2);
    ASSERT_EVENTUALLY(!nav->isAnimating());
    // Taken only once the push animation has ended; before that the page could still be sliding
    // and the sampled point could show something else.
    const QImage picture = window()->grab().toImage();
    shot(QStringLiteral("hub-calendars"));
    // Left of the header's text, in the 60-point band above the rows.
    const QPoint band = nav->top()->mapTo(window(), QPoint(8, 30));
    EXPECT_EQ(QColor(picture.pixel(band)), QColor(239, 239, 244));
}

// ---- The sync rows, the calendar option popovers and the folder pickers ----

namespace {

// Extends the fixture with service settings and finders for sheets and popovers. The secret store
// and the environment variables belong to the whole process, so whatever a test changes there has
// to be undone in TearDown().
class LeavingMoreScreens : public LeavingScreens {
protected:
    void SetUp() override
    {
        LeavingScreens::SetUp();
        // Sign-ins in memory: no desktop keychain here.
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
    }
    void TearDown() override
    {
        // Environment variables outlive a test; left set, they would make the services look
        // configured to the next one.
        unconfigureServices();
        LeavingScreens::TearDown();
        // Dropped after the base class has torn down, so that the in-memory store is still in
        // place while that happens.
        SecretStore::setShared(nullptr);
    }
    // Also called in the middle of a test to get the not-set-up state. It clears the host too,
    // which configureServices() does not set: the sync test sets that one itself.
    static void unconfigureServices()
    {
        for (const char* name : {"VQ_GOOGLE_CLIENT_ID", "VQ_GOOGLE_CLIENT_SECRET", "VQ_EVERNOTE_CONSUMER_KEY",
                                 "VQ_EVERNOTE_CONSUMER_SECRET", "VQ_EVERNOTE_HOST"})
            qunsetenv(name);
    }
    static void configureServices()
    {
        qputenv("VQ_GOOGLE_CLIENT_ID", "client-id");
        qputenv("VQ_GOOGLE_CLIENT_SECRET", "client-secret");
        qputenv("VQ_EVERNOTE_CONSUMER_KEY", "consumer-key");
        qputenv("VQ_EVERNOTE_CONSUMER_SECRET", "consumer-secret");
    }
    // The visible form sheet's stack; null when none.
    NavController* formSheet() const
    {
        // Visibility decides, not existence: a closed sheet may still be a child of the window for
        // a while. The search covers all descendants, and the first visible sheet wins.
        for (FormSheet* s : app->mainWindow()->findChildren<FormSheet*>())
            if (s->isVisible())
                return s->nav();
        return nullptr;
    }
    SetupDlg* openHub()
    {
        main()->showSetup();
        NavController* nav = sheetStack();
        // Null when no sheet stack came up or when its root is not the hub, so callers need one
        // check only.
        return nav ? qobject_cast<SetupDlg*>(nav->root()) : nullptr;
    }
    // Opens the options popover of the open note's info panel.
    NavController* openOptions()
    {
        auto* e = static_cast<EditorPanelAdapter*>(main()->editor());
        // Null at any step ends in a null panel: no editor adapter, no editor in it, or an info
        // panel of another type.
        TodoInfo* panel = e && e->editor() ? dynamic_cast<TodoInfo*>(e->editor()->infoPanel()) : nullptr;
        if (!panel)
            return nullptr;
        clickAt(panel, panel->rect().center());
        (void)QTest::qWaitFor([panel] { return panel->popoverController() && panel->popoverController()->isVisible(); },
                              kEventuallyMs);
        // The result of the wait is ignored. A popover that never came, or one whose content is
        // not a stack, gives null, which the callers assert against.
        Popover* pop = panel->popoverController();
        return pop ? qobject_cast<NavController*>(pop->content()) : nullptr;
    }
    // True also when no popover was ever made; hidden ones still in the widget tree do not count.
    static bool popoverGone(QWidget* window)
    {
        for (Popover* p : window->findChildren<Popover*>())
            if (p->isVisible())
                return false;
        return true;
    }
};

using LeavingMoreScreensTurned = InBothOrientations<LeavingMoreScreens>;

} // namespace

TEST_P(LeavingMoreScreensTurned, TheSyncRowsScreensByCancelDoneAndEscape)
{
    SetupDlg* hub = openHub();
    ASSERT_NE(hub, nullptr);
    // The hub's own stack, kept for the whole test. The sign-in sheet has a separate stack and
    // leaves this one at depth 1, while the signed-in pages are pushed onto it.
    NavController* nav = sheetStack();
    // The order of the states matters: missing settings, then settings without a sign-in, then the
    // saved sign-ins further down. Once those are saved, a row no longer leads to the sign-in
    // sheet.
    for (Action row : {Action::NoteSync, Action::DriveSync}) {
        const auto [section, r] = hubRow(row);
        SCOPED_TRACE(QStringLiteral("hub row %1/%2").arg(section).arg(r).toStdString());
        // Not set up: an alert says so and goes by Escape (the in-window alert).
        unconfigureServices();
        {
            // Takes the fixture's presenter away so that the alert appears in the window. Nothing
            // between here and the restoring call is an ASSERT, which would return from the test
            // with the presenter still missing.
            AlertPresenter::setCurrent(nullptr);
            hub->tapRow(section, r);
            QCoreApplication::processEvents();
            shot(QStringLiteral("hub-sync-missing-%1").arg(r));
            pressEscape();
            AlertPresenter::setCurrent(&alerts);
            EXPECT_TRUE(formSheet() == nullptr);
            EXPECT_EQ(nav->depth(), 1);
            EXPECT_EQ(sheetStack(), nav) << "the hub stays";
        }
        // Set up, not signed in: the sign-in sheet goes by its Cancel (on the
        // right) and by Escape.
        configureServices();
        for (Way way : {Way::Right, Way::Escape}) {
            SCOPED_TRACE(wayName(way));
            hub->tapRow(section, r);
            ASSERT_EVENTUALLY(formSheet() != nullptr);
            // The sheet's stack, not the hub's, is the one to leave; its right item is found
            // there.
            NavController* sign = formSheet();
            if (way == Way::Right)
                shot(QStringLiteral("hub-sync-signin-%1").arg(r));

            ASSERT_TRUE(leave(sign, way));
            ASSERT_EVENTUALLY(formSheet() == nullptr);
            EXPECT_EQ(nav->depth(), 1);
        }
    }
    // Signed in: the page the row pushes goes by Cancel or Back, Done and Escape.
    ASSERT_TRUE(GoogleSession::sharedSession()->saveSignIn(QStringLiteral("r"), QStringLiteral("a"), QStringLiteral("e@x")));
    // The note service's page reads the account and closes when it cannot:
    // a service that answers keeps it up for the user to leave it.
    FakeNoteService service;
    QString error;
    ASSERT_TRUE(service.start(&error)) << error.toStdString();
    // Set only after start() has succeeded, because the address is that of the running service.
    qputenv("VQ_EVERNOTE_HOST", service.host().toUtf8());
    EvernoteSignIn signIn;
    signIn.host = service.host();
    // Host, token and note store address all come from the same fake service, so that the saved
    // sign-in matches the server the page will ask.
    signIn.token = QString::fromStdString(service.issueToken());
    signIn.username = QStringLiteral("u");
    signIn.noteStoreUrl = service.noteStoreUrl();
    ASSERT_TRUE(EvernoteSession::sharedSession()->saveSignIn(signIn));
    for (Action row : {Action::NoteSync, Action::DriveSync}) {
        const auto [section, r] = hubRow(row);
        for (Way way : {Way::Left, Way::Right, Way::Escape}) {
            SCOPED_TRACE(QStringLiteral("hub row %1/%2 by %3").arg(section).arg(r).arg(wayName(way)).toStdString());
            hub->tapRow(section, r);
            ASSERT_EVENTUALLY_EQ(nav->depth(), 2);
            ASSERT_EVENTUALLY(!nav->isAnimating());
            if (way == Way::Left) {
                shot(QStringLiteral("hub-sync-page-%1").arg(r));
                // The page has a ground of its own: the dark folder panel
                // behind its left part does not show through.
                const QImage picture = window()->grab().toImage();
                // A point 12 in from the left and 40 above the bottom of the page. Lightness runs
                // from 0 to 255, so more than 200 means a light ground there.
                const QPoint at = nav->top()->mapTo(window(), QPoint(12, nav->top()->height() - 40));
                EXPECT_GT(picture.pixelColor(at).lightness(), 200) << picture.pixelColor(at).name().toStdString();
            }

            if (!leave(nav, way)) {
                nav->pop(false);
                continue;
            }
            ASSERT_EVENTUALLY_EQ(nav->depth(), 1);
        }
    }
}

TEST_P(LeavingMoreScreensTurned, TheCalendarOptionScreensByCancelDoneAndEscape)
{
    struct Case {
        int kind;
        const char* title;
        QList<int> rows;   // the to-do's option rows that push an editor
    };
    // The rows decide how many editors are tried: three for kind 1, none from the list for the
    // others. Kind 3 gets its single alarm editor below, and kind 4 only has its options opened
    // and left.
    for (const Case& c : {Case{1, "pay the rent", {0, 1, 2}}, Case{3, "first met", {}}, Case{4, "a long walk", {}}}) {
        SCOPED_TRACE(c.title);
        Data_Note item = typedItem(c.kind, QString::fromUtf8(c.title));
        if (c.kind == 1) {
            item.setNodate(0);
            // 86400 seconds is one day, so the to-do falls due at this time tomorrow.
            item.setDuedate(Clock::now() + 86400);
        }
        ASSERT_TRUE(openStored(item));
        // The options themselves: Cancel, Done and Escape close the popover.
        for (Way way : {Way::Left, Way::Right, Way::Escape}) {
            SCOPED_TRACE(wayName(way));
            NavController* nav = openOptions();
            ASSERT_NE(nav, nullptr);
            ASSERT_EVENTUALLY(!nav->isAnimating());
            if (way == Way::Left)
                shot(QStringLiteral("options-kind%1").arg(c.kind));
            ASSERT_TRUE(leave(nav, way));
            ASSERT_EVENTUALLY(popoverGone(app->mainWindow()));
        }
        // The editors they push (status, repeat, alarm; the anniversary's alarm).
        QList<std::function<void(NavScreen*)>> pushes;
        // The row is captured by value because the function runs after this loop has ended. The
        // screen is a parameter because every round opens a new popover with a new root.
        for (int row : c.rows)
            pushes << [row](NavScreen* s) { qobject_cast<TodoSetting*>(s)->openRow(row); };
        if (c.kind == 3)
            pushes << [](NavScreen* s) { qobject_cast<AnniSetting*>(s)->openAlarm(); };
        // With no pushed editors, as for kind 4, the loop is skipped.
        for (int i = 0; i < pushes.size(); ++i) {
            for (Way way : {Way::Left, Way::Right, Way::Escape}) {
                SCOPED_TRACE(testing::Message() << "pushed editor " << i << " by " << wayName(way));
                NavController* nav = openOptions();
                ASSERT_NE(nav, nullptr);
                pushes[i](nav->root());
                ASSERT_EVENTUALLY_EQ(nav->depth(), 2);
                ASSERT_EVENTUALLY(!nav->isAnimating());
                if (way == Way::Left)
                    shot(QStringLiteral("options-kind%1-editor%2").arg(c.kind).arg(i));
                if (!leave(nav, way)) {
                    nav->pop(false);
                } else {
                    ASSERT_EVENTUALLY_EQ(nav->depth(), 1);
                }
                // Leaving the pushed editor must take away only that editor. The popover is then
                // closed by the left item, so that the next round can click the info panel again.
                ASSERT_FALSE(popoverGone(app->mainWindow())) << "the options stay";
                ASSERT_TRUE(leave(nav, Way::Left));
                ASSERT_EVENTUALLY(popoverGone(app->mainWindow()));
            }
        }
        // The options' Done saved the note; the editor closes once that is written.
        ASSERT_EVENTUALLY(!editor()->isSaving());
        // The editor is closed, and seen to be gone, before the next case opens its own note.
        main()->closeEditor(0);
        ASSERT_EVENTUALLY(!main()->isShowTextView());
    }
}

TEST_P(LeavingMoreScreensTurned, TheFolderPickersByDoneAndEscape)
{
    Data_Note note = typedItem(0, QStringLiteral("recipes"));
    // The list's "move to folder" chooser.
    ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(note, QStringLiteral("recipes"), QString()));
    // The note went straight into the store, so another folder is shown first and then folder 0,
    // to have the list read after the insert.
    main()->showFolder(-1);
    main()->showFolder(0);
    // Both conditions are needed: a list that is not loading may still be empty, and one with rows
    // may still be reading the rest.
    ASSERT_EVENTUALLY(!list()->noteArray().isEmpty() && !list()->isLoading());
    ListTopBar* bar = list()->topBar();
    for (Way way : {Way::Left, Way::Escape}) {
        SCOPED_TRACE(wayName(way));
        bar->editNoteList(true);
        // A reference into the list's own array, not a copy, so that the mark is set on the item
        // the list holds. The list is then told of the selection by index.
        auto& shown = const_cast<Data_Note&>(list()->noteArray().first());
        shown.setIsSelected(true);
        list()->responseSelectMultipleNote(shown.idx(), true);
        bar->OnSelectMove();
        ASSERT_NE(bar->popover(), nullptr);
        auto* nav = qobject_cast<NavController*>(bar->popover()->content());
        ASSERT_NE(nav, nullptr);
        ASSERT_TRUE(leave(nav, way));
        ASSERT_EVENTUALLY(popoverGone(app->mainWindow()));
        // Ends the selection mode, so that the next round enters it anew and the click after the
        // loop opens the note.
        bar->editNoteList(false);
    }
    // The editor's folder chooser.
    list()->responseClickNote(list()->noteArray().first().idx());
    // The editor can exist before its note is loaded, so both are waited for.
    ASSERT_EVENTUALLY(editor() && editor()->memoData());
    for (Way way : {Way::Left, Way::Escape}) {
        SCOPED_TRACE(wayName(way));
        editor()->folderButton()->click();
        QCoreApplication::processEvents();
        NavController* nav = nullptr;
        // The lookup is repeated until it yields a stack, and the assignment inside the condition
        // keeps the one found for the checks below.
        ASSERT_EVENTUALLY((nav = [this]() -> NavController* {
                               for (Popover* p : app->mainWindow()->findChildren<Popover*>())
                                   if (p->isVisible())
                                       return qobject_cast<NavController*>(p->content());
                               return nullptr;
                           }()) != nullptr);
        // The chooser is built on the same dialog class as the folder editor, here as the root of
        // the popover's stack.
        ASSERT_TRUE(qobject_cast<EditFolderListDlg*>(nav->root()));
        if (way == Way::Left)
            shot(QStringLiteral("editor-folder-chooser"));
        ASSERT_TRUE(leave(nav, way));
        ASSERT_EVENTUALLY(popoverGone(app->mainWindow()));
    }
}

// Instantiates the parameterized suite; the TEST_P bodies above do not run without it.
VQ_IN_BOTH_ORIENTATIONS(LeavingMoreScreensTurned);
