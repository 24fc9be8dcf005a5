// The note-service import and export screens against the fake service: the
// list (settings note left out), ticks, the import running and finished with
// its notices, a sign-in or listing failure said on the overlay, leaving
// mid-way keeping the notes, the export's quota alert, a refused note named. Pictures of the
// screens go to $VQ_TEST_OUTPUT/evernote-io.

#include "IoFixture.h"

#include "evernote/ioscreens/EvernoteExportDlg.h"
#include "evernote/ioscreens/EvernoteImportDlg.h"
#include "sync/onewayscreens/OneWayListPanel.h"
#include "sync/oneway/OneWayRunner.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/SleepInhibit.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMenuCtrl.h"
#include "toolkit/controls/ProgressView.h"

#include "Eventually.h"
#include "TempHome.h"
#include "store/ports/NoteServiceStore.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>

namespace {

// What the screens do beyond their own window is caught in lists the tests can compare: sleep
// calls, notices, opened links and alerts. A test builds a screen from deps(), shows it with
// present() and then waits for the screen's own signals or state.
class IoScreensTest : public IoFixture {
protected:
    void SetUp() override
    {
        IoFixture::SetUp();
        toolkit = std::make_unique<Function>();
        gFunction = toolkit.get();
        // Stands in for the real sleep hooks, so a run records its calls and leaves the computer's
        // sleep alone. The lambdas hold this, so TearDown has to take them off again.
        SleepInhibit::install([this] { sleepCalls << "disable"; }, [this] { sleepCalls << "enable"; });
        // The observer the notices are registered under. TearDown destroys it before the fixture,
        // and with it the notices list that the callbacks write to, goes away.
        noticeContext = std::make_unique<QObject>();
        for (const char* name : {"NOTI_RELOAD_EVENT", "NOTI_PERFORMAUTOSYNC_EVENT"}) {
            const QString n = QString::fromLatin1(name);
            NotificationCenter::defaultCenter().addObserver(noticeContext.get(), n,
                                                            [this, n](const Notification&) { notices << n; });
        }
    }
    void TearDown() override
    {
        // The screens go first, while the toolkit, the sleep hooks and the notice observer they
        // may still use are in place, and processEvents then delivers what their end has queued.
        // The store and the service belong to the base class and so go last.
        nav.reset();
        QCoreApplication::processEvents();
        noticeContext.reset();
        SleepInhibit::install({}, {});
        // Cleared before the object is destroyed, so the global never points at a dead toolkit.
        gFunction = nullptr;
        toolkit.reset();
        IoFixture::TearDown();
    }

    // With signedIn false the client factory yields nothing, which is how a screen learns that
    // there is no account to work with.
    EvernoteIoDeps deps(bool signedIn = true)
    {
        EvernoteIoDeps d;
        d.store.emplace(*gDBAccess);
        if (signedIn) {
            const NoteServiceClient::Endpoints e{service.noteStoreUrl(), service.userStoreUrl(), token};
            // The endpoints are captured by value, because the factory is called after deps() has
            // returned. Each call makes a client of its own.
            d.makeClient = [e]() -> std::optional<NoteServiceClient> { return NoteServiceClient(e); };
        } else {
            d.makeClient = []() -> std::optional<NoteServiceClient> { return std::nullopt; };
        }
        d.openUrl = [this](const QUrl& url) { opened << url; };
        // A short interval, so the progress shown follows the job closely and the waits stay
        // brief.
        d.progressIntervalMs = 20;
        return d;
    }

    template <typename Screen>
    Screen* present(Screen* screen)
    {
        // A second present() in one test replaces the controller, and the earlier one is destroyed
        // once the new one is built. Don't use a screen pointer from an earlier present() after
        // that.
        nav = std::make_unique<NavController>(screen);
        // The navigation bar takes its height from the window, so it is added on top to leave the
        // screen its full content size.
        nav->resize(screen->contentSize() + QSize(0, NavController::kBarHeight));
        nav->show();
        QCoreApplication::processEvents();
        return screen;
    }

    void png(const QString& name)
    {
        // Lets pending layout and painting finish before the grab. It also runs whatever else is
        // queued, so the screen can move on during a png() call. A failed save ends only this
        // helper, not the test that called it.
        QCoreApplication::processEvents();
        ASSERT_TRUE(nav->grab().save(testOutputDir("evernote-io") + "/" + name + ".png"));
    }

    static QString overlayText(OneWayListPanel* panel) { return panel->progressView()->infoLabel()->text(); }
    static bool overlayShown(OneWayListPanel* panel) { return panel->progressView()->isVisible(); }
    // An export's closing words: in the bar, nothing drawn over the list.
    static QString endedText(OneWayListPanel* panel)
    {
        // Returns a phrase no bar text will equal while the overlay is up, so one comparison
        // checks both the words and the bare list, and a failure tells which of them was wrong.
        return overlayShown(panel) ? QStringLiteral("(the overlay still covers the list)") : panel->barLabel()->text();
    }
    // Titles in the order shown. Tests that don't care about the order sort the result first.
    static QStringList rowTitles(OneWayListPanel* panel)
    {
        QStringList out;
        for (int i = 0; i < panel->listView()->count(); ++i)
            out << panel->listView()->item(i)->text();
        return out;
    }

    std::unique_ptr<Function> toolkit;
    ScriptedAlerts alerts;
    QStringList sleepCalls;
    QStringList notices;
    // Links the screens ask to open end here and never reach a browser.
    QList<QUrl> opened;
    std::unique_ptr<NavController> nav;
    std::unique_ptr<QObject> noticeContext;
};

TEST_F(IoScreensTest, ImportListsTicksAndImportsWithTheProgressToTheEnd)
{
    serviceNote("Settings (Velvet Quilo) - Do not delete this note", "<settings/>");
    serviceNote("Groceries", "milk", {}, {}, 1760000000);
    serviceNote("Trip", "ab", {{marked(Qt::red, "Quilo|DRAW")}, {marked(Qt::green, "Quilo|MAP|37.5|127.25")}}, {},
                1770000000);
    serviceNote("Recipes", "flour", {}, {}, 1750000000);

    auto* screen = present(new EvernoteImportDlg(deps()));
    // The listing may already be over at this point, so its waiting words are checked only while
    // it still runs. Without the condition the test would depend on timing.
    if (!screen->listed()) {
        EXPECT_EQ(overlayText(screen->panel()), LocalizedString("30_07_e"));
    }
    ASSERT_EVENTUALLY(screen->listed());
    EXPECT_FALSE(overlayShown(screen->panel()));
    QStringList titles = rowTitles(screen->panel());
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Groceries", "Recipes", "Trip"})) << "the settings note is never listed";
    EXPECT_FALSE(screen->panel()->startButton()->isEnabled());

    png("import-list");

    // Rows 0 and 2 are ticked by place, and their titles are read from the screen, so the expected
    // notes are right whatever order the list starts in.
    const QStringList shown = rowTitles(screen->panel());
    QStringList expected{shown.at(0), shown.at(2)};
    expected.sort();
    screen->tapRow(0);
    screen->tapRow(2);
    EXPECT_TRUE(screen->panel()->startButton()->isEnabled());
    png("import-ticked");

    // The first note's content hangs a moment, so that the running state can be seen.
    FakeNoteService::FaultPlan stall = faultOf(FakeNoteService::Fault::Stall);
    stall.seconds = 1;
    service.injectFault("getNoteContent", 1, stall);
    bool ended = false;
    // Connected before the start, so the end can't be missed.
    QObject::connect(screen, &EvernoteImportDlg::importEnded, [&] { ended = true; });
    screen->startImport();
    // Checked with no wait in between: startImport must put up the overlay and hold off sleep
    // before it returns, not at the first progress tick.
    EXPECT_EQ(overlayText(screen->panel()), LocalizedString("26_10"));
    EXPECT_TRUE(screen->panel()->progressView()->progressBar()->isVisible());
    EXPECT_EQ(sleepCalls, QStringList{"disable"});
    png("import-running");

    ASSERT_EVENTUALLY(ended);
    EXPECT_EQ(overlayText(screen->panel()), LocalizedString("26_12"));
    // The progress timer must stop with the run, or it would go on refreshing a finished screen.
    EXPECT_FALSE(screen->runner()->timerActive());
    EXPECT_EQ(sleepCalls, (QStringList{"disable", "enable"}));
    // Waited for separately, since the notices may be delivered after importEnded. The order
    // counts too: first the reload, then the automatic sync.
    ASSERT_EVENTUALLY(notices.size() == 2);
    EXPECT_EQ(notices, (QStringList{"NOTI_RELOAD_EVENT", "NOTI_PERFORMAUTOSYNC_EVENT"}));
    png("import-finished");

    QStringList stored;
    for (const Data_Note& n : storedNotes())
        stored << n.title();
    stored.sort();
    // Just the two ticked notes are stored; the unticked one stays on the service only.
    EXPECT_EQ(stored, expected);

    // Title order through the sort menu (row 2); a new order clears the ticks.
    screen->Response_PopupMenuCtrl(4, 2);
    EXPECT_EQ(rowTitles(screen->panel()), (QStringList{"Groceries", "Recipes", "Trip"}));
    // The ticks on rows 0 and 2 were made in the old order, and kept by row they would now point
    // at other notes.
    EXPECT_EQ(screen->list().tickedCount(), 0);
}

TEST_F(IoScreensTest, ImportSaysWhenItCannotSignInOrList)
{
    auto* notSignedIn = present(new EvernoteImportDlg(deps(false)));
    // listed() turns true once the attempt is over, whether it worked or not. The overlay tells
    // the two apart: it is gone after a good listing and stays up with the reason after a bad one.
    ASSERT_EVENTUALLY(notSignedIn->listed());
    EXPECT_TRUE(overlayShown(notSignedIn->panel()));
    EXPECT_EQ(overlayText(notSignedIn->panel()), LocalizedString("30_08_e"));
    png("import-not-signed-in");

    // The screen above had no client and so made no call, which leaves call 1 to the next screen's
    // listing.
    service.injectFault("findNotesMetadata", 1, faultOf(FakeNoteService::Fault::Http500));
    auto* failing = present(new EvernoteImportDlg(deps()));
    ASSERT_EVENTUALLY(failing->listed());
    EXPECT_TRUE(overlayShown(failing->panel()));
    EXPECT_EQ(overlayText(failing->panel()), LocalizedString("ow_listing_failed"));
    EXPECT_EQ(failing->panel()->listView()->count(), 0);
}

TEST_F(IoScreensTest, LeavingTheImportMidwayKeepsTheNotesStored)
{
    serviceNote("A", "a", {}, {}, 1760000003);
    serviceNote("B", "b", {}, {}, 1760000002);
    serviceNote("C", "c", {}, {}, 1760000001);
    auto* screen = present(new EvernoteImportDlg(deps()));
    ASSERT_EVENTUALLY(screen->listed());
    screen->Response_PopupMenuCtrl(4, 2);   // A, B, C
    // Ticked only after the sort, because a new order would clear the ticks. The rows are now A,
    // B, C, so content call 2 belongs to B.
    for (int row = 0; row < 3; ++row)
        screen->tapRow(row);
    FakeNoteService::FaultPlan stall = faultOf(FakeNoteService::Fault::Stall);
    stall.seconds = 4;
    service.injectFault("getNoteContent", 2, stall);
    screen->startImport();
    // Waits until A is stored and B is in hand, so the screen is left while B's content call
    // hangs.
    ASSERT_EVENTUALLY(storedNotes().size() == 1 && screen->runner()->progress().current() == 2);
    nav.reset();   // the user leaves
    QCoreApplication::processEvents();
    // Checked straight after leaving, with no wait for the 4-second stall to run out: the screen
    // has to allow sleep again as it goes, even though the import never reached its normal end.
    EXPECT_EQ(sleepCalls, (QStringList{"disable", "enable"}));
    ASSERT_EQ(storedNotes().size(), 1);
    EXPECT_EQ(storedNotes().front().title(), "A");
}

TEST_F(IoScreensTest, ExportQuotaOnTheThirdOfFiveShowsTheFailureAndTheAlert)
{
    for (int i = 1; i <= 5; ++i)
        addLocalNote({QStringLiteral("Note %1").arg(i), QStringLiteral("text %1").arg(i), 0});
    auto* screen = new EvernoteExportDlg(deps());
    bool loaded = false;
    // The screen is connected before it is shown, so a list that loads at once is still noticed.
    // The other export tests keep to the same order.
    QObject::connect(screen, &EvernoteExportDlg::listLoaded, [&] { loaded = true; });
    present(screen);
    ASSERT_EVENTUALLY(loaded);
    ASSERT_EQ(screen->panel()->listView()->count(), 5);
    EXPECT_FALSE(screen->panel()->startButton()->isEnabled());
    png("export-list");

    // Sort row 1: the creation order and its picture.
    loaded = false;
    // The flag is reset before the choice, or the wait below would pass on the first load and the
    // checks would see the old list.
    screen->Response_PopupMenuCtrl(5, 1);
    ASSERT_EVENTUALLY(loaded);
    // Menu row 1 gives list order 2: on the export screen the row in the menu and the order's
    // number are not the same thing.
    EXPECT_EQ(screen->list().listOrder, 2);

    for (int row = 0; row < 5; ++row)
        screen->tapRow(row);
    EXPECT_TRUE(screen->panel()->startButton()->isEnabled());
    // The first two notes go up and the third is refused for want of quota. That ends the whole
    // export, so notes 4 and 5 are not sent, and the service holds two at the end.
    service.injectFault("createNote", 3, faultOf(FakeNoteService::Fault::UserException, 7, "Accounting.uploadLimit"));
    bool ended = false;
    QObject::connect(screen, &EvernoteExportDlg::exportEnded, [&] { ended = true; });
    screen->startExport();
    EXPECT_EQ(overlayText(screen->panel()), LocalizedString("24_04"));
    ASSERT_EVENTUALLY(ended);
    // Two parts on two lines: that the export failed, and why.
    EXPECT_EQ(endedText(screen->panel()), LocalizedString("24_05") + "\n" + LocalizedString("18_03_e"));
    EXPECT_EQ(serviceNotes().size(), size_t(2));
    EXPECT_EQ(sleepCalls, (QStringList{"disable", "enable"}));
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, LocalizedString("24_07"));
    EXPECT_EQ(alerts.last().buttons, (QStringList{LocalizedString("24_09"), LocalizedString("31_06")}));
    png("export-quota");
    // Answers with the first button, the one that opens a page; the link is caught in opened.
    alerts.answer(0);
    ASSERT_EQ(opened.size(), 1);
}

TEST_F(IoScreensTest, ExportFinishesAndAStartClearsTheLastFailure)
{
    addLocalNote({"Only", "text", 0});
    auto* screen = new EvernoteExportDlg(deps());
    bool loaded = false;
    QObject::connect(screen, &EvernoteExportDlg::listLoaded, [&] { loaded = true; });
    present(screen);
    ASSERT_EVENTUALLY(loaded);
    screen->tapRow(0);
    // Counted, not flagged, as this test ends two exports and has to tell the second from the
    // first.
    int ends = 0;
    QObject::connect(screen, &EvernoteExportDlg::exportEnded, [&] { ++ends; });
    service.injectFault("createNote", 1, faultOf(FakeNoteService::Fault::Http500));
    screen->startExport();
    ASSERT_EVENTUALLY(ends == 1);
    // The service answered: not said as unreachable.
    EXPECT_EQ(endedText(screen->panel()), LocalizedString("24_05") + "\n" + LocalizedString("104_40"));
    // Started again without another tap on the row, so the tick must have outlived the failure.
    // The fault was set for one call, and this attempt goes through.
    screen->startExport();   // the same screen again: the failure does not stick
    ASSERT_EVENTUALLY(ends == 2);
    EXPECT_EQ(endedText(screen->panel()), LocalizedString("24_06"));
    // One note and not two: the failed attempt left nothing behind on the service.
    EXPECT_EQ(serviceNotes().size(), size_t(1));
    png("export-finished");
}

TEST_F(IoScreensTest, ExportNamesTheNoteTheServiceRefusedAndSendsTheRest)
{
    addLocalNote({"Kept one", "text", 0});
    addLocalNote({"Refused one", "text", 0});
    addLocalNote({"Kept two", "text", 0});
    auto* screen = new EvernoteExportDlg(deps());
    bool loaded = false;
    QObject::connect(screen, &EvernoteExportDlg::listLoaded, [&] { loaded = true; });
    present(screen);
    ASSERT_EVENTUALLY(loaded);
    QListWidget* rows = screen->panel()->listView();
    ASSERT_EQ(rows->count(), 3);
    int refusedRow = -1;
    // The rows' order is not assumed. The loop ticks every row and notes on the way where the
    // refused note stands.
    for (int row = 0; row < rows->count(); ++row) {
        if (rows->item(row)->text() == "Refused one")
            refusedRow = row;
        // A list widget takes its mouse events on the viewport, and visualItemRect is given in the
        // viewport's coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(row)).center());
    }
    ASSERT_GE(refusedRow, 0);
    DrawnButton* start = screen->panel()->startButton();
    ASSERT_TRUE(start->isEnabled());
    // The service refuses the note in the refused row's place.
    service.injectFault("createNote", refusedRow + 1, faultOf(FakeNoteService::Fault::UserException, 2, "Note.title"));
    bool ended = false;
    QObject::connect(screen, &EvernoteExportDlg::exportEnded, [&] { ended = true; });
    QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
    ASSERT_EVENTUALLY(ended);
    // A note refused for its own content does not fail the export. The bar says finished, the
    // other two notes are sent, and the alert names the one left out.
    EXPECT_EQ(endedText(screen->panel()), LocalizedString("24_06"));
    EXPECT_EQ(serviceNotes().size(), size_t(2));
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, LocalizedString("ow_export_refused") + "\n\n\"Refused one\"");
    png("export-refused");
}

TEST_F(IoScreensTest, SortButtonsOpenTheirMenusWithTheOrderMarked)
{
    serviceNote("One", "a");
    auto* import = present(new EvernoteImportDlg(deps()));
    ASSERT_EVENTUALLY(import->listed());
    import->Response_PopupMenuCtrl(4, 2);   // title order
    import->panel()->sortButton()->click();
    ASSERT_NE(import->sortPopover(), nullptr);
    // The cast gives null if the popover holds anything but the menu, so the assert below also
    // checks what was opened.
    auto* menu = qobject_cast<PopupMenuCtrl*>(import->sortPopover()->content());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->menuType(), 4);
    // The order in force is 2, set just above. menuPreselected turns it into the menu row to be
    // marked, as the two numberings need not agree.
    EXPECT_EQ(menu->selectedIdx(), EvernoteImportList::menuPreselected(2));
    png("import-sort-menu");
    // A choice through the menu closes it and rebuilds the list.
    menu->button(1)->click();
    EXPECT_EQ(import->list().listOrder(), 1);
    // The popover goes away some time after the click, and menu must not be used any more once the
    // choice is made.
    ASSERT_EVENTUALLY(import->sortPopover() == nullptr);

    // The import screen and its popover are replaced here, so only exportScreen is used from now
    // on.
    auto* exportScreen = present(new EvernoteExportDlg(deps()));
    exportScreen->panel()->sortButton()->click();
    ASSERT_NE(exportScreen->sortPopover(), nullptr);
    auto* menu5 = qobject_cast<PopupMenuCtrl*>(exportScreen->sortPopover()->content());
    ASSERT_NE(menu5, nullptr);
    EXPECT_EQ(menu5->menuType(), 5);
    png("export-sort-menu");
}

TEST_F(IoScreensTest, LeavingWhileTheListingRunsDropsItsAnswer)
{
    serviceNote("One", "a");
    FakeNoteService::FaultPlan stall = faultOf(FakeNoteService::Fault::Stall);
    // Long enough for the first screen to be gone while its listing is still on the way.
    stall.seconds = 2;
    service.injectFault("findNotesMetadata", 1, stall);
    present(new EvernoteImportDlg(deps()));
    nav.reset();   // gone before the listing answers
    QCoreApplication::processEvents();
    // A new screen lists normally meanwhile.
    auto* again = present(new EvernoteImportDlg(deps()));
    ASSERT_EVENTUALLY(again->listed());
    // Just one row: the first screen's listing may not add its answer to the new screen's list.
    EXPECT_EQ(rowTitles(again->panel()), QStringList{"One"});
}

} // namespace

namespace {

// How an export ends.
enum class ExportEnds { Finished, ServiceFailed, QuotaReached };

// Runs the same test once for each ending. Unlike the tests above, which call tapRow and
// startExport, it presses the mouse on the window, so anything left lying over a control makes the
// test fail.
class ExportEndsTest : public IoScreensTest, public ::testing::WithParamInterface<ExportEnds> {
protected:
    // A press where the user presses: on the window, at the control's place.
    void pressAt(QWidget* control, QPoint at = {})
    {
        QWidget* window = control->window();
        // isNull() holds for the point (0, 0), so leaving out at, or passing that corner, presses
        // the middle of the control.
        if (at.isNull())
            at = control->rect().center();
        // Sent to the native window and not to the widget, so Qt itself finds what lies under the
        // point. A leftover overlay would take the press, whereas a click sent straight to the
        // control would still reach it.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, at));
    }
    void pressRow(OneWayListPanel* panel, int row)
    {
        QListWidget* list = panel->listView();
        pressAt(list->viewport(), list->visualItemRect(list->item(row)).center());
    }
};

} // namespace

static std::string endingName(const ::testing::TestParamInfo<ExportEnds>& info)
{
    // Indexed by the enum's value, so the names must stay in the order of ExportEnds. They end up
    // in gtest's test names, which allow only letters, digits and underscores.
    static const char* const names[] = {"Finished", "ServiceFailed", "QuotaReached"};
    return names[int(info.param)];
}

// However an export ends, the screen answers at once: its words stay in the
// bar, the rows tick and Export sends again.
TEST_P(ExportEndsTest, TheScreenAnswersOnceTheExportEnds)
{
    addLocalNote({"First", "text", 0});
    addLocalNote({"Second", "text", 0});
    auto* screen = new EvernoteExportDlg(deps());
    bool loaded = false;
    QObject::connect(screen, &EvernoteExportDlg::listLoaded, [&] { loaded = true; });
    present(screen);
    // Presses sent to the window need one that is really on screen, so this comes before the first
    // pressRow.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(nav.get()));
    ASSERT_EVENTUALLY(loaded);
    ASSERT_EQ(screen->panel()->listView()->count(), 2);
    int ends = 0;
    QObject::connect(screen, &EvernoteExportDlg::exportEnded, [&] { ++ends; });
    pressRow(screen->panel(), 0);
    ASSERT_EVENTUALLY(screen->panel()->startButton()->isEnabled());
    QString words;
    switch (GetParam()) {
    case ExportEnds::Finished:
        words = LocalizedString("24_06");
        break;
    case ExportEnds::ServiceFailed:
        service.injectFault("createNote", 1, faultOf(FakeNoteService::Fault::Http500));
        words = LocalizedString("24_05") + "\n" + LocalizedString("104_40");
        break;
    case ExportEnds::QuotaReached:
        service.injectFault("createNote", 1, faultOf(FakeNoteService::Fault::UserException, 7, "Accounting.uploadLimit"));
        // Only the opening words are set for this case, which is why the bar is compared with
        // startsWith further down.
        words = LocalizedString("24_05");
        break;
    }
    pressAt(screen->panel()->startButton());
    ASSERT_EVENTUALLY(ends == 1);
    // The quota case puts up an alert, and it is answered before the screen is pressed again.
    // Button 1 is the one that opens no page.
    if (GetParam() == ExportEnds::QuotaReached) {
        ASSERT_EQ(alerts.count(), 1);
        alerts.answer(1);
    }
    png(QStringLiteral("export-ended-%1").arg(int(GetParam())));
    EXPECT_FALSE(overlayShown(screen->panel())) << "nothing drawn over the list";
    // Read after png() has run the event loop, so words that vanish as soon as the export has
    // ended would be noticed.
    EXPECT_TRUE(screen->panel()->barLabel()->text().startsWith(words)) << screen->panel()->barLabel()->text().toStdString();

    // The rows tick and Export sends.
    const size_t before = serviceNotes().size();
    // The second row was not part of the first export, so its tick must come from this press.
    pressRow(screen->panel(), 1);
    ASSERT_EVENTUALLY(screen->list().isTicked(1));
    pressAt(screen->panel()->startButton());
    ASSERT_EVENTUALLY(ends == 2);
    // Compared with the count before, because the number differs by ending: after a failure the
    // first row can still be ticked, and then two notes go up instead of one.
    EXPECT_GT(serviceNotes().size(), before);
    // The whole text is compared this time: after the good run nothing of an earlier failure may
    // be left in the bar.
    EXPECT_EQ(screen->panel()->barLabel()->text(), LocalizedString("24_06"));
}

// A new ending needs an entry here, a name in endingName and a case in the test's switch.
INSTANTIATE_TEST_SUITE_P(Endings, ExportEndsTest,
                         ::testing::Values(ExportEnds::Finished, ExportEnds::ServiceFailed, ExportEnds::QuotaReached),
                         endingName);
