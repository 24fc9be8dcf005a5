/*
 * Puts the app together from maker functions. assembleMainChildren() fills one factory with the
 * list and editor, panels, overlays, sync and settings; the settings hub's makers come from
 * assembleHubScreens(), whose two sync makers call assembleSyncTransferScreens() each time they
 * open a dialog. The code here dereferences gDBAccess only when a maker or the after-first-frame
 * hook runs, so it must be set by then, not while the factories are filled.
 */
#include "app/assembly/AppAssembly.h"

#include "backup/screens/LocalBackupDlg.h"
#include "backup/TransferPackage.h"
#include "backup/screens/StoppedRestoreNotice.h"
#include "backup/screens/iTunesBackupDlg.h"
#include "backup/transport/TransportScreenMaker.h"
#include "list/view/SegmentHalves.h"
#include "drive/screens/GoogleExportViewController.h"
#include "drive/screens/GoogleImportViewController.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/media/CameraProbe.h"
#include "platform/popover/NavController.h"
#include "settings/hub/HubScreens.h"
#include "settings/hub/SetupHubInstall.h"
#include "settings/options/AboutLinks.h"
#include "settings/options/GuideDlg.h"
#include "shell/adapters/FolderChoosers.h"
#include "shell/adapters/InstallListAndEditor.h"
#include "shell/adapters/MainOverlays.h"
#include "shell/main/MainChildren.h"
#include "shell/panel/FolderView.h"
#include "shell/panel/ShellPanels.h"
#include "app/syncapp/SyncApp.h"
#include "app/syncapp/SyncAppDrive.h"
#include "store/DBAccess.h"
#include "store/ports/BackupStore.h"
#include "store/WorkerHolds.h"
#include "platform/core/Background.h"
#include "evernote/ioscreens/EvernoteExportDlg.h"
#include "evernote/ioscreens/EvernoteImportDlg.h"
#include "sync/settingsmodel/SyncTransferScreens.h"
#include "sync/settingsscreens/SyncSettingsScreen.h"
#include "platform/core/Strings.h"

namespace {

// What both Drive screens need of the app: the signed-in session's client,
// the sign-in check and the help page.
template <class Deps>
Deps driveDeps()
{
    // Runs again for each Drive screen made, so it has to bear being repeated.
    SyncAppDrive::setUp();
    Deps d;
    d.store.emplace(*gDBAccess);
    // Asked for at each use, as is the sign-in state below, so a screen left open sees a later
    // change of session.
    d.service = [] { return SyncAppDrive::service(); };
    d.isSignedIn = [] { return GoogleSession::sharedSession()->isAuthenticated(); };
    d.helpAddress = AboutValues::load().website;
    return d;
}

// Pushes the guide onto the navigation stack that `over` belongs to; does nothing when `over` is
// null, is no NavScreen or has no controller.
void openHelp(QWidget* over)
{
    auto* screen = dynamic_cast<NavScreen*>(over);
    if (screen && screen->navController())
        screen->navController()->push(new GuideDlg(AboutValues::load().helpPage), true);
}

} // namespace

SyncTransferScreens assembleSyncTransferScreens()
{
    SyncTransferScreens screens;
    screens.evernoteImport = [] { return new EvernoteImportDlg(); };
    screens.evernoteExport = [] { return new EvernoteExportDlg(); };
    screens.driveImport = []() -> NavScreen* {
        auto d = driveDeps<GoogleImportViewController::Deps>();
        d.openHelp = &openHelp;
        return new GoogleImportViewController(d);
    };
    screens.driveExport = []() -> NavScreen* {
        return new GoogleExportViewController(driveDeps<GoogleExportViewController::Deps>());
    };
    return screens;
}

HubScreenMakers assembleHubScreens()
{
    HubScreenMakers screens;
    // The backup screens reach the shared store through their own port.
    screens.transport = [] { return makeTransportScreen(BackupStore(*gDBAccess)); };
    screens.fileBackup = [] { return new iTunesBackupDlg(BackupStore(*gDBAccess)); };
    screens.localBackup = [] { return new LocalBackupDlg(BackupStore(*gDBAccess)); };
    screens.signInChooser = &SyncApp::showSignIn;
    screens.noteServiceSync = [](int isLogin) -> NavScreen* {
        SyncSettingsHost* host = SyncApp::settingsHost();
        // The dialog takes the host by reference, so a null host has to be turned away here; it is
        // looked up at each opening, not once at assembly.
        if (!host)
            return makeLaterScreen(LocalizedString(QStringLiteral("07_10_e")));
        return new EvernoteSyncDlg(*host, assembleSyncTransferScreens(), isLogin);
    };
    screens.driveSync = [](int isLogin) -> NavScreen* {
        SyncSettingsHost* host = SyncApp::settingsHost();
        if (!host)
            return makeLaterScreen(LocalizedString(QStringLiteral("07_10")));
        return new GoogleDocsSyncDlg(*host, assembleSyncTransferScreens(), isLogin);
    };
    return screens;
}

MainChildFactory assembleMainChildren()
{
    MainChildFactory children;
    // The list and editor first: the panels wrap the list's maker.
    installListAndEditor(children);
    installShellPanels(children);
    installMainOverlays(children);
    SyncApp::install(children);
    installSettingsScreens(children, assembleHubScreens());
    children.afterFirstFrame = [](QWidget* over) {
        StoppedRestoreNotice::showLeftByLastRun(over);
        // Pictures a received note's import moved in before it was ended go
        // unless its row committed.
        auto hold = std::make_shared<WorkerHolds::Hold>(BackupStore(*gDBAccess).holdForWorker());
        // The hold was taken before posting, so it already counts while the job waits in its lane.
        // The job shares it by pointer, and makes its own BackupStore when it runs.
        Background::post(Background::Lane::Local, over, [hold] {
            BackupStore store(*gDBAccess);
            TransferPackage::settleLeftByLastImport(store);
            hold->release();
        });
    };
    // These two setters act on FolderView itself, not on the returned factory, so they reach every
    // user of that class.
    FolderView::setFolderListEditorMaker(&makeFolderListEditor);
    FolderView::setCameraProbe([] { return CameraProbe::hasVideoCapture(); });
    return children;
}

// AppMain::run() hands this to StartupWarmup::Early, which calls it on its own thread after the
// planned pictures, while the main thread may be building the window: nothing here may touch a
// widget. A start that ends early skips it.
void prepareFirstFrameDrawings()
{
    // The list's header for the all-notes folder it opens.
    SegmentHalves::prepare();
}
