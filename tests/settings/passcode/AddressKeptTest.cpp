// A recovery address registered in each of the three places that ask for it
// (the passcode settings' address row, the keypad after a new passcode, the
// settings hub's question), with no address before or replacing one, on a
// disk with room or full: it is in the settings file at once, or the user is
// told at once and every place shows the address the file holds. The end:
// the app's close (its settings write-back) or a kill that writes nothing.
//
// And where it is registered while mail cannot go out, the registration
// says so; where mail can go out, it says nothing of it.

#include "DiskFull.h"
#include "PasscodeFixture.h"

#include "platform/core/Background.h"
#include "platform/core/SettingsFormat.h"
#include "platform/core/Strings.h"
#include "platform/secrets/ServiceConfig.h"
#include "platform/ui/Alerts.h"
#include "settings/mailserver/MailServerSettings.h"
#include "settings/passcode/PasscodeSetupDlg.h"
#include "settings/passcode/PasscodeView.h"
#include "settings/passcode/RecoveryAddress.h"
#include "toolkit/controls/GroupedTable.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <optional>
#include <vector>

namespace {

const QString kAddress = QStringLiteral("EMAILADDRESS");
const QString kFirst = QStringLiteral("EMAILFIRST");
const QString kNew = QStringLiteral("anna-lee@mail.example.com");
const QString kOld = QStringLiteral("owner@example.com");

QString L(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

enum class Place { AddressRow, KeypadAfterNewPasscode, SettingsHub };
enum class Before { None, AnAddress };
enum class Disk { Room, Full };
enum class End { Close, Killed };

using Case = std::tuple<Place, Before, Disk, End>;

struct OnFile {
    QString address;
    bool first = false;
};

// What a start reads from the settings file now: its bytes as the settings
// reader takes them.
OnFile onFile()
{
    QFile file(UserDefaults::standard().path());
    const QSettings::SettingsMap keys =
        SettingsFormat::read(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    const QString first = keys.value(kFirst).toString().trimmed();
    return {keys.value(kAddress).toString(),
            first.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || first.toLongLong() != 0};
}

// The passcode settings screen on its own window, pressed as a user presses it.
class Screen {
public:
    Screen()
    {
        dlg.resize(540, 620);
        dlg.show();
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    void clickAt(QWidget* control, const QPoint& at)
    {
        QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, control->mapTo(&dlg, at));
        QCoreApplication::processEvents();
    }
    void pressAddressRow()
    {
        GroupedTable* t = dlg.table();
        (void)t->viewport()->grab();
        const QRect row = t->rowRect({2, 0});
        ASSERT_TRUE(t->viewport()->rect().contains(row.center())) << "the address row is not in view";
        clickAt(t->viewport(), row.center());
    }
    // The header button (the passcode off), then a new code typed twice.
    void turnOn(const char* twice)
    {
        clickAt(dlg.mainButton(), dlg.mainButton()->rect().center());
        ASSERT_TRUE(dlg.passcodeView()) << "no keypad";
        for (const char* c = twice; *c; ++c)
            QTest::keyClick(dlg.windowHandle(), Qt::Key(Qt::Key_0 + (*c - '0')));
        DelayedCall::advance(0.45);
        QCoreApplication::processEvents();
    }
    QString rowShows() const { return dlg.table()->row({2, 0}).detail; }

    PasscodeSetupDlg dlg;
};

class AddressKept : public PasscodeFixture, public ::testing::WithParamInterface<Case> {
protected:
    Place place() const { return std::get<0>(GetParam()); }
    Before before() const { return std::get<1>(GetParam()); }
    Disk disk() const { return std::get<2>(GetParam()); }
    End end() const { return std::get<3>(GetParam()); }
    QString beforeAddress() const { return before() == Before::AnAddress ? kOld : QString(); }

    void SetUp() override
    {
        PasscodeFixture::SetUp();
        UserDefaults& d = UserDefaults::standard();
        // The keypad's place starts without a passcode; the others with one.
        if (place() == Place::KeypadAfterNewPasscode)
            gSettings.OPT_PASSCODELOCK.clear();
        d.setString(QStringLiteral("OPT_PASSCODELOCK"), gSettings.OPT_PASSCODELOCK);
        if (before() == Before::AnAddress)
            registerAddress(kOld);
        d.setBool(kFirst, false);
        ASSERT_TRUE(d.synchronize());
    }
    void TearDown() override
    {
        full_.reset();
        (void)QTest::qWaitFor([] { return Background::pending() == 0; }, 2000);
        QCoreApplication::processEvents();
        PasscodeFixture::TearDown();
    }

    // Registers kNew at the place, the pop-ups answered as the user answers them.
    void registerThere()
    {
        int opened = 0;
        switch (place()) {
        case Place::AddressRow:
            ASSERT_NO_FATAL_FAILURE(screen_->pressAddressRow());
            break;
        case Place::KeypadAfterNewPasscode:
            ASSERT_NO_FATAL_FAILURE(screen_->turnOn("24682468"));
            break;
        case Place::SettingsHub:
            RecoveryAddress::askBeforePasscodeSettings(&host_, [&opened] { ++opened; });
            ASSERT_EQ(alerts.count(), 1);
            EXPECT_EQ(alerts.last().title, L("109_15"));
            alerts.answer(1);
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return alerts.count() == 1; }, 2000)) << "no input pop-up";
        EXPECT_EQ(alerts.last().title, L("109_03"));
        alerts.answer(1, {kNew});
        ASSERT_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.last().title, L("109_14").replace(QStringLiteral("%@"), kNew));
        alerts.answer(0);   // "31_05"
        DelayedCall::advance(0.5);   // a keypad's closing fade
        QCoreApplication::processEvents();
        if (place() == Place::SettingsHub) {
            EXPECT_EQ(opened, 1) << "the passcode settings did not open";
        }
    }

    // What each place shows as registered now.
    void expectShown(const QString& address, const char* when)
    {
        EXPECT_EQ(RecoveryAddress::registered(), address) << when;
        if (screen_) {
            EXPECT_EQ(screen_->rowShows(), address.isEmpty() ? L("10_13") : address) << when;
        }
    }

    ScriptedAlerts alerts;
    QWidget host_;
    std::optional<Screen> screen_;
    std::optional<DiskFull> full_;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    static const char* places[] = {"AddressRow", "KeypadAfterNewPasscode", "SettingsHub"};
    static const char* befores[] = {"None", "Replaced"};
    static const char* disks[] = {"WithRoom", "Full"};
    static const char* ends[] = {"Close", "Killed"};
    return std::string(places[int(std::get<0>(info.param))]) + befores[int(std::get<1>(info.param))]
        + disks[int(std::get<2>(info.param))] + ends[int(std::get<3>(info.param))];
}

} // namespace

TEST_P(AddressKept, AnAddressIsStoredAtOnceOrTheOneStoredShowsAndIsTold)
{
    if (place() != Place::SettingsHub)
        screen_.emplace();
    ASSERT_FALSE(HasFatalFailure());
    if (disk() == Disk::Full)
        full_.emplace();
    ASSERT_NO_FATAL_FAILURE(registerThere());

    // The outcome of the write: nothing said with room; told at once on a full disk.
    ASSERT_TRUE(QTest::qWaitFor([] { return Background::pending() == 0; }, 2000));
    QCoreApplication::processEvents();
    QStringList told;
    while (!alerts.isEmpty()) {
        told << alerts.first().message;
        alerts.answer(0);
    }
    const bool refused = disk() == Disk::Full;
    const QString expected = refused ? beforeAddress() : kNew;
    // The end, on the disk as it is: a close writes the settings back; a kill writes nothing.
    if (end() == End::Close)
        gSettings.writeBack(UserDefaults::standard());
    full_.reset();

    const QString notKept = before() == Before::None
        ? L("address_not_kept")
        : L("address_not_kept_old").replace(QStringLiteral("%@"), kOld);
    EXPECT_EQ(told.contains(notKept), refused) << told.join(QStringLiteral(" | ")).toStdString();
    QCoreApplication::processEvents();   // the screens' notice of the outcome, queued to them
    expectShown(expected, "after the write's outcome");
    const OnFile next = onFile();
    EXPECT_EQ(next.address, expected) << "what the next start reads";
    EXPECT_EQ(next.first, place() == Place::SettingsHub && !refused) << "\"EMAILFIRST\" on file";
    // What a later write with room stores: nothing of a refused address.
    UserDefaults::standard().setInteger(QStringLiteral("OPT_IMAGEQUALITY"), 3);
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_EQ(onFile().address, expected) << "after a later write";
}

// Only the address row replaces an address: the keypad and the hub ask
// while none is registered.
std::vector<Case> addressCases()
{
    std::vector<Case> out;
    const std::pair<Place, Before> ways[] = {{Place::AddressRow, Before::None},
                                             {Place::AddressRow, Before::AnAddress},
                                             {Place::KeypadAfterNewPasscode, Before::None},
                                             {Place::SettingsHub, Before::None}};
    for (const auto& [p, b] : ways)
        for (Disk d : {Disk::Room, Disk::Full})
            for (End e : {End::Close, End::Killed})
                out.emplace_back(p, b, d, e);
    return out;
}

INSTANTIATE_TEST_SUITE_P(EachPlace, AddressKept, ::testing::ValuesIn(addressCases()), caseName);

// ---- the registration says when mail cannot go out

namespace {

enum class Mail { NotSetUp, SetUp };

class AddressWithoutMail : public PasscodeFixture, public ::testing::WithParamInterface<std::tuple<Mail, Place>> {
protected:
    void SetUp() override
    {
        PasscodeFixture::SetUp();
        if (std::get<0>(GetParam()) == Mail::SetUp) {
            ServiceConfig::setValue(QStringLiteral("smtp/host"), QStringLiteral("127.0.0.1"));
            ServiceConfig::setValue(QStringLiteral("smtp/user"), QStringLiteral("mailer"));
            ServiceConfig::setValue(QStringLiteral("smtp/password"), QStringLiteral("secret-secret"));
            ServiceConfig::setValue(QStringLiteral("smtp/sender"), QStringLiteral("mailer@example.org"));
        }
    }
    void TearDown() override
    {
        (void)QTest::qWaitFor([] { return Background::pending() == 0; }, 2000);
        QCoreApplication::processEvents();
        PasscodeFixture::TearDown();
    }
    ScriptedAlerts alerts;
};

std::string mailCaseName(const ::testing::TestParamInfo<std::tuple<Mail, Place>>& info)
{
    static const char* places[] = {"AddressRow", "KeypadAfterNewPasscode", "SettingsHub"};
    return std::string(std::get<0>(info.param) == Mail::SetUp ? "MailSetUp" : "NoMail")
        + places[int(std::get<1>(info.param))];
}

} // namespace

TEST_P(AddressWithoutMail, TheRegistrationSaysWhetherThePasscodeCanBeMailed)
{
    const Mail mail = std::get<0>(GetParam());
    const Place place = std::get<1>(GetParam());
    QWidget host;
    std::optional<Screen> screen;
    if (place == Place::SettingsHub) {
        gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
        RecoveryAddress::askBeforePasscodeSettings(&host, [] {});
        ASSERT_EQ(alerts.count(), 1);
        alerts.answer(1);
    } else {
        if (place == Place::KeypadAfterNewPasscode)
            gSettings.OPT_PASSCODELOCK.clear();
        screen.emplace();
        if (place == Place::KeypadAfterNewPasscode) {
            ASSERT_NO_FATAL_FAILURE(screen->turnOn("24682468"));
        } else {
            ASSERT_NO_FATAL_FAILURE(screen->pressAddressRow());
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.count() == 1; }, 2000)) << "no input pop-up";
    EXPECT_EQ(alerts.last().title, L("109_03"));
    // The address typed as a user types it: the mail settings are read by then.
    ASSERT_TRUE(QTest::qWaitFor([mail] { return MailServer::lastKnownSetUp() == (mail == Mail::SetUp); }, 2000))
        << "the mail settings were not read while the address was asked";
    alerts.answer(1, {QStringLiteral("a+b@x.org")});
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, L("109_14").replace(QStringLiteral("%@"), QStringLiteral("a+b@x.org")));
    EXPECT_EQ(alerts.last().message, mail == Mail::SetUp ? QString() : MailServer::notSetUpText())
        << "the registration's question";
    alerts.answer(0);
    EXPECT_EQ(RecoveryAddress::registered(), QStringLiteral("a+b@x.org"));
}

INSTANTIATE_TEST_SUITE_P(EachPlace, AddressWithoutMail,
                         ::testing::Combine(::testing::Values(Mail::NotSetUp, Mail::SetUp),
                                            ::testing::Values(Place::AddressRow, Place::KeypadAfterNewPasscode,
                                                              Place::SettingsHub)),
                         mailCaseName);
