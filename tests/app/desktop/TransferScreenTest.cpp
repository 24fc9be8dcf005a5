// The transfer row of the running app's settings opens the real transfer
// screen: from the folder panel's settings button, with the transfer lock on
// only after the right passcode.

#include "AppFixture.h"
#include "Eventually.h"

#include "backup/transport/TransportNote.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/popover/NavController.h"
#include "settings/hub/HubRows.h"
#include "settings/hub/SetupDlg.h"
#include "settings/passcode/PasscodeView.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QTest>

namespace {

// Walks one route through the running app's widgets: the panel's button opens a sheet whose root
// is the settings hub, a tapped hub row puts up a passcode pad, and the typed digits bring the
// next screen. The navigation depth tells the stages apart: 1 while the pad waits, 2 after the
// code.
class TransferScreen : public AppFixture {};

TEST_F(TransferScreen, TheLockedTransferRowOpensTheRealScreenAfterThePasscode)
{
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    gSettings.OPT_LOCKTRANSFER = true;
    auto* folders = dynamic_cast<FolderView*>(main()->folderPanel());
    ASSERT_NE(folders, nullptr);
    folders->setupButton()->click();
    ASSERT_EVENTUALLY(sheetStack() != nullptr);
    NavController* nav = sheetStack();
    auto* hub = qobject_cast<SetupDlg*>(nav->root());
    ASSERT_NE(hub, nullptr);

    const auto [section, row] = hubRow(HubRows::Action::Transfer);
    hub->tapRow(section, row);
    PasscodeView* pad = nullptr;
    // The assignment sits inside the condition, so each poll looks the pad up anew and the pointer
    // is set once the wait succeeds.
    ASSERT_EVENTUALLY((pad = hub->findChild<PasscodeView*>()) != nullptr && pad->isVisible());
    EXPECT_EQ(nav->depth(), 1) << "nothing opens before the passcode";
    // Qt's digit keys are consecutive, so '3' has digitValue 3 and becomes Key_0 + 3, which is
    // Key_3.
    for (QChar c : QStringLiteral("1234"))
        QTest::keyClick(pad, Qt::Key(Qt::Key_0 + c.digitValue()));
    ASSERT_EVENTUALLY_EQ(nav->depth(), 2);
    ASSERT_EVENTUALLY(!nav->isAnimating());
    auto* screen = qobject_cast<TransportNote*>(nav->top());
    ASSERT_NE(screen, nullptr) << "the real transfer screen, not a placeholder";
    EXPECT_TRUE(screen->connectButton()->isVisible());
    EXPECT_TRUE(screen->connectButton()->isEnabled());
    shot(QStringLiteral("transfer-from-hub"));
    // gSettings is global, so the lock must not carry over into a later test.
    gSettings.OPT_PASSCODELOCK.clear();
    gSettings.OPT_LOCKTRANSFER = false;
}

} // namespace
