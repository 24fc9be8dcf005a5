// The bars under the transfer, import and export lists as the app assembles
// those screens, pressed with the mouse on the window where the user sees
// each button: Send sends the marked note to the other computer, Import and
// Export start their run, and every sort button opens its menu.

#include "DriveTestSupport.h"
#include "Eventually.h"
#include "FakeDrive.h"
#include "FakeNoteService.h"
#include "ListFixture.h"
#include "ServiceSignIn.h"

#include "app/assembly/AppAssembly.h"
#include "backup/BackupPaths.h"
#include "backup/transport/PeerPickerView.h"
#include "backup/transport/TransportNote.h"
#include "drive/model/DriveFile.h"
#include "drive/screens/GoogleExportViewController.h"
#include "drive/screens/GoogleImportViewController.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/mdns/FakeMdns.h"
#include "platform/peer/PeerDirectory.h"
#include "platform/peer/PeerPicker.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "settings/hub/HubScreens.h"
#include "store/DBAccess.h"
#include "evernote/ioscreens/EvernoteExportDlg.h"
#include "evernote/ioscreens/EvernoteImportDlg.h"
#include "sync/onewayscreens/OneWayListPanel.h"
#include "sync/oneway/OneWayRunner.h"
#include "sync/settingsmodel/SyncTransferScreens.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/ProgressView.h"
#include "toolkit/controls/services/NetworkReachable.h"
#include "toolkit/dates/FunctionDates.h"
#include "store/ports/BackupStore.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

class TransferBars : public ListTest::ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        ViewAnimation::setEnabled(false);
        DelayedCall::dropAll();
        gSettings.animateTransitions = false;
        toolkit = std::make_unique<Function>();
        gFunction = toolkit.get();
    }
    void TearDown() override
    {
        nav.reset();
        QCoreApplication::processEvents();
        DelayedCall::dropAll();
        NetworkReachable::setProbeForTesting({});
        qunsetenv("VQ_EVERNOTE_HOST");
        clearAppDriveSettings();
        EvernoteSession::resetShared();
        GoogleSession::resetShared();
        gFunction = nullptr;
        toolkit.reset();
        ViewAnimation::setEnabled(true);
        ListFixture::TearDown();
    }
    void present(NavScreen* screen)
    {
        nav = std::make_unique<NavController>(screen);
        nav->resize(screen->contentSize() + QSize(0, NavController::kBarHeight));
        nav->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(nav.get()));
    }
    // A press and release of the left button on the window, where the control is.
    static void press(QWidget* control)
    {
        QWidget* window = control->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, control->rect().center()));
    }
    // The same on the list's row, scrolled into view first as the user would.
    static void pressRow(QListWidget* list, int row)
    {
        list->scrollToItem(list->item(row));
        QWidget* window = list->window();
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, list->viewport()->mapTo(window, at));
    }
    static int rowOf(QListWidget* list, const QString& title)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == title)
                return i;
        return -1;
    }

    std::unique_ptr<Function> toolkit;   // the sort menus' colours
    ScriptedAlerts alerts;
    std::unique_ptr<NavController> nav;
};

// The transfer screen the hub opens, connected by the mouse to a second
// computer (its user accepts): a marked note goes out on Send, and the sort
// button opens its menu.
TEST_F(TransferBars, TheTransferScreensSendAndSortAnswerTheMouse)
{
    FakeMdns mdns;
    addNote({.title = QStringLiteral("Plan"), .text = QStringLiteral("first steps")});
    for (int i = 0; i < 12; ++i)   // more than the list shows at once
        addNote({.title = QStringLiteral("Note %1").arg(i), .text = QStringLiteral("text %1").arg(i)});
    FunctionDates dates;
    TransportController::Options options;
    options.ownName = QStringLiteral("Right desk");
    options.listenAddress = QStringLiteral("127.0.0.1");
    options.paths = {BackupPaths::scratchFolder() + QStringLiteral("/right/VelvetQuilo_TransferNote.ql"),
                     BackupPaths::scratchFolder() + QStringLiteral("/right/temp")};
    TransportController peer(BackupStore(*gDBAccess), dates, std::make_unique<MdnsPeerDirectory>(), options);
    peer.setAsker([](const QString&, const QString&, QObject*, std::function<void(bool)> answer) { answer(true); });
    QList<int> received;
    QObject::connect(&peer.protocol(), &TransferProtocol::noteReceived,
                     [&received](int idx, const QString&) { received << idx; });
    ASSERT_TRUE(peer.open());

    auto* screen = qobject_cast<TransportNote*>(assembleHubScreens().transport());
    ASSERT_NE(screen, nullptr);
    present(screen);
    press(screen->connectButton());
    ASSERT_NE(screen->pickerView(), nullptr);
    QListWidget* peers = screen->pickerView()->list();
    ASSERT_EVENTUALLY(rowOf(peers, QStringLiteral("Right desk")) >= 0);
    pressRow(peers, rowOf(peers, QStringLiteral("Right desk")));
    ASSERT_EVENTUALLY(screen->controller().isConnected() && peer.isConnected());

    QListWidget* notes = screen->listView();
    ASSERT_EVENTUALLY(rowOf(notes, QStringLiteral("Plan")) >= 0);
    // A list longer than the screen scrolls up and down only: no empty bar
    // under it, and no row reaches under the scroll bar.
    ASSERT_EVENTUALLY(notes->verticalScrollBar()->isVisible());
    EXPECT_FALSE(notes->horizontalScrollBar()->isVisible());
    EXPECT_EQ(notes->visualItemRect(notes->item(0)).width(), notes->viewport()->width());
    press(screen->sortButton());
    ASSERT_NE(screen->sortPopover(), nullptr);
    screen->sortPopover()->dismiss();
    ASSERT_EVENTUALLY(screen->sortPopover() == nullptr);

    pressRow(notes, rowOf(notes, QStringLiteral("Plan")));
    ASSERT_TRUE(screen->sendButton()->isEnabled());
    press(screen->sendButton());
    ASSERT_EVENTUALLY(received.size() == 1);
    ASSERT_TRUE(gDBAccess->getNoteWithIdx(received.front()));
    EXPECT_EQ(gDBAccess->getNoteWithIdx(received.front())->title(), QStringLiteral("Plan"));
    nav.reset();
}

// The question before a caller is let in names the address it dials from
// beside the name it gives itself: any computer may take any name.
TEST_F(TransferBars, TheQuestionNamesTheCallersAddressBesideItsName)
{
    FakeMdns mdns;
    auto* screen = qobject_cast<TransportNote*>(assembleHubScreens().transport());
    ASSERT_NE(screen, nullptr);
    present(screen);

    FunctionDates dates;
    TransportController::Options options;
    options.ownName = QStringLiteral("The Boss");
    options.listenAddress = QStringLiteral("127.0.0.1");
    options.paths = {BackupPaths::scratchFolder() + QStringLiteral("/caller/p.ql"),
                     BackupPaths::scratchFolder() + QStringLiteral("/caller/temp")};
    TransportController caller(BackupStore(*gDBAccess), dates, std::make_unique<MdnsPeerDirectory>(), options);
    ASSERT_TRUE(caller.open());
    PeerPicker* picker = caller.startConnection();
    ASSERT_NE(picker, nullptr);
    ASSERT_EVENTUALLY(picker->peers().size() == 1);
    ASSERT_TRUE(picker->choose(0));
    ASSERT_EVENTUALLY(alerts.count() == 1);
    EXPECT_EQ(alerts.last().title,
              LocalizedString(QStringLiteral("transfer.ask.titleFrom")).arg(QStringLiteral("The Boss"), QStringLiteral("127.0.0.1")));
    alerts.answer(LocalizedString(QStringLiteral("transfer.ask.decline")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->controller().isConnected());
    EXPECT_FALSE(caller.isConnected());
    nav.reset();
}

// Without network discovery the picker says so in the user's words; the
// daemon's own message goes to the log.
TEST_F(TransferBars, WithoutNetworkDiscoveryThePickerSaysSoInWords)
{
    FakeMdns mdns;
    mdns.setDaemonRunning(false);
    auto* screen = qobject_cast<TransportNote*>(assembleHubScreens().transport());
    ASSERT_NE(screen, nullptr);
    present(screen);
    press(screen->connectButton());
    ASSERT_NE(screen->pickerView(), nullptr);
    ASSERT_EVENTUALLY(screen->pickerView()->statusLabel()->text()
                      == LocalizedString(QStringLiteral("transfer.picker.unavailable")));
    EXPECT_FALSE(screen->pickerView()->statusLabel()->text().contains(QStringLiteral("aemon")));
    nav.reset();
}

// The four import and export screens the sync settings open, each signed in
// to its fake service: the sort button opens its menu, a pressed row is
// ticked, and Import or Export starts the run.
TEST_F(TransferBars, TheImportAndExportBarsAnswerTheMouse)
{
    FakeNoteService service;
    ASSERT_NO_FATAL_FAILURE(ServiceSignIn::start(service, QStringLiteral("first"), false));
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        edam::Notebook nb;
        nb.__set_name("Notes");
        edam::Note n;
        n.__set_title("From the service");
        n.__set_notebookGuid(service.account().createNotebook(nb).guid);
        n.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>hello</en-note>");
        service.account().createNote(n);
    }
    FakeDrive drive;
    ASSERT_TRUE(drive.running());
    drive.setQuotaBytesTotal(qint64(5) * 1073741824);
    ASSERT_TRUE(signInAppTo(drive, QStringLiteral("d@example.com")));
    drive.addFile({{}, QStringLiteral("From the drive"), {}, kDriveDocumentMimeType, false, {}, {}, {"root"}, {}, {}, 0});
    addNote({.title = QStringLiteral("From here"), .text = QStringLiteral("local text")});

    struct Screen {
        const char* name;
        std::function<NavScreen*()> make;
        QString row;
        std::function<OneWayListPanel*(NavScreen*)> panel;
        std::function<OneWayRunner*(NavScreen*)> runner;
        std::function<Popover*(NavScreen*)> sortMenu;
    };
    const SyncTransferScreens makers = assembleSyncTransferScreens();
    const QList<Screen> screens = {
        {"note service import", makers.evernoteImport, QStringLiteral("From the service"),
         [](NavScreen* s) { return static_cast<EvernoteImportDlg*>(s)->panel(); },
         [](NavScreen* s) { return static_cast<EvernoteImportDlg*>(s)->runner(); },
         [](NavScreen* s) { return static_cast<EvernoteImportDlg*>(s)->sortPopover(); }},
        {"note service export", makers.evernoteExport, QStringLiteral("From here"),
         [](NavScreen* s) { return static_cast<EvernoteExportDlg*>(s)->panel(); },
         [](NavScreen* s) { return static_cast<EvernoteExportDlg*>(s)->runner(); },
         [](NavScreen* s) { return static_cast<EvernoteExportDlg*>(s)->sortPopover(); }},
        {"drive import", makers.driveImport, QStringLiteral("From the drive"),
         [](NavScreen* s) { return static_cast<GoogleImportViewController*>(s)->panel(); },
         [](NavScreen* s) { return static_cast<GoogleImportViewController*>(s)->runner(); },
         [](NavScreen* s) { return static_cast<GoogleImportViewController*>(s)->sortPopover(); }},
        {"drive export", makers.driveExport, QStringLiteral("From here"),
         [](NavScreen* s) { return static_cast<GoogleExportViewController*>(s)->panel(); },
         [](NavScreen* s) { return static_cast<GoogleExportViewController*>(s)->runner(); },
         [](NavScreen* s) { return static_cast<GoogleExportViewController*>(s)->sortPopover(); }},
    };
    for (const Screen& c : screens) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make);
        NavScreen* screen = c.make();
        ASSERT_NE(screen, nullptr);
        present(screen);
        OneWayListPanel* panel = c.panel(screen);
        ASSERT_EVENTUALLY(rowOf(panel->listView(), c.row) >= 0);
        ASSERT_EVENTUALLY(!panel->progressView()->isVisible());

        press(panel->sortButton());
        ASSERT_NE(c.sortMenu(screen), nullptr);
        c.sortMenu(screen)->dismiss();
        ASSERT_EVENTUALLY(c.sortMenu(screen) == nullptr);

        pressRow(panel->listView(), rowOf(panel->listView(), c.row));
        ASSERT_TRUE(panel->startButton()->isEnabled());
        const QString barBefore = panel->barLabel()->text();
        press(panel->startButton());
        // Started: still running, or already ended (the press may take in
        // the ending of a run that failed at once), its words then shown.
        EXPECT_TRUE(c.runner(screen)->running() || panel->progressView()->isVisible()
                    || panel->barLabel()->text() != barBefore);
        c.runner(screen)->stop();   // started is all this shows; the screen going ends the rest
        nav.reset();
        QCoreApplication::processEvents();
    }
}

} // namespace
