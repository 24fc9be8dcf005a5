#include "app/assembly/AppAssembly.h"

#include "backup/screens/LocalBackupDlg.h"
#include "backup/screens/iTunesBackupDlg.h"
#include "backup/transport/TransportScreenMaker.h"
#include "platform/media/CameraProbe.h"
#include "settings/hub/HubScreens.h"
#include "settings/hub/SetupHubInstall.h"
#include "shell/adapters/FolderChoosers.h"
#include "shell/adapters/InstallListAndEditor.h"
#include "shell/adapters/MainOverlays.h"
#include "shell/main/MainChildren.h"
#include "shell/panel/FolderView.h"
#include "shell/panel/ShellPanels.h"
#include "shell/syncapp/SyncApp.h"
#include "sync/ioscreens/EvernoteExportDlg.h"
#include "sync/ioscreens/EvernoteImportDlg.h"
#include "sync/settingsmodel/SyncTransferScreens.h"

SyncTransferScreens assembleSyncTransferScreens()
{
    SyncTransferScreens screens;
    screens.evernoteImport = [] { return new EvernoteImportDlg(); };
    screens.evernoteExport = [] { return new EvernoteExportDlg(); };
    return screens;
}

HubScreenMakers assembleHubScreens()
{
    HubScreenMakers screens;
    screens.transport = &makeTransportScreen;
    screens.fileBackup = [] { return new iTunesBackupDlg(); };
    screens.localBackup = [] { return new LocalBackupDlg(); };
    screens.signInChooser = &SyncApp::showSignIn;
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
    FolderView::setFolderListEditorMaker(&makeFolderListEditor);
    FolderView::setCameraProbe([] { return CameraProbe::hasVideoCapture(); });
    return children;
}
