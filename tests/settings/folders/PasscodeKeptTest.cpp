// A folder's Lock switched on while no passcode is set: the keypad, a new
// code typed twice, no recovery address, then Done or Cancel, all pressed on
// the options' window. The passcode made there is in the settings file at
// once and the folder is stored locked (with Done); or, when the settings
// file refused the passcode (a full disk), the user is told at once, the
// switch shows the folder unlocked, and the folder is never stored locked
// while no passcode is stored.

#include "DiskFull.h"
#include "Eventually.h"
#include "FoldersFixture.h"
#include "WriterGate.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Background.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/SettingsFormat.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "settings/folders/DecoratedTable.h"
#include "settings/folders/FolderSettingDlg.h"
#include "settings/folders/FolderSettingModel.h"
#include "settings/folders/FolderSettingsView_Basic.h"
#include "settings/passcode/PasscodeSubView.h"
#include "settings/passcode/PasscodeView.h"

#include <QAbstractButton>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <optional>

using namespace FolderSettings;

namespace {

enum class Disk { Room, Full };
enum class Leave { Done, Cancel };

using Case = std::tuple<Disk, Leave>;

QString passcodeOnFile()
{
    QFile file(UserDefaults::standard().path());
    return SettingsFormat::read(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray())
        .value(QStringLiteral("OPT_PASSCODELOCK"))
        .toString();
}

class FolderPasscodeKept : public FoldersTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        FoldersTest::SetUp();
        PasscodeSubView::setAnimationsEnabled(false);
        gSettings.animateTransitions = false;
        gSettings.OPT_PASSCODELOCK.clear();
        UserDefaults::standard().removeKey(QStringLiteral("OPT_PASSCODELOCK"));
        ASSERT_TRUE(UserDefaults::standard().synchronize());
    }
    void TearDown() override
    {
        full_.reset();
        (void)QTest::qWaitFor([] { return Background::pending() == 0; }, 2000);
        QCoreApplication::processEvents();
        gSettings.OPT_PASSCODELOCK.clear();
        PasscodeSubView::setAnimationsEnabled(true);
        FoldersTest::TearDown();
    }
    // A press of the mouse on the window where the control is.
    void press(NavController& nav, QWidget* control, const QPoint& at)
    {
        QTest::mouseClick(nav.windowHandle(), Qt::LeftButton, {}, control->mapTo(&nav, at));
        QCoreApplication::processEvents();
    }

    std::optional<DiskFull> full_;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(std::get<0>(info.param) == Disk::Room ? "WithRoom" : "FullDisk")
        + (std::get<1>(info.param) == Leave::Done ? "ThenDone" : "ThenCancel");
}

} // namespace

TEST_P(FolderPasscodeKept, ThePasscodeIsStoredOrTheFolderStaysUnlockedAndItIsTold)
{
    const bool refused = std::get<0>(GetParam()) == Disk::Full;
    const bool done = std::get<1>(GetParam()) == Leave::Done;
    ScriptedAlerts alerts;
    const int idx = addFolder(QStringLiteral("Secret"));
    Data_Folder folder;
    folder.setIdx(idx);
    auto* dlg = new FolderSettingDlg(folder, 0);
    NavController nav(dlg);
    nav.resize(320, 900);   // tall enough that every row shows
    nav.show();
    nav.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
    FolderSettingsView_Basic* basic = dlg->viewBasic();
    DecoratedTable* table = basic->table();
    const TableIndex lock = basic->indexOf(BasicRow::Lock);
    ASSERT_TRUE(lock.isValid());
    (void)table->viewport()->grab();
    ASSERT_TRUE(table->viewport()->rect().contains(table->switchRect(lock).center())) << "the switch is not in view";
    press(nav, table->viewport(), table->switchRect(lock).center());
    ASSERT_TRUE(basic->passcodeView()) << "no keypad";

    if (refused)
        full_.emplace();
    for (const char* c = "24682468"; *c; ++c) {
        const int d = *c - '0';
        QPushButton* key = basic->passcodeView()->key(d == 0 ? 10 : d - 1);
        press(nav, key, key->rect().center());
    }
    // No recovery address: "Cancel", then "Continue without".
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, LocalizedString(QStringLiteral("109_03")));
    alerts.answer(0);
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(0);
    DelayedCall::advance(0.5);   // the keypad's closing fade
    QCoreApplication::processEvents();
    ASSERT_FALSE(basic->passcodeView()) << "the keypad stayed";
    ASSERT_TRUE(QTest::qWaitFor([] { return Background::pending() == 0; }, 2000));
    QCoreApplication::processEvents();
    // Checked with room: a test's output to a file takes no byte on a full disk.
    full_.reset();

    ASSERT_EQ(alerts.count(), refused ? 1 : 0) << "told";
    if (refused) {
        EXPECT_EQ(alerts.last().message, LocalizedString(QStringLiteral("folder_passcode_not_kept")));
        alerts.answer(0);
    }
    EXPECT_EQ(table->row(basic->indexOf(BasicRow::Lock)).switchOn, !refused) << "the switch";
    EXPECT_EQ(gSettings.OPT_PASSCODELOCK, refused ? QString() : QStringLiteral("2468")) << "the passcode held";

    QAbstractButton* leave = done ? nav.rightButton() : nav.leftButton();
    ASSERT_TRUE(leave && leave->isVisible());
    press(nav, leave, leave->rect().center());
    writesSettled();
    QCoreApplication::processEvents();
    const int stored = scalar(QStringLiteral("SELECT lock FROM notefolder WHERE idx=%1").arg(idx));
    EXPECT_EQ(stored, done && !refused ? 1 : 0) << "the folder in the store";
    EXPECT_EQ(passcodeOnFile(), refused ? QString() : QStringLiteral("2468")) << "the passcode on file";
    // A later write with room stores nothing of a refused passcode.
    UserDefaults::standard().setInteger(QStringLiteral("OPT_IMAGEQUALITY"), 3);
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_EQ(passcodeOnFile(), refused ? QString() : QStringLiteral("2468")) << "after a later write";
    EXPECT_FALSE(stored == 1 && passcodeOnFile().size() != 4) << "stored locked with no passcode stored";
}

INSTANTIATE_TEST_SUITE_P(EachDisk, FolderPasscodeKept,
                         ::testing::Combine(::testing::Values(Disk::Room, Disk::Full),
                                            ::testing::Values(Leave::Done, Leave::Cancel)),
                         caseName);
