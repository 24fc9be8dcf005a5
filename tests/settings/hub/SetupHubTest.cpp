/*
 * Drives the settings hub through row taps and checks what opens, what is asked first and which
 * codes go back to the caller. SetUp builds a SetupDlg at the root of a NavController and hands it
 * an environment of fakes: a keypad, a maker of screens, a URL opener and a recovery address
 * question. A tap passes the passcode gate or the sign-in check, then reaches a fake or pushes a
 * screen, and the tests read the result from the fakes' records and the navigation depth. Settings
 * live in the global gSettings, so a test sets them before the tap that depends on them.
 */
#include "FakeKeychain.h"
#include "SettingsFixture.h"

#include "platform/core/Strings.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/popover/NavController.h"
#include "platform/secrets/SecretStore.h"
#include "settings/hub/HubRows.h"
#include "settings/hub/HubScreens.h"
#include "settings/hub/SetupDlg.h"
#include "settings/hub/SetupHubInstall.h"
#include "settings/options/AboutDlg.h"
#include "settings/passcode/PasscodeSetupDlg.h"
#include "settings/shared/PasscodeAsker.h"
#include "settings/tags/TagListDlg.h"
#include "shell/main/MainChildren.h"
#include "tests/support/placeholders/Placeholders.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/controls/GroupedTable.h"

namespace {

using HubRows::Action;

// Records which screens the hub asked for; each is a plain titled screen.
struct FakeScreens : HubScreens {
    // Names in the order the hub asked for them. A screen that was not requested leaves no entry,
    // so comparing the exact list also proves what did not open.
    QStringList made;
    // Empty until the hub asks for a sign-in. A test calls it to play the user's answer, and its
    // truth value tells whether the question was put at all.
    std::function<void(int, int)> chooser;
    int chooserSite = 0;
    NavScreen* named(const QString& n)
    {
        made << n;
        auto* s = new NavScreen;
        s->setObjectName(n);
        return s;
    }
    NavScreen* transport() override { return named(QStringLiteral("transport")); }
    NavScreen* localBackup() override { return named(QStringLiteral("wifi")); }
    NavScreen* fileBackup() override { return named(QStringLiteral("file")); }
    // The sign-in state becomes part of the name, so drive1 and drive2 tell a fresh sign-in from
    // one that already existed.
    NavScreen* driveSync(int isLogin) override { return named(QStringLiteral("drive%1").arg(isLogin)); }
    NavScreen* noteServiceSync(int isLogin) override { return named(QStringLiteral("note%1").arg(isLogin)); }
    void signInChooser(QWidget*, int which, std::function<void(int, int)> answer) override
    {
        chooserSite = which;
        chooser = std::move(answer);
    }
};

class SetupHubTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        SetupDlgEnv env;
        env.passcode = &keypad;
        env.screens = &screens;
        // Returning true reports the address as opened, so no browser starts during the tests.
        env.openUrl = [this](const QUrl& u) { urls << u; return true; };
        // Counts the question and continues at once, as if the user had dealt with it. The
        // passcode screen is opened by this callback, so without the call a right passcode would
        // lead nowhere.
        env.askRecoveryAddress = [this](std::function<void()> open) {
            ++recoveryAsked;
            open();
        };
        nav = std::make_unique<NavController>(new SetupDlg([this](int c, int) { codes << c; }, env));
        hub = static_cast<SetupDlg*>(nav->root());
    }
    void TearDown() override
    {
        // The hub goes first, while the base fixture's state still stands. The variables are
        // cleared because the environment belongs to the process and would make a later test look
        // configured.
        nav.reset();
        qunsetenv("VQ_GOOGLE_CLIENT_ID");
        qunsetenv("VQ_GOOGLE_CLIENT_SECRET");
        qunsetenv("VQ_EVERNOTE_CONSUMER_KEY");
        qunsetenv("VQ_EVERNOTE_CONSUMER_SECRET");
        SettingsFixture::TearDown();
    }
    // Has to run before the tap that looks for the keys. A test that skips it gets the alert about
    // missing keys instead of a sign-in.
    void configureServices()
    {
        qputenv("VQ_GOOGLE_CLIENT_ID", "client-id");
        qputenv("VQ_GOOGLE_CLIENT_SECRET", "client-secret");
        qputenv("VQ_EVERNOTE_CONSUMER_KEY", "consumer-key");
        qputenv("VQ_EVERNOTE_CONSUMER_SECRET", "consumer-secret");
    }
    // Taps and returns the top screen's object name (or class) afterwards; pops back.
    QString tapAndPop(int section, int row)
    {
        hub->tapRow(section, row);
        QString name;
        // Depth 1 means that only the hub is left, so nothing was pushed and the returned name
        // stays empty. The fakes carry an object name; real screens such as TagListDlg are
        // recognised by their class name.
        if (nav->depth() > 1) {
            name = nav->top()->objectName().isEmpty() ? QString::fromLatin1(nav->top()->metaObject()->className())
                                                      : nav->top()->objectName();
            // Popped without animation, and the events are run so that the hub is shown again
            // before the next tap.
            nav->pop(false);
            settle();
        }
        return name;
    }

    // The hub holds pointers to keypad and screens. Both are declared before nav and so are
    // destroyed after it.
    FakePasscodeAsker keypad;
    FakeScreens screens;
    std::unique_ptr<NavController> nav;
    // Borrowed from nav and valid only until TearDown resets it.
    SetupDlg* hub = nullptr;
    QList<int> codes;
    QList<QUrl> urls;
    int recoveryAsked = 0;
};

} // namespace

TEST_F(SetupHubTest, ElevenRowsInFourSections)
{
    // Fatal on failure, because the loop below indexes sections 0 to 3.
    ASSERT_EQ(hub->table()->sectionCount(), 4);
    int rows = 0;
    for (int s = 0; s < 4; ++s)
        rows += hub->table()->rowCount(s);
    EXPECT_EQ(rows, 11);
    EXPECT_EQ(hub->table()->row({0, 0}).accessory, TableRow::Accessory::None);
    // With no passcode set the row reads 07_09; once there is one it reads 07_08.
    EXPECT_EQ(hub->table()->row({1, 1}).detail, LocalizedString(QStringLiteral("07_09")));
    EXPECT_EQ(hub->table()->row({1, 1}).height, 50);
}

TEST_F(SetupHubTest, GuardTable)
{
    struct Case {
        Action action;
        QString passcode;
        bool transferLock;
        HubRows::Gate gate;
    };
    using G = HubRows::Gate;
    const QString set = QStringLiteral("1234");
    // Passcode asks with 1234 even though the transfer lock is off, while 123 is too short to
    // count as a passcode and leaves it open. The transfer, sync and backup cases expect a
    // question when the lock and a passcode come together: the lock with an empty passcode is
    // open, and so is 1234 without the lock. Tags and General stay open even with both.
    const QList<Case> cases = {
        {Action::Passcode, set, false, G::AskPasscode}, {Action::Passcode, {}, true, G::Open},
        {Action::Passcode, QStringLiteral("123"), false, G::Open},
        {Action::Transfer, set, false, G::Open},        {Action::Transfer, set, true, G::AskPasscode},
        {Action::Transfer, {}, true, G::Open},          {Action::NoteSync, set, true, G::AskPasscode},
        {Action::DriveSync, set, false, G::Open},       {Action::WifiBackup, set, true, G::AskPasscode},
        {Action::FileBackup, set, true, G::AskPasscode}, {Action::Tags, set, true, G::Open},
        {Action::General, set, true, G::Open},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HubRows::gate(c.action, c.passcode, c.transferLock), c.gate) << int(c.action) << c.transferLock;
}

TEST_F(SetupHubTest, PasscodeButNoTransferLockOpensTransferAndBackupsAtOnce)
{
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    gSettings.OPT_LOCKTRANSFER = false;
    EXPECT_EQ(tapAndPop(2, 2), QStringLiteral("transport"));
    EXPECT_EQ(tapAndPop(3, 0), QStringLiteral("file"));
    EXPECT_EQ(tapAndPop(3, 1), QStringLiteral("wifi"));
    // Covers the three taps above: none of them went through the keypad.
    EXPECT_EQ(keypad.askedCount(), 0);
    // The passcode row always asks; the right passcode leads through the address question.
    hub->tapRow(1, 1);
    ASSERT_TRUE(keypad.isAsking());
    EXPECT_EQ(keypad.pending().extraInfo, 0);
    EXPECT_EQ(keypad.pending().hideBackground, 2);
    keypad.answer(1);
    EXPECT_EQ(recoveryAsked, 1);
    // The address question has already run its callback, so the screen is on top of the hub
    // without further waiting.
    ASSERT_EQ(nav->depth(), 2);
    EXPECT_TRUE(qobject_cast<PasscodeSetupDlg*>(nav->top()));
}

TEST_F(SetupHubTest, TransferLockWithPasscodeAsksAndCancelOpensNothing)
{
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    gSettings.OPT_LOCKTRANSFER = true;
    hub->tapRow(3, 1);
    ASSERT_TRUE(keypad.isAsking());
    // The expected extraInfo differs by row: 2 for this backup row, 1 for transfer below and 0 for
    // the passcode row in the previous test.
    EXPECT_EQ(keypad.pending().extraInfo, 2);
    keypad.answer(0);
    EXPECT_EQ(nav->depth(), 1);
    hub->tapRow(2, 2);
    EXPECT_EQ(keypad.pending().extraInfo, 1);
    keypad.answer(1);
    // The cancelled backup is not in the list, so its screen was not even created: the gate comes
    // before the maker is called.
    EXPECT_EQ(screens.made, QStringList{QStringLiteral("transport")});
}

// The lock alone has nothing to ask for. Without a passcode the passcode row opens its screen
// directly, skipping the recovery address question that follows a right passcode.
TEST_F(SetupHubTest, TransferLockWithoutPasscodeAsksNothing)
{
    gSettings.OPT_LOCKTRANSFER = true;
    EXPECT_EQ(tapAndPop(2, 2), QStringLiteral("transport"));
    EXPECT_EQ(tapAndPop(1, 1), QStringLiteral("PasscodeSetupDlg"));
    EXPECT_EQ(keypad.askedCount(), 0);
    EXPECT_EQ(recoveryAsked, 0);
}

TEST_F(SetupHubTest, PasscodeRowFollowsTheSettingWhenShownAgain)
{
    hub->tapRow(1, 1);
    ASSERT_EQ(nav->depth(), 2);
    // Changed while the passcode screen covers the hub; the row picks it up when the pop shows the
    // hub again.
    gSettings.OPT_PASSCODELOCK = QStringLiteral("4321");
    nav->pop(false);
    settle();
    EXPECT_EQ(hub->table()->row({1, 1}).detail, LocalizedString(QStringLiteral("07_08")));
}

TEST_F(SetupHubTest, MissingClientKeysAreSaidInsteadOfASignIn)
{
    // The service keys are not set here, so the alert names the service that lacks them: 07_10 for
    // row 1 and 07_10_e for row 0.
    hub->tapRow(2, 1);
    EXPECT_FALSE(screens.chooser);
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().message,
              LocalizedString(QStringLiteral("hub_signin_missing")).arg(LocalizedString(QStringLiteral("07_10"))));
    // Answered so that the next count of 1 stands for the second alert alone.
    alerts->answer(0);
    hub->tapRow(2, 0);
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().message,
              LocalizedString(QStringLiteral("hub_signin_missing")).arg(LocalizedString(QStringLiteral("07_10_e"))));
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(SetupHubTest, SignInStates)
{
    configureServices();
    // Not signed in: the chooser; its sign-in opens the settings just signed in (1).
    hub->tapRow(2, 1);
    ASSERT_TRUE(screens.chooser);
    EXPECT_EQ(screens.chooserSite, 1);
    EXPECT_EQ(hub->selectSyncSite(), 1);
    // The first argument is the user's choice: 1 signed in, 2 wants a new account, 3 cancelled, as
    // the three calls in this test show.
    screens.chooser(1, 0);
    EXPECT_EQ(nav->top()->objectName(), QStringLiteral("drive1"));
    nav->pop(false);
    settle();

    // Create an account opens the service's site; cancel opens nothing.
    hub->tapRow(2, 0);
    EXPECT_EQ(screens.chooserSite, 2);
    screens.chooser(2, 2);
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls[0].host(), QStringLiteral("app.yinxiang.com"));
    hub->tapRow(2, 0);
    screens.chooser(3, 0);
    EXPECT_EQ(nav->depth(), 1);

    // Already signed in: straight to the settings in state 2.
    ASSERT_TRUE(GoogleSession::sharedSession()->saveSignIn(QStringLiteral("r"), QStringLiteral("a"), QStringLiteral("e@x")));
    ASSERT_TRUE(EvernoteSession::sharedSession()->saveSignIn(QStringLiteral("www.evernote.com"), QStringLiteral("t"),
                                                             QStringLiteral("u")));
    // The callback from the earlier taps is still stored. It is emptied so that the last check can
    // tell that signed-in rows do not ask again.
    screens.chooser = {};
    EXPECT_EQ(tapAndPop(2, 1), QStringLiteral("drive2"));
    EXPECT_EQ(tapAndPop(2, 0), QStringLiteral("note2"));
    EXPECT_FALSE(screens.chooser);
}

TEST_F(SetupHubTest, ASignInTheKeychainGivesLateOpensTheSignedInSettingsOnceItAnswers)
{
    configureServices();
    // A keyring whose unlock prompt is still open: it answers when told.
    auto keychain = std::make_shared<FakeKeychain>();
    keychain->items.insert(kGoogleKeychainItemName, R"({"client_id":"client-id","refresh_token":"r"})");
    // The store is replaced before the shared session is dropped, so that the session made next
    // takes its sign-in from this keychain.
    SecretStore::setShared(std::make_shared<KeychainSecretStore>(keychain));
    GoogleSession::resetShared();
    // The launch asks for both sign-ins.
    SecretStore::shared()->load({kGoogleKeychainItemName, kEvernoteKeychainItemName});
    hub->tapRow(2, 1);
    settle();
    // Nothing opens meanwhile, and nothing asks to sign in again.
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(screens.chooser);
    EXPECT_EQ(alerts->count(), 0);
    // Only now does the load finish. The earlier tap is remembered and opens its screen without a
    // second one, in state 2 because the sign-in already existed.
    keychain->answerAll();
    settle();
    ASSERT_EQ(nav->depth(), 2);
    EXPECT_EQ(nav->top()->objectName(), QStringLiteral("drive2"));
    EXPECT_FALSE(screens.chooser);
}

TEST_F(SetupHubTest, DoneAndTheAboutAnswers)
{
    hub->tapRow(0, 0);
    auto* about = qobject_cast<AboutDlg*>(nav->top());
    ASSERT_TRUE(about);
    about->tapRow(1, 0);
    about->tapRow(1, 5);
    about->tapRow(1, 4);
    about->tapRow(1, 2);
    hub->doneSetting();
    // Rows 0, 5, 4 and 2 of the About screen answer 1, 3, 4 and 5, and doneSetting adds the 0.
    // They arrive through the same callback as the hub's own code.
    EXPECT_EQ(codes, (QList<int>{1, 3, 4, 5, 0}));
    EXPECT_EQ(tapAndPop(1, 4), QStringLiteral("TagListDlg"));
    EXPECT_EQ(tapAndPop(1, 0), QStringLiteral("GeneralSetupDlg"));
    EXPECT_EQ(tapAndPop(1, 2), QStringLiteral("TaskSetupDlg"));
}

TEST_F(SetupHubTest, MainScreenChildAnswersItsDelegate)
{
    struct Delegate : MainViewDelegate {
        QList<int> setup;
        void Response_FolderView(int, int) override {}
        void Response_ListView(int, int, double, double) override {}
        bool Response_ListViewDragInfo(int, int, int, float, float) override { return false; }
        int Response_TextEditor(int, int) override { return 0; }
        void Response_ShowHandWriting(int, const QString&, int, bool) override {}
        void Response_DrawDlg(int, const QString&, int) override {}
        void Response_PhotoViewer(const QStringList&, int) override {}
        void Response_DashBoard(int, int) override {}
        void Response_PasscodeView(int, int, const QString&) override {}
        // The one answer this test looks at; the other overrides do nothing.
        void Response_SetupDlg(int code) override { setup << code; }
        void Response_RecentView(int, const Data_Note&, const QRect&) override {}
    } delegate;
    // Starts from placeholder screens and lets the settings install their own makers over them, so
    // the hub is checked as the main screen obtains it.
    MainChildFactory f = placeholderChildren();
    installSettingsScreens(f);
    std::unique_ptr<SetupHub> child = f.setupHub();
    child->setDelegate(&delegate);
    auto* nav2 = qobject_cast<NavController*>(child->view());
    ASSERT_TRUE(nav2);
    static_cast<SetupDlg*>(nav2->root())->doneSetting();
    EXPECT_EQ(delegate.setup, QList<int>{0});
    QWidget* guide = f.guidePage(QUrl(QStringLiteral("https://x/howto")));
    ASSERT_TRUE(guide);
    // Deleted by hand because the factory returns a plain pointer, unlike setupHub, whose
    // unique_ptr frees the child.
    delete guide;
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST_F(SetupHubTest, DISABLED_PNG_Picture)
{
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    // The hub was built in SetUp, before this passcode was set, so it is told to appear again and
    // refresh its rows for the picture.
    hub->viewWillAppear();
    nav->resize(540, 620);
    nav->show();
    settle();
    png(nav.get(), QStringLiteral("settings_hub"));
}
