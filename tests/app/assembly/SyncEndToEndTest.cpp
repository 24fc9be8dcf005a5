// The sync control as the app assembles it, against the fake note service on
// 127.0.0.1: the sync button, its label and animation, the stop sheet, the
// reload at the end, the service chooser and the hub's sign-in.

#include "Eventually.h"
#include "DriveTestSupport.h"
#include "FakeDrive.h"
#include "FakeNoteService.h"
#include "ListFixture.h"
#include "ServiceSignIn.h"
#include "NoticeRecorder.h"

#include "app/assembly/AppAssembly.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "settings/hub/HubRows.h"
#include "settings/hub/SetupDlg.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "app/sync/SyncController.h"
#include "store/DBAccess.h"
#include "sync/screens/EvernoteRegDlg.h"
#include "sync/screens/SelectDefaultSyncView.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

const QString kReload = QStringLiteral("NOTI_RELOADFROMSYNC_EVENT");
const QString kStop = QStringLiteral("NOTI_STOPSYNC_EVENT");

class SyncEndToEnd : public ListTest::ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        ViewAnimation::setEnabled(false);
        DelayedCall::dropAll();
        gSettings.animateTransitions = false;
        ASSERT_NO_FATAL_FAILURE(ServiceSignIn::start(service, QStringLiteral("first"), true));
        ASSERT_NO_FATAL_FAILURE(ServiceSignIn::chooseForSync(QStringLiteral("first")));
        root = std::make_unique<QWidget>();
        root->resize(1024, 768);
    }
    void TearDown() override
    {
        if (main) {
            if (SyncControl* s = main->syncControl())
                s->terminateSync();
        }
        root.reset();
        QCoreApplication::processEvents();
        DelayedCall::dropAll();
        NetworkReachable::setProbeForTesting({});
        qunsetenv("VQ_EVERNOTE_HOST");
        qunsetenv("VQ_EVERNOTE_CONSUMER_KEY");
        qunsetenv("VQ_EVERNOTE_CONSUMER_SECRET");
        EvernoteSession::resetShared();
        GoogleSession::resetShared();
        ViewAnimation::setEnabled(true);
        ListFixture::TearDown();
    }
    void build()
    {
        main = new MainView(assembleMainChildren(), InterfaceOrientation::LandscapeRight, root.get());
        root->show();
        main->OnInitFolderItem();
    }
    FolderView* panel() const { return dynamic_cast<FolderView*>(main->folderPanel()); }
    void png(const QString& name)
    {
        QCoreApplication::processEvents();
        ASSERT_TRUE(root->grab().save(testOutputDir("assembly") + "/" + name + ".png"));
    }

    FakeNoteService service;
    std::unique_ptr<QWidget> root;
    MainView* main = nullptr;
};

} // namespace

TEST_F(SyncEndToEnd, TapAnimatesWalksTheLabelOffersToStopAndReloadsAtTheEnd)
{
    // The service holds its first answer a moment, so the run is seen running.
    FakeNoteService::FaultPlan stall;
    stall.fault = FakeNoteService::Fault::Stall;
    stall.seconds = 2;
    service.injectFault("getSyncState", 1, stall);
    {
        // Something on the service, so the run brings changes in (a run with
        // nothing either way reloads nothing).
        std::lock_guard<std::mutex> lock(service.account().mutex());
        edam::Notebook b;
        b.__set_name("Trips");
        service.account().createNotebook(b);
    }
    build();
    ASSERT_TRUE(dynamic_cast<SyncController*>(main->syncControl()));
    ScriptedAlerts alerts;
    NoticeRecorder notices({kReload, kStop});
    panel()->syncButton()->click();
    ASSERT_EVENTUALLY(panel()->isSyncAnimating() && main->syncControl()->evernoteSyncNow());
    EXPECT_TRUE(panel()->syncSpinner());
    png("sync-running");
    panel()->syncButton()->click();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().style, AlertQuestion::Style::ActionSheet);
    EXPECT_EQ(alerts.last().buttons.first(), LocalizedString(QStringLiteral("104_62")));
    alerts.answer(1);   // go on
    QStringList labels;
    ASSERT_EVENTUALLY_WITHIN((labels.append(panel()->syncLabel()->text()), notices.count(kStop) == 1), 60000);
    ASSERT_EVENTUALLY(notices.count(kReload) == 1 && !panel()->isSyncAnimating());
    labels.removeDuplicates();
    labels.removeAll(QString());
    EXPECT_FALSE(labels.isEmpty());
    EXPECT_TRUE(panel()->syncLabel()->text().isEmpty());
    EXPECT_FALSE(panel()->syncSpinner());
    EXPECT_FALSE(main->syncControl()->evernoteSyncNow());
    EXPECT_GT(gSettings.OPT_LASTSYNCTIME, 0);
    EXPECT_GE(service.callCount("getSyncState"), 1);
}

TEST_F(SyncEndToEnd, NoServiceChosenOpensTheChooser)
{
    gSettings.OPT_SYNCSITE = 0;
    build();
    panel()->syncButton()->click();
    auto* chooser = root->findChild<SelectDefaultSyncView*>();
    ASSERT_TRUE(chooser);
    png("sync-chooser");
    chooser->btnCancel()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(int(gSettings.OPT_SYNCSITE), 0);
}

TEST_F(SyncEndToEnd, HubSyncRowOpensTheRealSignInScreen)
{
    EvernoteSession::sharedSession()->logout();
    build();
    main->showSetup();
    auto* hub = root->findChild<SetupDlg*>();
    ASSERT_TRUE(hub);
    const QList<HubRows::Section> sections = HubRows::sections();
    int sec = -1, row = -1;
    for (int s = 0; s < sections.size(); ++s) {
        for (int r = 0; r < sections[s].rows.size(); ++r) {
            if (sections[s].rows[r].action == HubRows::Action::NoteSync) {
                sec = s;
                row = r;
            }
        }
    }
    ASSERT_GE(sec, 0);
    hub->tapRow(sec, row);
    ASSERT_EVENTUALLY(root->findChild<EvernoteRegDlg*>());
    EvernoteRegDlg* dlg = root->findChild<EvernoteRegDlg*>();
    EXPECT_EQ(dlg->syncSite(), 2);
    png("hub-sign-in");
    dlg->onCancel();
}

// Drive against the fake Drive: the sign-in's answer stores the account from
// the about query (its quota too), then the first sync runs through the Drive
// engine, the sync button sends a note written here; a failing about query
// keeps the sign-in.
TEST_F(SyncEndToEnd, DriveSignInStoresTheAccountFromTheAboutQuery)
{
    FakeDrive drive;
    ASSERT_TRUE(drive.running());
    drive.setQuotaBytesTotal(5000);
    ASSERT_TRUE(signInAppTo(drive, QStringLiteral("d@example.com")));
    gSettings.OPT_SYNCSITE = 1;
    gSettings.OPT_GOOGLEUSERNAME = QString();
    build();
    auto* sync = dynamic_cast<SyncController*>(main->syncControl());
    ASSERT_TRUE(sync);
    ScriptedAlerts alerts;
    // A run's end as the screen sees it: its stop notice, after the run's
    // setting changes; the panel's animation stops after it (queued).
    NoticeRecorder notices({kStop});
    sync->Response_EvernoteRegDlg(1, 0);   // the sign-in screen's "signed in"
    // The first sync runs through the Drive engine: the fake gains the root folder.
    auto hasRoot = [&] {
        for (const FakeDriveFile& f : drive.files()) {
            if (f.title == QStringLiteral("Velvet Quilo") && !f.trashed)
                return true;
        }
        return false;
    };
    // The root shows before the run's end, and the full-run flag is cleared
    // on the main thread a moment later: wait for the end itself.
    ASSERT_EVENTUALLY_WITHIN(notices.count(kStop) == 1 && !panel()->isSyncAnimating(), 20000);
    EXPECT_TRUE(hasRoot());
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(QString(gSettings.OPT_GOOGLEUSERNAME), QStringLiteral("d@example.com"));
    EXPECT_FALSE(gSettings.OPT_GOOGLEFULLSYNC);   // set for the new account, cleared by its first full run
    ASSERT_TRUE(gDBAccess->getUserWithUsername(QStringLiteral("d@example.com"), 1));
    EXPECT_FALSE(panel()->isSyncAnimating());

    // A note written here goes up when the folder panel's sync button is pressed.
    Data_Note note;
    note.setIdx(-1);
    note.setTitle(QStringLiteral("From the panel"));
    note.setSettitle(1);
    const QString body = QStringLiteral("From the panel\nsent by the sync button");
    ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(note, body, body));
    auto sent = [&] {
        for (const FakeDriveFile& f : drive.files()) {
            if (f.title == QStringLiteral("From the panel") && !f.trashed)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(sent());
    panel()->syncButton()->click();
    // The run's pauses between uploads wait on the pinned clock; the note is
    // sent before the run's end.
    ASSERT_EVENTUALLY_WITHIN((DelayedCall::advance(0.05), notices.count(kStop) == 2 && !panel()->isSyncAnimating()),
                             20000);
    EXPECT_TRUE(sent());
    EXPECT_TRUE(alerts.isEmpty());

    FakeDriveFault fault;
    fault.method = QStringLiteral("GET");
    fault.pathPart = QStringLiteral("/about");
    fault.status = 404;   // answered at once (a 5xx is retried first)
    drive.addFault(fault);
    sync->getUserInformation();
    ASSERT_EVENTUALLY(alerts.count() == 1 && alerts.last().message == LocalizedString(QStringLiteral("18_03")));
    EXPECT_TRUE(GoogleSession::sharedSession()->isAuthenticated());
    for (const char* name : {"VQ_GOOGLE_CLIENT_ID", "VQ_GOOGLE_CLIENT_SECRET", "VQ_GOOGLE_API_URL", "VQ_GOOGLE_AUTH_URL",
                             "VQ_GOOGLE_TOKEN_URL"})
        qunsetenv(name);
}
