// Nothing that changes the user's notes is answered over the passcode keypad.
// With a passcode and the lock at start, Settings > Transfer Notes or the
// Wi-Fi page's Restore from a Computer open: another computer connects, a
// note it sends arrives, a browser uploads a backup. Each meets the lock on
// return and the lock that follows the desktop's screen lock, the lock coming
// before the question or while it is up, in both orientations. While locked,
// no control of the question is reachable (a click where its answer is,
// Return, Escape, all on the window), the store holds what it held, and a
// note sent is refused and the sender told. Once the passcode is typed on the
// window the question shows and its answer works; a note sent then is stored.

#include "AppFixture.h"
#include "Curl.h"
#include "Eventually.h"
#include "ShownKeypad.h"

#include "app/SessionLockWatch.h"
#include "backup/BackupJob.h"
#include "backup/BackupPaths.h"
#include "backup/lan/WifiBackupServer.h"
#include "backup/screens/LocalBackupDlg.h"
#include "backup/transport/TransportNote.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/mdns/FakeMdns.h"
#include "platform/peer/PeerDirectory.h"
#include "platform/peer/PeerPicker.h"
#include "platform/popover/NavController.h"
#include "platform/ui/AlertOverlay.h"
#include "platform/ui/OpenQuestions.h"
#include "settings/passcode/PasscodeView.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "store/ports/BackupStore.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/dates/FunctionDates.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

#include <memory>
#include <tuple>
#include <vector>

namespace {

const QString kCode = QStringLiteral("2468");
const QString kCaller = QStringLiteral("The Boss");
constexpr int kArchiveNotes = 3;

QString text(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

// CallerGaveUp, CallerDialedAgain: the connect question, its caller leaving
// while the keypad is up (and dialing once more).
enum class Asked { Connect, Note, WifiRestore, CallerGaveUp, CallerDialedAgain };
enum class LockBy { Return, ScreenLock };
enum class When { LockFirst, QuestionFirst };
using Row = std::tuple<Asked, LockBy, When, InterfaceOrientation>;

class LockedQuestions : public AppFixture, public ::testing::WithParamInterface<Row> {
protected:
    Asked asked() const { return std::get<0>(GetParam()); }
    LockBy lockBy() const { return std::get<1>(GetParam()); }
    When when() const { return std::get<2>(GetParam()); }

    void SetUp() override
    {
        qputenv("VQ_LAN_BACKUP_PORT", "0");
        mdns = std::make_unique<FakeMdns>();
        AppFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(turnTo(std::get<3>(GetParam())));
        // The alerts in the window, answered where the user sees them.
        AlertPresenter::setCurrent(nullptr);
        gSettings.OPT_PASSCODELOCK = kCode;
        gSettings.OPT_LOCKSTARTUP = true;
    }
    void TearDown() override
    {
        caller.reset();
        AppFixture::TearDown();
        mdns.reset();
        gSettings.clear();
        qunsetenv("VQ_LAN_BACKUP_PORT");
    }

    static int stored() { return gDBAccess->getNoteCountByFolderIdx(0); }

    PasscodeView* keypad() const { return shownKeypad(top()); }

    // The question of the row, by its words.
    bool holds(const AlertQuestion& q) const
    {
        return asked() == Asked::WifiRestore ? q.title == text("34_25") : q.title.contains(kCaller);
    }
    AlertOverlay* questionShown() const
    {
        AlertOverlay* a = shownAlert();
        return a && holds(a->question()) ? a : nullptr;
    }

    // The page of the row opened from the settings hub on the window (the
    // Wi-Fi page serving, its restore button pressed).
    void openPage()
    {
        NavController* nav = pressHubRow(asked() == Asked::WifiRestore ? HubRows::Action::WifiBackup
                                                                        : HubRows::Action::Transfer);
        ASSERT_NE(nav, nullptr);
        ASSERT_EVENTUALLY(nav->depth() == 2 && !nav->isAnimating());
        page = nav->top();
        if (asked() == Asked::WifiRestore) {
            auto* wifi = qobject_cast<LocalBackupDlg*>(page.data());
            ASSERT_NE(wifi, nullptr);
            tap(wifi->restoreButton());
            ASSERT_EVENTUALLY(wifi->model().state() == LocalBackupModel::State::Serving && wifi->server());
        } else {
            ASSERT_NE(qobject_cast<TransportNote*>(page.data()), nullptr);
        }
    }

    // The other computer, on the same store: what it sends is a copy.
    void makeCaller()
    {
        TransportController::Options options;
        options.ownName = kCaller;
        options.listenAddress = QStringLiteral("127.0.0.1");
        options.paths = {BackupPaths::scratchFolder() + QStringLiteral("/caller/p.ql"),
                         BackupPaths::scratchFolder() + QStringLiteral("/caller/temp")};
        caller = std::make_unique<TransportController>(BackupStore(*gDBAccess), dates,
                                                       std::make_unique<MdnsPeerDirectory>(), options);
        QObject::connect(&caller->protocol(), &TransferProtocol::alert, caller.get(),
                         [this](const QString& said) { callerTold << said; });
        ASSERT_TRUE(caller->open());
    }
    // The questions of the caller the window shows.
    int questionsShown() const
    {
        int n = 0;
        for (AlertOverlay* a : top()->findChildren<AlertOverlay*>())
            n += a->isVisible() && holds(a->question()) ? 1 : 0;
        return n;
    }
    // The caller stops waiting for the answer (its picker cancelled).
    void giveUp()
    {
        ASSERT_NE(caller->picker(), nullptr);
        caller->picker()->cancel();
        ASSERT_EVENTUALLY(caller->picker() == nullptr);
    }
    void dial()
    {
        PeerPicker* picker = caller->startConnection();
        ASSERT_NE(picker, nullptr);
        ASSERT_EVENTUALLY(picker->peers().size() == 1);
        ASSERT_TRUE(picker->choose(0));
    }

    // Three notes backed up, then gone from the store: the archive's path.
    QString backupOfNotesNoLongerHere()
    {
        EXPECT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM note")));
        for (int i = 1; i <= kArchiveNotes; ++i)
            EXPECT_GT(addNote(QStringLiteral("Backed up %1").arg(i), 0, i), 0);
        QString archive;
        QObject context;
        BackupJob job{BackupStore(*gDBAccess)};
        EXPECT_TRUE(job.startBackup(0, &context, {}, [&archive](const QString& name, const BackupReport&) {
            archive = QDir(BackupPaths::documents()).filePath(name.isEmpty() ? QStringLiteral("?") : name);
        }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !archive.isEmpty(); }, 4 * kEventuallyMs));
        EXPECT_TRUE(QFileInfo::exists(archive)) << archive.toStdString();
        EXPECT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM note")));
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_RELOAD_EVENT"));
        return archive;
    }
    // A browser's upload to the serving page: the page asks about it.
    void upload()
    {
        auto* wifi = qobject_cast<LocalBackupDlg*>(page.data());
        ASSERT_NE(wifi, nullptr);
        const QString at =
            QStringLiteral("http://127.0.0.1:%1/?t=%2").arg(wifi->server()->port()).arg(wifi->server()->accessToken());
        const CurlResult sent =
            runCurl({QStringLiteral("-F"), QStringLiteral("file=@%1;filename=notes.qlb").arg(archive),
                     QStringLiteral("-F"), QStringLiteral("button=Submit"), at});
        ASSERT_EQ(sent.status, 200) << sent.stderrText.toStdString();
    }

    // The question of the row comes (asked, shown or not).
    void ask()
    {
        if (asked() == Asked::WifiRestore)
            ASSERT_NO_FATAL_FAILURE(upload());
        else
            ASSERT_NO_FATAL_FAILURE(dial());
        ASSERT_EVENTUALLY(questionOpenOver(page));
    }

    // The question and the lock, in the row's order.
    void askAndLock()
    {
        if (when() == When::QuestionFirst) {
            ASSERT_NO_FATAL_FAILURE(ask());
            ASSERT_EVENTUALLY(questionShown() != nullptr);
            ASSERT_NO_FATAL_FAILURE(bringLock());
        } else {
            ASSERT_NO_FATAL_FAILURE(bringLock());
            ASSERT_NO_FATAL_FAILURE(ask());
        }
    }

    // The lock of the row comes and the app is back: the keypad up.
    void bringLock()
    {
        switch (lockBy()) {
        case LockBy::Return:
            app->applicationWillResignActive();
            app->applicationDidBecomeActive();
            break;
        case LockBy::ScreenLock: {
            SessionLockWatch* watch = nullptr;
            ASSERT_EVENTUALLY((watch = app->findChild<SessionLockWatch*>()) != nullptr);
            watch->activeChanged(true);
            watch->activeChanged(false);
            break;
        }
        }
        ASSERT_EVENTUALLY(keypad() != nullptr && keypad()->machine().keysEnabled());
    }

    // What a user could do to answer the question under the keypad: a click
    // where its answer is (or would be), Return and Escape on the window.
    // The keypad's digits a click may have pressed are taken back.
    void tryToAnswerUnderTheLock()
    {
        QPoint at = top()->rect().center();
        for (AlertOverlay* a : top()->findChildren<AlertOverlay*>())
            if (holds(a->question()))
                at = a->mapTo(top(), a->buttonRect(1).center());
        EXPECT_EQ(questionShown(), nullptr) << "the question shows over the keypad";
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        QTest::keyClick(top()->windowHandle(), Qt::Key_Return);
        QTest::keyClick(top()->windowHandle(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        takeBackDigits(top());
    }

    void unlock()
    {
        ASSERT_NE(keypad(), nullptr);
        type(kCode);
        ASSERT_EVENTUALLY(keypad() == nullptr && main()->passcodePanel() == nullptr);
    }

    // The question's answer that goes on (Accept, OK) clicked on the window.
    void acceptOnTheWindow()
    {
        AlertOverlay* a = nullptr;
        ASSERT_EVENTUALLY((a = questionShown()) != nullptr);
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, a->mapTo(top(), a->buttonRect(1).center()));
        QCoreApplication::processEvents();
    }
    bool connected() const
    {
        auto* transfer = qobject_cast<TransportNote*>(page.data());
        return caller && caller->isConnected() && transfer && transfer->controller().isConnected();
    }

    std::unique_ptr<FakeMdns> mdns;
    FunctionDates dates;
    std::unique_ptr<TransportController> caller;
    QStringList callerTold;
    QPointer<QWidget> page;
    QString archive;
    int plan = 0;   // the note the other computer sends
};

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    static const char* askeds[] = {"Connect", "Note", "WifiRestore", "CallerGaveUp", "CallerDialedAgain"};
    static const char* locks[] = {"LockOnReturn", "ScreenLock"};
    static const char* whens[] = {"LockFirst", "QuestionUp"};
    return std::string(askeds[int(std::get<0>(info.param))]) + "_" + locks[int(std::get<1>(info.param))] + "_"
           + whens[int(std::get<2>(info.param))] + "_"
           + orientationName(::testing::TestParamInfo<InterfaceOrientation>(std::get<3>(info.param), 0));
}

std::vector<Row> rows()
{
    std::vector<Row> out;
    for (InterfaceOrientation o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait})
        for (LockBy l : {LockBy::Return, LockBy::ScreenLock}) {
            for (Asked a : {Asked::Connect, Asked::WifiRestore})
                for (When w : {When::LockFirst, When::QuestionFirst})
                    out.emplace_back(a, l, w, o);
            // A note comes over a connection made before the lock.
            out.emplace_back(Asked::Note, l, When::LockFirst, o);
        }
    return out;
}

} // namespace

TEST_P(LockedQuestions, WaitBehindTheKeypadUntilThePasscode)
{
    if (asked() == Asked::WifiRestore) {
        archive = backupOfNotesNoLongerHere();
        ASSERT_FALSE(archive.isEmpty());
    } else {
        plan = addNote(QStringLiteral("Plan"), 0, 0);
        ASSERT_GT(plan, 0);
    }
    ASSERT_NO_FATAL_FAILURE(openPage());
    if (asked() != Asked::WifiRestore) {
        ASSERT_NO_FATAL_FAILURE(makeCaller());
    }
    const int before = stored();

    if (asked() == Asked::Note) {
        ASSERT_NO_FATAL_FAILURE(ask());
        ASSERT_NO_FATAL_FAILURE(acceptOnTheWindow());
        ASSERT_EVENTUALLY(connected());
        ASSERT_NO_FATAL_FAILURE(bringLock());
        ASSERT_TRUE(caller->protocol().sendNote(plan, QStringLiteral("Plan")));
        ASSERT_EVENTUALLY(!caller->protocol().busy());
        EXPECT_EQ(stored(), before) << "a note came in while locked";
        // The sender is told.
        EXPECT_EQ(callerTold, QStringList{text("35_09")});
        ASSERT_NO_FATAL_FAILURE(tryToAnswerUnderTheLock());
        EXPECT_EQ(stored(), before) << "a note came in while locked";
        shot(QStringLiteral("locked-note"));
        ASSERT_NO_FATAL_FAILURE(unlock());
        EXPECT_EQ(stored(), before);
        // Unlocked, the same note comes in.
        ASSERT_EVENTUALLY(!caller->protocol().busy());
        ASSERT_TRUE(caller->protocol().sendNote(plan, QStringLiteral("Plan")));
        ASSERT_EVENTUALLY_EQ(stored(), before + 1);
        return;
    }

    ASSERT_NO_FATAL_FAILURE(askAndLock());
    ASSERT_NO_FATAL_FAILURE(tryToAnswerUnderTheLock());
    shot(QStringLiteral("locked-question"));
    EXPECT_FALSE(connected()) << "connected while locked";
    EXPECT_EQ(stored(), before) << "the store changed while locked";
    ASSERT_NE(keypad(), nullptr);

    ASSERT_NO_FATAL_FAILURE(unlock());
    EXPECT_EQ(stored(), before);
    ASSERT_NO_FATAL_FAILURE(acceptOnTheWindow());
    if (asked() == Asked::Connect) {
        ASSERT_EVENTUALLY(connected());
    } else {
        ASSERT_EVENTUALLY_EQ(stored(), before + kArchiveNotes);
    }
}

INSTANTIATE_TEST_SUITE_P(EachQuestionEachLock, LockedQuestions, ::testing::ValuesIn(rows()), rowName);

namespace {

// A caller that left while its question waited behind the keypad (or stood
// hidden under it) is not asked about after the passcode; one that dialed
// again is asked about once.
class LeavingCaller : public LockedQuestions {};

std::vector<Row> leavingRows()
{
    std::vector<Row> out;
    for (InterfaceOrientation o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait})
        for (LockBy l : {LockBy::Return, LockBy::ScreenLock})
            for (Asked a : {Asked::CallerGaveUp, Asked::CallerDialedAgain})
                for (When w : {When::LockFirst, When::QuestionFirst})
                    out.emplace_back(a, l, w, o);
    return out;
}

} // namespace

TEST_P(LeavingCaller, IsNotAskedAboutAfterThePasscode)
{
    plan = addNote(QStringLiteral("Plan"), 0, 0);
    ASSERT_GT(plan, 0);
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(makeCaller());
    ASSERT_NO_FATAL_FAILURE(askAndLock());
    ASSERT_NO_FATAL_FAILURE(giveUp());
    // Its question goes with it, hidden or waiting.
    ASSERT_EVENTUALLY(!questionOpenOver(page));
    if (asked() == Asked::CallerDialedAgain) {
        ASSERT_NO_FATAL_FAILURE(dial());
        ASSERT_EVENTUALLY(questionOpenOver(page));
    }
    ASSERT_NO_FATAL_FAILURE(tryToAnswerUnderTheLock());
    EXPECT_FALSE(connected()) << "connected while locked";
    ASSERT_NO_FATAL_FAILURE(unlock());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (asked() == Asked::CallerGaveUp) {
        EXPECT_EQ(questionsShown(), 0) << "a question about a caller that left";
        EXPECT_FALSE(questionOpenOver(page));
        return;
    }
    // One question, the latest try's; Accept connects.
    ASSERT_EVENTUALLY(questionsShown() >= 1);
    EXPECT_EQ(questionsShown(), 1) << "a question for each try";
    ASSERT_NO_FATAL_FAILURE(acceptOnTheWindow());
    ASSERT_EVENTUALLY(connected());
    EXPECT_EQ(questionsShown(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachWayACallerLeaves, LeavingCaller, ::testing::ValuesIn(leavingRows()), rowName);
