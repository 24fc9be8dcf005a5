// Edit Folders › a folder's options › Lock with no passcode yet: the code
// typed twice on the keyboard, no recovery address, then Done. The passcode
// made there is in the settings file at once and the folder is stored
// locked; or, when the settings file refused it (the file alone, or a full
// disk), the user is told at once, the switch shows the folder unlocked, and
// the folder is stored unlocked: never a folder stored locked while no
// passcode is stored, which the next start would open freely.

#include "PasscodeKeypadFixture.h"
#include "DiskFull.h"
#include "Eventually.h"
#include "WriterGate.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Background.h"
#include "platform/core/SettingsFormat.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/NavController.h"
#include "settings/folders/DecoratedTable.h"
#include "settings/folders/FolderSettingDlg.h"
#include "settings/folders/FolderSettingModel.h"
#include "settings/folders/FolderSettingsView_Basic.h"
#include "settings/passcode/PasscodeView.h"
#include "store/DBAccess.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <optional>

namespace {

QString L(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

enum class Refusal { None, SettingsFileOnly, FullDisk };

using Case = std::tuple<Refusal, InterfaceOrientation>;

// The settings file cannot be written while this lives: a folder stands at
// its place (the file kept aside and put back after).
class SettingsFileRefused {
public:
    SettingsFileRefused() : path_(UserDefaults::standard().path())
    {
        QFile::remove(path_ + QStringLiteral(".aside"));
        EXPECT_TRUE(QFile::rename(path_, path_ + QStringLiteral(".aside")));
        EXPECT_TRUE(QDir().mkpath(path_ + QStringLiteral("/in-the-way")));
    }
    ~SettingsFileRefused()
    {
        QDir(path_).removeRecursively();
        QFile::rename(path_ + QStringLiteral(".aside"), path_);
    }
    SettingsFileRefused(const SettingsFileRefused&) = delete;
    SettingsFileRefused& operator=(const SettingsFileRefused&) = delete;

private:
    QString path_;
};

class FolderLockKept : public PasscodeKeypadFixture, public ::testing::WithParamInterface<Case> {
protected:
    Refusal refusal() const { return std::get<0>(GetParam()); }

    void SetUp() override
    {
        PasscodeKeypadFixture::SetUp();
        if (!HasFatalFailure()) {
            ASSERT_TRUE(turnTo(std::get<1>(GetParam())));
        }
    }
    void TearDown() override
    {
        full_.reset();
        file_.reset();
        gSettings.OPT_PASSCODELOCK.clear();
        PasscodeKeypadFixture::TearDown();
    }
    static QString passcodeOnFile()
    {
        QFile file(UserDefaults::standard().path());
        return SettingsFormat::read(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray())
            .value(QStringLiteral("OPT_PASSCODELOCK"))
            .toString();
    }
    static int lockInStore(int folderIdx)
    {
        const auto f = gDBAccess->getFolderFromDic(folderIdx);
        return f ? int(f->lock()) : -1;
    }

    std::optional<DiskFull> full_;
    std::optional<SettingsFileRefused> file_;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    static const char* refusals[] = {"WithRoom", "SettingsFileRefused", "FullDisk"};
    return std::string(refusals[int(std::get<0>(info.param))])
        + (std::get<1>(info.param) == InterfaceOrientation::Portrait ? "_Portrait" : "_Landscape");
}

} // namespace

TEST_P(FolderLockKept, APasscodeMadeAtAFoldersLockIsStoredOrTheFolderStaysUnlockedAndItIsTold)
{
    ASSERT_TRUE(gSettings.OPT_PASSCODELOCK.isEmpty());
    FolderLock folder;
    ASSERT_NO_FATAL_FAILURE(pressFolderLock(QStringLiteral("My Notes"), folder));
    const auto [nav, dlg, folderIdx, basic, table] = folder;

    if (refusal() == Refusal::FullDisk)
        full_.emplace();
    else if (refusal() == Refusal::SettingsFileOnly)
        file_.emplace();
    typeDigits("2468");
    typeDigits("2468");
    // No recovery address: "Cancel", then "Continue without".
    ASSERT_EVENTUALLY(alerts.count() == 1);
    EXPECT_EQ(alerts.last().title, L("109_03"));
    alerts.answer(0);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, L("109_02"));
    alerts.answer(0);
    ASSERT_EVENTUALLY(basic->findChild<PasscodeView*>() == nullptr);
    ASSERT_EVENTUALLY(Background::pending() == 0);
    const bool refused = refusal() != Refusal::None;
    const bool told = QTest::qWaitFor([this] { return alerts.count() == 1; }, refused ? 2000 : 300);
    // Checked with room: a test's output to a file takes no byte on a full disk.
    full_.reset();
    file_.reset();
    EXPECT_EQ(told, refused) << "told: " << (told ? alerts.last().message.toStdString() : std::string());
    if (told) {
        EXPECT_EQ(alerts.last().message, L("folder_passcode_not_kept"));
        alerts.answer(0);
    }
    shot(QStringLiteral("folder-lock-kept-%1").arg(refused ? QStringLiteral("refused") : QStringLiteral("room")));
    EXPECT_EQ(table->row(basic->indexOf(FolderSettings::BasicRow::Lock)).switchOn, !refused) << "the switch";
    EXPECT_EQ(gSettings.OPT_PASSCODELOCK, refused ? QString() : QStringLiteral("2468")) << "the passcode held";

    // Done: the folder is stored as the switch shows it.
    QAbstractButton* done = nav->rightButton();
    ASSERT_TRUE(done && done->isVisible());
    const QPointer<NavController> stack(nav);
    const QPointer<FolderSettingDlg> options(dlg);
    press(done, done->rect().center());
    ASSERT_EVENTUALLY(!options || !stack || stack->top() != options);
    writesSettled();
    EXPECT_EQ(lockInStore(folderIdx), refused ? 0 : 1) << "the folder in the store";
    EXPECT_EQ(passcodeOnFile(), refused ? QString() : QStringLiteral("2468")) << "the passcode on file";
    // A later write with room stores nothing of a refused passcode.
    UserDefaults::standard().setInteger(QStringLiteral("OPT_IMAGEQUALITY"), 3);
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_EQ(passcodeOnFile(), refused ? QString() : QStringLiteral("2468")) << "after a later write";
    // Never locked in the store while no passcode is on file.
    EXPECT_FALSE(lockInStore(folderIdx) == 1 && passcodeOnFile().size() != 4);
}

INSTANTIATE_TEST_SUITE_P(EachRefusal, FolderLockKept,
                         ::testing::Combine(::testing::Values(Refusal::None, Refusal::SettingsFileOnly,
                                                              Refusal::FullDisk),
                                            ::testing::Values(InterfaceOrientation::LandscapeRight,
                                                              InterfaceOrientation::Portrait)),
                         caseName);
