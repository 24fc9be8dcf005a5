// Return on the running app's alerts answers the button they show bold: the
// recovery address typed and confirmed with Return is registered instead of
// looping back to the address entry.

#include "AppFixture.h"
#include "Eventually.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/AlertOverlay.h"
#include "settings/hub/SetupDlg.h"
#include "settings/passcode/PasscodeSetupDlg.h"
#include "settings/passcode/PasscodeView.h"
#include "settings/passcode/RecoveryAddress.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"

#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace {

class AlertReturn : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The alerts the user sees, in the window.
        AlertPresenter::setCurrent(nullptr);
    }
    void TearDown() override
    {
        gSettings.OPT_PASSCODELOCK.clear();
        AppFixture::TearDown();
    }
    QWidget* top() const { return window()->window(); }
    void key(Qt::Key k)
    {
        QTest::keyClick(top()->windowHandle(), k);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(AlertReturn, TheAddressConfirmedWithReturnIsRegistered)
{
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    auto* folders = dynamic_cast<FolderView*>(main()->folderPanel());
    ASSERT_NE(folders, nullptr);
    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                      folders->setupButton()->mapTo(top(), folders->setupButton()->rect().center()));
    ASSERT_EVENTUALLY(sheetStack() != nullptr);
    NavController* nav = sheetStack();
    auto* hub = qobject_cast<SetupDlg*>(nav->root());
    ASSERT_NE(hub, nullptr);
    const auto [section, row] = hubRow(HubRows::Action::Passcode);
    hub->tapRow(section, row);
    PasscodeView* pad = nullptr;
    ASSERT_EVENTUALLY((pad = hub->findChild<PasscodeView*>()) != nullptr && pad->isVisible());
    for (QChar c : QStringLiteral("1234"))
        key(Qt::Key(Qt::Key_0 + c.digitValue()));
    // Asked first whether to register an address: Return takes the safe
    // answer and opens the passcode settings.
    if (AlertOverlay* first = nullptr; QTest::qWaitFor([&] { return (first = shownAlert()) != nullptr || nav->depth() == 2; }, kEventuallyMs) && first)
        key(Qt::Key_Return);
    ASSERT_EVENTUALLY(nav->depth() == 2 && !nav->isAnimating());
    auto* settings = qobject_cast<PasscodeSetupDlg*>(nav->top());
    ASSERT_NE(settings, nullptr);

    // The address row, as the mouse taps it.
    GroupedTable* table = settings->table();
    const QRect addressRow = table->rowRect({2, 0});
    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                      table->viewport()->mapTo(top(), addressRow.center()));
    AlertOverlay* input = nullptr;
    ASSERT_EVENTUALLY((input = shownAlert()) != nullptr);
    for (QChar c : QStringLiteral("me@example.com"))
        QTest::keyClick(top()->windowHandle(), c.toLatin1());
    shot(QStringLiteral("alert-address-typed"));
    key(Qt::Key_Return);   // the input's OK: the text goes on

    AlertOverlay* reconfirm = nullptr;
    ASSERT_EVENTUALLY((reconfirm = shownAlert()) != nullptr);
    shot(QStringLiteral("alert-register-address"));
    key(Qt::Key_Return);   // "Register me@example.com?": OK, the bold button
    ASSERT_EVENTUALLY(RecoveryAddress::registered() == QStringLiteral("me@example.com"));
    EXPECT_EQ(shownAlert(), nullptr) << "no new address entry";
}
