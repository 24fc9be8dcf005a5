// A lock change on the passcode settings screen (the passcode turned on,
// off or changed, "Ask at start" and the transfer lock switched) is in the
// settings file at once, or it is undone on the screen and told at once:
// never shown on and then missing at the next start. The disk: with room,
// full, or full and then with room again. The end: the app's close (its
// settings write-back), or a kill that writes nothing more.

#include "DiskFull.h"
#include "PasscodeFixture.h"

#include "platform/core/Background.h"
#include "platform/core/SettingsFormat.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "settings/passcode/PasscodeSetupDlg.h"
#include "settings/passcode/PasscodeView.h"
#include "toolkit/controls/GroupedTable.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <optional>
#include <ostream>

namespace {

const QString kPasscode = QStringLiteral("OPT_PASSCODELOCK");
const QString kStartup = QStringLiteral("OPT_LOCKSTARTUP");
const QString kTransfer = QStringLiteral("OPT_LOCKTRANSFER");

struct Lock {
    QString passcode;
    bool askAtStart = false;
    bool transfer = false;
    friend bool operator==(const Lock& a, const Lock& b)
    {
        return a.passcode == b.passcode && a.askAtStart == b.askAtStart && a.transfer == b.transfer;
    }
};

void PrintTo(const Lock& l, std::ostream* os)
{
    *os << "{passcode \"" << l.passcode.toStdString() << "\", ask at start " << l.askAtStart << ", transfer "
        << l.transfer << "}";
}

enum class Change { TurnOn, TurnOff, ChangeCode, AskAtStartOn, AskAtStartOff, TransferOn, TransferOff };
enum class Disk { Room, Full, RoomAgain };
enum class End { Close, Killed };

struct ChangeCase {
    const char* name;
    Lock before;
    Lock after;
    const char* notKept;   // the message's key
};

const ChangeCase& caseOf(Change c)
{
    static const ChangeCase cases[] = {
        {"TurnOn", {QString(), false, false}, {QStringLiteral("1357"), false, true}, "passcode_on_not_kept"},
        {"TurnOff", {QStringLiteral("1234"), true, true}, {QString(), false, true}, "passcode_off_not_kept"},
        {"ChangeCode", {QStringLiteral("1234"), true, true}, {QStringLiteral("2468"), true, true},
         "passcode_change_not_kept"},
        {"AskAtStartOn", {QStringLiteral("1234"), false, true}, {QStringLiteral("1234"), true, true},
         "passcode_start_on_not_kept"},
        {"AskAtStartOff", {QStringLiteral("1234"), true, true}, {QStringLiteral("1234"), false, true},
         "passcode_start_off_not_kept"},
        {"TransferOn", {QStringLiteral("1234"), true, false}, {QStringLiteral("1234"), true, true},
         "passcode_transfer_on_not_kept"},
        {"TransferOff", {QStringLiteral("1234"), true, true}, {QStringLiteral("1234"), true, false},
         "passcode_transfer_off_not_kept"},
    };
    return cases[int(c)];
}

using Case = std::tuple<Change, Disk, End>;

class LockKept : public PasscodeFixture, public ::testing::WithParamInterface<Case> {
protected:
    const ChangeCase& change() const { return caseOf(std::get<0>(GetParam())); }
    Change changeKind() const { return std::get<0>(GetParam()); }
    Disk disk() const { return std::get<1>(GetParam()); }
    End end() const { return std::get<2>(GetParam()); }

    void SetUp() override
    {
        PasscodeFixture::SetUp();
        // The lock as an earlier run stored it, with a recovery address (no address pop-ups).
        const Lock& b = change().before;
        UserDefaults& d = UserDefaults::standard();
        if (!b.passcode.isEmpty())
            d.setString(kPasscode, b.passcode);
        else
            d.removeKey(kPasscode);
        d.setBool(kStartup, b.askAtStart);
        d.setBool(kTransfer, b.transfer);
        registerAddress();
        ASSERT_TRUE(d.synchronize());
        gSettings.clear();
        gSettings.readAll(d);
        ASSERT_EQ(inMemory(), b);
    }
    void TearDown() override
    {
        full_.reset();
        QTest::qWaitFor([] { return Background::pending() == 0; }, 2000);
        QCoreApplication::processEvents();
        PasscodeFixture::TearDown();
    }

    static Lock inMemory() { return {gSettings.OPT_PASSCODELOCK, gSettings.OPT_LOCKSTARTUP, gSettings.OPT_LOCKTRANSFER}; }

    // What a start reads from the settings file now: its bytes as the
    // settings reader takes them (a store on the same path would share the
    // values this run holds unwritten; a copy could not be made on a full disk).
    static Lock onFile()
    {
        QFile file(UserDefaults::standard().path());
        const QSettings::SettingsMap keys =
            SettingsFormat::read(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        auto flag = [&keys](const QString& key) {
            const QString s = keys.value(key).toString().trimmed();
            return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.toLongLong() != 0;
        };
        return {keys.value(kPasscode).toString(), flag(kStartup), flag(kTransfer)};
    }
    static bool startAsks(const Lock& l) { return l.passcode.size() == 4 && l.askAtStart; }

    // What the screen shows: the status line and the two switches.
    Lock shown() const
    {
        return {dlg_->passcodeStatus() ? QStringLiteral("on") : QString(), dlg_->table()->row({1, 0}).switchOn,
                dlg_->table()->row({1, 1}).switchOn};
    }
    Lock shownAs(const Lock& l) const
    {
        return {l.passcode.size() == 4 ? QStringLiteral("on") : QString(), l.askAtStart, l.transfer};
    }
    void expectShows(const Lock& l, const char* when)
    {
        EXPECT_EQ(shown(), shownAs(l)) << when;
        EXPECT_EQ(dlg_->mainLabel()->text().toStdString(),
                  LocalizedString(l.passcode.size() == 4 ? QStringLiteral("10_05") : QStringLiteral("10_06")).toStdString())
            << when;
    }

    void openScreen()
    {
        dlg_.emplace();
        dlg_->resize(540, 620);
        dlg_->show();
        dlg_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&*dlg_));
    }

    // ---- what a user presses: the mouse on the window, the keypad's digits on the keyboard

    void clickAt(QWidget* control, const QPoint& at)
    {
        QTest::mouseClick(dlg_->windowHandle(), Qt::LeftButton, {}, control->mapTo(&*dlg_, at));
        QCoreApplication::processEvents();
    }
    void type(const char* digits)
    {
        for (const char* c = digits; *c; ++c)
            QTest::keyClick(dlg_->windowHandle(), Qt::Key(Qt::Key_0 + (*c - '0')));
    }
    void keypad(const char* digits)
    {
        ASSERT_TRUE(dlg_->passcodeView()) << "no keypad";
        type(digits);
        DelayedCall::advance(0.45);
        QCoreApplication::processEvents();
        ASSERT_FALSE(dlg_->passcodeView()) << "the keypad stayed";
    }
    void press()
    {
        GroupedTable* t = dlg_->table();
        switch (changeKind()) {
        case Change::TurnOn:
            clickAt(dlg_->mainButton(), dlg_->mainButton()->rect().center());
            keypad("13571357");
            break;
        case Change::TurnOff:
            clickAt(dlg_->mainButton(), dlg_->mainButton()->rect().center());
            keypad("1234");
            break;
        case Change::ChangeCode:
            clickAt(t->viewport(), t->rowRect({0, 0}).center());
            keypad("123424682468");
            break;
        case Change::AskAtStartOn:
        case Change::AskAtStartOff: clickAt(t->viewport(), t->switchRect({1, 0}).center()); break;
        case Change::TransferOn:
        case Change::TransferOff: clickAt(t->viewport(), t->switchRect({1, 1}).center()); break;
        }
    }

    // The change pressed with room: in the file at once, nothing said.
    void pressWithRoom(const char* when)
    {
        ASSERT_NO_FATAL_FAILURE(press());
        EXPECT_TRUE(QTest::qWaitFor([&] { return onFile() == change().after; }, 2000))
            << when << ": the file holds " << ::testing::PrintToString(onFile());
        ASSERT_TRUE(QTest::qWaitFor([] { return Background::pending() == 0; }, 2000));
        QCoreApplication::processEvents();
        EXPECT_EQ(alerts.count(), 0) << when << ": a change the file took was told as refused";
        EXPECT_EQ(inMemory(), change().after) << when;
        expectShows(change().after, when);
    }
    // The change pressed on a full disk: told at once, shown and held as before.
    void pressOnAFullDisk()
    {
        full_.emplace();
        press();
        const bool told = QTest::qWaitFor([&] { return alerts.count() == 1; }, 2000);
        // What is checked is said with room: a test's output to a file takes no byte on a full disk.
        full_.reset();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(told) << "the refusal was not told";
        if (told) {
            EXPECT_EQ(alerts.last().message, LocalizedString(QString::fromLatin1(change().notKept)));
            alerts.answer(0);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(inMemory(), change().before) << "held in memory";
        expectShows(change().before, "after the refusal");
        EXPECT_EQ(onFile(), change().before) << "the file";
    }

    ScriptedAlerts alerts;
    std::optional<PasscodeSetupDlg> dlg_;
    std::optional<DiskFull> full_;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    static const char* disks[] = {"WithRoom", "Full", "RoomAgain"};
    static const char* ends[] = {"Close", "Killed"};
    return std::string(caseOf(std::get<0>(info.param)).name) + disks[int(std::get<1>(info.param))]
        + ends[int(std::get<2>(info.param))];
}

} // namespace

TEST_P(LockKept, ALockChangeIsStoredAtOnceOrUndoneAndTold)
{
    ASSERT_NO_FATAL_FAILURE(openScreen());
    expectShows(change().before, "opened");

    switch (disk()) {
    case Disk::Room: ASSERT_NO_FATAL_FAILURE(pressWithRoom("with room")); break;
    case Disk::Full:
        ASSERT_NO_FATAL_FAILURE(pressOnAFullDisk());
        full_.emplace();   // still full at the end
        break;
    case Disk::RoomAgain:
        ASSERT_NO_FATAL_FAILURE(pressOnAFullDisk());
        // An unrelated write with room stores nothing of the refused change.
        UserDefaults::standard().setInteger(QStringLiteral("OPT_IMAGEQUALITY"), 3);
        ASSERT_TRUE(UserDefaults::standard().synchronize());
        EXPECT_EQ(onFile(), change().before) << "after an unrelated write";
        ASSERT_NO_FATAL_FAILURE(pressWithRoom("pressed again with room"));
        break;
    }

    // The end, on the disk as it is: a close writes the settings back; a kill writes nothing.
    if (end() == End::Close)
        gSettings.writeBack(UserDefaults::standard());
    full_.reset();

    const Lock expected = disk() == Disk::Full ? change().before : change().after;
    const Lock next = onFile();
    EXPECT_EQ(next, expected) << "what the next start reads";
    EXPECT_EQ(startAsks(next), startAsks(expected)) << "whether the next start asks for the passcode";
    expectShows(expected, "at the end");
}

INSTANTIATE_TEST_SUITE_P(Table, LockKept,
                         ::testing::Combine(::testing::Values(Change::TurnOn, Change::TurnOff, Change::ChangeCode,
                                                              Change::AskAtStartOn, Change::AskAtStartOff,
                                                              Change::TransferOn, Change::TransferOff),
                                            ::testing::Values(Disk::Room, Disk::Full, Disk::RoomAgain),
                                            ::testing::Values(End::Close, End::Killed)),
                         caseName);
