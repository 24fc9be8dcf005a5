// The sync settings screens as the app assembles them, against the fake note
// service and the fake Drive on 127.0.0.1: the hub's sync rows open them, they
// read the signed-in account, sign out, and wait for a running sync.

#include "Eventually.h"
#include "DriveTestSupport.h"
#include "FakeDrive.h"
#include "FakeNoteService.h"
#include "ListFixture.h"
#include "ServiceSignIn.h"
#include "StoreTestSupport.h"

#include "app/assembly/AppAssembly.h"
#include "drive/screens/GoogleExportViewController.h"
#include "drive/screens/GoogleImportViewController.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "settings/hub/HubRows.h"
#include "settings/hub/HubScreens.h"
#include "settings/hub/SetupDlg.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "evernote/ioscreens/EvernoteExportDlg.h"
#include "evernote/ioscreens/EvernoteImportDlg.h"
#include "sync/settingsscreens/SyncInfoCell.h"
#include "sync/settingsscreens/SyncSettingsScreen.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/ProgressView.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QCoreApplication>

namespace {

// Fixture for the settings screen tests. SetUp signs in to the fake note service and stores its
// account; a Drive sign-in is added only by tests that call signInToDrive. A test then calls
// build, opens a screen through the hub or a screen maker, and waits for the account to be read
// before checking the rows.
class SyncSettingsEndToEnd : public ListTest::ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        ViewAnimation::setEnabled(false);
        DelayedCall::dropAll();
        gSettings.animateTransitions = false;
        ASSERT_NO_FATAL_FAILURE(ServiceSignIn::start(service, QStringLiteral("quilo-user"), true));
        // The stored account is named "quilo-user|us" while the session signs in as "quilo-user".
        // Tests look the account up by the long form and expect the short one in the screen's
        // title row.
        ASSERT_NO_FATAL_FAILURE(ServiceSignIn::chooseForSync(QStringLiteral("quilo-user|us")));
    }
    void TearDown() override
    {
        // main is null when no window was built. A running sync is stopped while the window
        // holding its control still exists; only then is root destroyed, taking the MainView with
        // it.
        if (main) {
            if (SyncControl* s = main->syncControl())
                s->terminateSync();
        }
        root.reset();
        QCoreApplication::processEvents();
        DelayedCall::dropAll();
        NetworkReachable::setProbeForTesting({});
        // Environment variables belong to the process and outlast the fixture, so both services'
        // names are cleared for the tests that follow. Unsetting a name that was not set does
        // nothing, so tests without Drive need no special case.
        for (const char* name : {"VQ_EVERNOTE_HOST", "VQ_EVERNOTE_CONSUMER_KEY", "VQ_EVERNOTE_CONSUMER_SECRET",
                                 "VQ_GOOGLE_CLIENT_ID", "VQ_GOOGLE_CLIENT_SECRET", "VQ_GOOGLE_API_URL",
                                 "VQ_GOOGLE_AUTH_URL", "VQ_GOOGLE_TOKEN_URL"})
            qunsetenv(name);
        EvernoteSession::resetShared();
        GoogleSession::resetShared();
        ViewAnimation::setEnabled(true);
        ListFixture::TearDown();
    }
    void build(InterfaceOrientation orientation = InterfaceOrientation::LandscapeRight)
    {
        // A test may call build more than once, as the orientation loops do. The previous window's
        // sync is ended before that window goes.
        if (main) {
            if (SyncControl* s = main->syncControl())
                s->terminateSync();
        }
        // Assigning root deletes the previous window and the MainView parented to it, so main is
        // cleared first rather than left pointing at a deleted object.
        main = nullptr;
        root = std::make_unique<QWidget>();
        const bool portrait = orientation == InterfaceOrientation::Portrait;
        root->resize(portrait ? 768 : 1024, portrait ? 1024 : 768);
        main = new MainView(assembleMainChildren(), orientation, root.get());
        root->show();
        main->OnInitFolderItem();
    }
    // Signs in to the fake Drive with its account.
    void signInToDrive()
    {
        ASSERT_TRUE(drive.running());
        // The cast makes the product 64-bit: 5 * 1073741824 is 5368709120, too big for a 32-bit
        // int. The Drive screen is expected to show it as "5 GB".
        drive.setQuotaBytesTotal(qint64(5) * 1073741824);
        ASSERT_TRUE(signInAppTo(drive, QStringLiteral("d@example.com")));
    }
    // Opens the hub and taps its sync row of the service.
    void tapHubSyncRow(HubRows::Action action)
    {
        main->showSetup();
        auto* hub = root->findChild<SetupDlg*>();
        ASSERT_TRUE(hub);
        // The row is found by its action, not by a fixed position, so reordering the hub does not
        // break the tests. The first match is tapped, and reaching the end of the loops is a
        // failure.
        const QList<HubRows::Section> sections = HubRows::sections();
        for (int s = 0; s < sections.size(); ++s) {
            for (int r = 0; r < sections[s].rows.size(); ++r) {
                if (sections[s].rows[r].action == action) {
                    hub->tapRow(s, r);
                    return;
                }
            }
        }
        FAIL() << "no such hub row";
    }
    // Waits for the screen to open and read its account.
    template <class Screen>
    void waitForScreen(Screen*& s)
    {
        // The search is repeated at each poll and its result stored through the reference, so s
        // stays null if the screen never opens. The session is asked for its account only once a
        // screen was found.
        ASSERT_EVENTUALLY((s = root->findChild<Screen*>()) && s->session().account().present);
        settle(s);
    }
    // Waits for the stack's slide to end, so pictures show the screen in place.
    void settle(NavScreen* s)
    {
        ASSERT_TRUE(s->navController());
        ASSERT_EVENTUALLY(!s->navController()->isAnimating());
    }
    FolderView* panel() const { return dynamic_cast<FolderView*>(main->folderPanel()); }
    void png(const QString& name)
    {
        // Pending events are handled first so that the picture shows the current state. It is only
        // saved for viewing; nothing compares it.
        QCoreApplication::processEvents();
        ASSERT_TRUE(root->grab().save(testOutputDir("assembly") + "/" + name + ".png"));
    }
    static QString text(const char* key) { return LocalizedString(QString::fromLatin1(key)); }
    // Taps the export (row 0) or import (row 1) row and answers whether the
    // screen pushed is an Expected; pops it again.
    template <class Expected>
    bool transferRowOpens(SyncSettingsScreen* s, int row)
    {
        NavController* nav = s->navController();
        // The depth before the tap is the yardstick: from depth 2, the tap must give 3 at once,
        // with an Expected on top. The answer is taken before the pop changes the top, and the pop
        // is skipped if nothing was pushed, so the settings screen itself stays.
        const int depth = nav->depth();
        s->tapRow(4, row);
        const bool ok = nav->depth() == depth + 1 && qobject_cast<Expected*>(nav->top()) != nullptr;
        if (nav->depth() > depth)
            nav->pop(false);
        QCoreApplication::processEvents();
        return ok;
    }

    // Members are destroyed in reverse order, so both fakes, declared before root, outlive the
    // window that talks to them.
    FakeNoteService service;
    FakeDrive drive;
    std::unique_ptr<QWidget> root;
    // Not owned here: root is its parent widget and deletes it.
    MainView* main = nullptr;
};

} // namespace

TEST_F(SyncSettingsEndToEnd, HubNoteSyncRowOpensTheRealSettingsScreenInBothOrientations)
{
    for (InterfaceOrientation o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait}) {
        const bool portrait = o == InterfaceOrientation::Portrait;
        SCOPED_TRACE(portrait);
        build(o);
        tapHubSyncRow(HubRows::Action::NoteSync);
        EvernoteSyncDlg* s = nullptr;
        waitForScreen(s);
        // A failed assertion inside waitForScreen returns from the helper only, so s is checked
        // again here before it is used.
        ASSERT_TRUE(s && s->session().account().present);
        EXPECT_EQ(s->table()->row({2, 0}).title, text("104_05") + QStringLiteral(" : quilo-user"));
        EXPECT_EQ(s->infoCell()->subtitle(), QStringLiteral("0 Byte / 1 GB"));
        // With no sync running this row can be tapped; OpeningDuringASyncReadsNothingUntilItStops
        // checks the opposite case.
        EXPECT_TRUE(s->table()->row({1, 0}).selectable);
        png(portrait ? QStringLiteral("notes-settings-portrait") : QStringLiteral("notes-settings-landscape"));
        // And these open the real export and import.
        EXPECT_TRUE(transferRowOpens<EvernoteExportDlg>(s, 0));
        EXPECT_TRUE(transferRowOpens<EvernoteImportDlg>(s, 1));
    }
}

TEST_F(SyncSettingsEndToEnd, HubDriveSyncRowOpensTheRealSettingsScreenInBothOrientations)
{
    signInToDrive();
    // Replaces the 2 that chooseForSync set in SetUp, before build assembles the window.
    gSettings.OPT_SYNCSITE = 1;
    for (InterfaceOrientation o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait}) {
        const bool portrait = o == InterfaceOrientation::Portrait;
        SCOPED_TRACE(portrait);
        build(o);
        tapHubSyncRow(HubRows::Action::DriveSync);
        GoogleDocsSyncDlg* s = nullptr;
        waitForScreen(s);
        ASSERT_TRUE(s && s->session().account().present);
        EXPECT_EQ(s->table()->row({2, 0}).title, text("104_05") + QStringLiteral(" : d@example.com"));
        EXPECT_EQ(s->infoCell()->subtitle(), QStringLiteral("0 Byte / 5 GB"));
        png(portrait ? QStringLiteral("drive-settings-portrait") : QStringLiteral("drive-settings-landscape"));
        EXPECT_TRUE(transferRowOpens<GoogleExportViewController>(s, 0));
        EXPECT_TRUE(transferRowOpens<GoogleImportViewController>(s, 1));
    }
}

TEST_F(SyncSettingsEndToEnd, SignOutKeepsTheAccountRow)
{
    build();
    tapHubSyncRow(HubRows::Action::NoteSync);
    EvernoteSyncDlg* s = nullptr;
    waitForScreen(s);
    ASSERT_TRUE(s && s->session().account().present);
    // Signing out destroys the screen, which leaves s dangling. The QPointer turns null at that
    // moment, and so can be polled.
    QPointer<EvernoteSyncDlg> screen(s);
    s->tapRow(5, 0);
    ASSERT_EVENTUALLY(!screen);
    EXPECT_FALSE(EvernoteSession::sharedSession()->isAuthenticated());
    // Only the session ends: the account's row, the chosen user name and the chosen service all
    // stay as SetUp left them.
    EXPECT_TRUE(gDBAccess->getUserWithUsername(QStringLiteral("quilo-user|us"), 2));
    EXPECT_EQ(QString(gSettings.OPT_EVERNOTEUSERNAME), QStringLiteral("quilo-user|us"));
    EXPECT_EQ(int(gSettings.OPT_SYNCSITE), 2);
}

// Opened while the note service syncs, the screen reads nothing (no name, an
// empty bar); when the sync ends the account is read and shown.
TEST_F(SyncSettingsEndToEnd, OpeningDuringASyncReadsNothingUntilItStops)
{
    // Holding the first getSyncState answer for two seconds keeps the sync running while the
    // screen is opened and checked.
    FakeNoteService::FaultPlan stall;
    stall.fault = FakeNoteService::Fault::Stall;
    stall.seconds = 2;
    service.injectFault("getSyncState", 1, stall);
    build();
    panel()->syncButton()->click();
    ASSERT_EVENTUALLY(main->syncControl()->evernoteSyncNow());
    // Counted once the sync is running, so that reads made before this point cannot satisfy the
    // comparison at the end.
    const int reads = service.callCount("getUser");
    tapHubSyncRow(HubRows::Action::NoteSync);
    // waitForScreen would not do here: it waits for an account, which must not be read yet. The
    // rows are checked before settle lets more time pass.
    auto* s = root->findChild<EvernoteSyncDlg*>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->table()->row({2, 0}).title, text("104_05"));
    EXPECT_TRUE(s->infoCell()->subtitle().isEmpty());
    EXPECT_EQ(s->table()->row({1, 0}).title, text("19_08"));
    EXPECT_FALSE(s->table()->row({1, 0}).selectable);
    EXPECT_FALSE(s->overlay()->isVisible());
    settle(s);
    png("notes-settings-during-sync");
    // Both conditions are needed, because the account is read only after the sync has stopped.
    ASSERT_EVENTUALLY_WITHIN(!main->syncControl()->evernoteSyncNow() && s->session().account().present, 60000);
    EXPECT_GT(service.callCount("getUser"), reads);
    EXPECT_EQ(s->table()->row({2, 0}).title, text("104_05") + QStringLiteral(" : quilo-user"));
    EXPECT_EQ(s->table()->row({1, 0}).title, text("12_07"));
}

// After a first Drive sign-in the screen stores the account: the Drive rows
// made before any sign-in (account 0) become the new account's.
TEST_F(SyncSettingsEndToEnd, FirstDriveSignInTakesOverTheRowsOfAccountZero)
{
    signInToDrive();
    gSettings.OPT_SYNCSITE = 1;
    // Cleared beforehand, so that finding it true at the end shows that storing the new account
    // set it.
    gSettings.OPT_GOOGLEFULLSYNC = false;
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral(
        "INSERT INTO syncfolder_google (localfolderid, useridx, servfolderid) VALUES (1, 0, 'f0')")));
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral(
        "INSERT INTO syncnote_google (localnoteid, useridx, servnoteid) VALUES (1, 0, 'n0')")));
    build();
    HubScreenMakers makers = assembleHubScreens();
    auto* holder = new NavScreen();
    // A local, so it is destroyed when the test body ends, before TearDown destroys the root it
    // was given.
    NavController nav(holder, root.get());
    NavScreen* s = makers.driveSync(1);
    auto* screen = qobject_cast<GoogleDocsSyncDlg*>(s);
    ASSERT_TRUE(screen);
    nav.push(s, false);
    ScriptedAlerts alerts;
    QPointer<GoogleDocsSyncDlg> alive(screen);
    // The wait ends either way, with the screen closed or the account read, and tests for closing
    // first so that a deleted screen is not touched. The next assertion tells the two apart and
    // prints the alert's words if it closed.
    ASSERT_EVENTUALLY(!alive || screen->session().account().present);
    ASSERT_TRUE(alive) << (alerts.isEmpty() ? std::string("closed") : alerts.last().message.toStdString());
    std::optional<Data_SyncUser> user = gDBAccess->getUserWithUsername(QStringLiteral("d@example.com"), 1);
    ASSERT_TRUE(user);
    // The rows are looked up by the server ids they were inserted with, so the check is that the
    // same rows changed owner from 0 to the new account's index.
    EXPECT_EQ(TestDB::scalar(dbPath(), QStringLiteral("SELECT useridx FROM syncfolder_google WHERE servfolderid='f0'"))
                  .toInt(),
              user->useridx());
    EXPECT_EQ(TestDB::scalar(dbPath(), QStringLiteral("SELECT useridx FROM syncnote_google WHERE servnoteid='n0'"))
                  .toInt(),
              user->useridx());
    EXPECT_TRUE(gSettings.OPT_GOOGLEFULLSYNC);
    EXPECT_EQ(QString(gSettings.OPT_GOOGLEUSERNAME), QStringLiteral("d@example.com"));
}

// The Drive screen for a session that is no longer signed in closes, saying
// why, instead of keeping its overlay.
TEST_F(SyncSettingsEndToEnd, DriveScreenWithoutASignInClosesWithAMessage)
{
    // signInToDrive is not called, so the Google session has no sign-in even though the note
    // service has one.
    build();
    ScriptedAlerts alerts;
    HubScreenMakers makers = assembleHubScreens();
    auto* holder = new NavScreen();
    NavController nav(holder, root.get());
    QPointer<NavScreen> s(makers.driveSync(2));
    nav.push(s, false);
    ASSERT_EVENTUALLY(!s);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, text("syncsettings_signed_out"));
}
