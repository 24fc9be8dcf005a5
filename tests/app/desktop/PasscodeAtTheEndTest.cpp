// The passcode turned on with "Ask at start" in the running app, pressed and
// typed on the window, on a disk with room or full; then the run ends (the
// window closed, a SIGTERM) and the app starts again on the same home: the
// next start asks for the passcode exactly when the screen said it was on,
// and a lock the full disk refused was told at once.

#include "PasscodeKeypadFixture.h"
#include "DiskFull.h"
#include "Eventually.h"

#include "app/QuitSignals.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/SettingsFormat.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/NavController.h"
#include "platform/ui/InterfaceWindow.h"
#include "settings/passcode/PasscodeSetupDlg.h"
#include "settings/passcode/PasscodeView.h"
#include "settings/passcode/RecoveryAddress.h"
#include "shell/main/MainView.h"
#include "toolkit/controls/GroupedTable.h"

#include <QCloseEvent>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <optional>

namespace {

QString L(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

enum class Disk { Room, Full };
enum class End { WindowClosed, Sigterm };
using Case = std::tuple<Disk, End>;

class PasscodeAtTheEnd : public PasscodeKeypadFixture, public ::testing::WithParamInterface<Case> {
protected:
    Disk disk() const { return std::get<0>(GetParam()); }
    End end() const { return std::get<1>(GetParam()); }

    void TearDown() override
    {
        full_.reset();
        gSettings.OPT_PASSCODELOCK.clear();
        PasscodeKeypadFixture::TearDown();
    }

    // The run ended as the program's start wires each end.
    void endTheRun()
    {
        int quits = 0;
        app->setQuitAction([&quits] { ++quits; });
        if (end() == End::WindowClosed) {
            QCoreApplication::postEvent(app->mainWindow()->windowHandle(), new QCloseEvent);
        } else {
            QuitSignals quitSignals([this](int) { app->mainWindow()->close(); });
            ::raise(SIGTERM);
            ASSERT_EVENTUALLY_EQ(quits, 1);
        }
        ASSERT_EVENTUALLY_EQ(quits, 1);
    }

    // Whether the settings file holds a passcode asked at start: its bytes as
    // the settings reader takes them.
    static bool settingsFileAsks()
    {
        QFile file(UserDefaults::standard().path());
        const QSettings::SettingsMap keys =
            SettingsFormat::read(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        const QString ask = keys.value(QStringLiteral("OPT_LOCKSTARTUP")).toString().trimmed();
        return keys.value(QStringLiteral("OPT_PASSCODELOCK")).toString().size() == 4
            && (ask.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || ask.toLongLong() != 0);
    }

    std::optional<DiskFull> full_;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    static const char* disks[] = {"WithRoom", "Full"};
    static const char* ends[] = {"WindowClosed", "Sigterm"};
    return std::string(disks[int(std::get<0>(info.param))]) + ends[int(std::get<1>(info.param))];
}

} // namespace

TEST_P(PasscodeAtTheEnd, TheNextStartAsksExactlyWhenTheScreenSaidOn)
{
    // A recovery address is registered: no address questions on the way.
    UserDefaults::standard().setString(QStringLiteral("EMAILADDRESS"), QStringLiteral("owner@example.com"));
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    NavController* nav = pressHubRow(HubRows::Action::Passcode);
    ASSERT_NE(nav, nullptr);
    PasscodeSetupDlg* dlg = nullptr;
    ASSERT_EVENTUALLY((dlg = qobject_cast<PasscodeSetupDlg*>(nav->top())) != nullptr && !nav->isAnimating());
    ASSERT_FALSE(dlg->passcodeStatus());

    if (disk() == Disk::Full)
        full_.emplace();
    // Turn On, 1357 twice.
    press(dlg->mainButton(), dlg->mainButton()->rect().center());
    ASSERT_EVENTUALLY(dlg->passcodeView() != nullptr);
    typeDigits("1357");
    typeDigits("1357");
    ASSERT_EVENTUALLY(dlg->passcodeView() == nullptr);
    bool told = false;
    if (disk() == Disk::Full)
        told = QTest::qWaitFor([&] { return alerts.count() == 1; }, 3000);
    else
        QTest::qWait(300);   // the write runs off the UI thread
    // "Ask at start", pressed where the switch is (it takes a press only while a passcode is set).
    GroupedTable* table = dlg->table();
    const bool onBeforeTheSwitch = dlg->passcodeStatus();
    press(table->viewport(), table->switchRect({1, 0}).center());
    if (disk() == Disk::Full && onBeforeTheSwitch)
        QTest::qWaitFor([&] { return alerts.count() == (told ? 2 : 1); }, 1000);
    // What the screen says, checked with room (a test's output to a file takes no byte on a full disk).
    const bool shownOn = dlg->passcodeStatus();
    const bool askShownOn = table->row({1, 0}).switchOn;
    const QList<AlertQuestion> toldAs = alerts.history();
    if (disk() == Disk::Full) {
        full_.reset();
        EXPECT_TRUE(told) << "the refused passcode was not told";
        if (!toldAs.isEmpty())
            EXPECT_EQ(toldAs.first().message, L("passcode_on_not_kept"));
        EXPECT_FALSE(shownOn) << "a passcode the disk refused is shown as on";
        EXPECT_FALSE(askShownOn);
        while (!alerts.isEmpty())
            alerts.answer(0);
        full_.emplace();   // still full at the end
    } else {
        EXPECT_TRUE(toldAs.isEmpty());
        EXPECT_TRUE(shownOn);
        EXPECT_TRUE(askShownOn);
    }

    ASSERT_NO_FATAL_FAILURE(endTheRun());
    // The settings file as the run left it, which the next start reads (read
    // before this process opens the settings again, which writes what it held unwritten).
    const bool fileAsks = settingsFileAsks();
    full_.reset();
    EXPECT_EQ(fileAsks, shownOn && askShownOn) << "the settings file the next start reads";
    ASSERT_NO_FATAL_FAILURE(startAgain());
    // The next start asks for the passcode exactly when the screen said it was on.
    const bool asks = QTest::qWaitFor([&] { return main()->passcodePanel() != nullptr; }, 1000);
    EXPECT_EQ(asks, shownOn && askShownOn) << "the next start";
    EXPECT_EQ(asks, disk() == Disk::Room);
}

INSTANTIATE_TEST_SUITE_P(Ends, PasscodeAtTheEnd,
                         ::testing::Combine(::testing::Values(Disk::Room, Disk::Full),
                                            ::testing::Values(End::WindowClosed, End::Sigterm)),
                         caseName);
