// The passcode and its mail in the running app, pressed and typed on the
// window as a user does: a passcode first made from a folder's options in
// Edit Folders is kept once its recovery address is registered, the
// passcode settings lead to the Mail Server page, which keeps its password in
// the keychain and sends a test mail, and their Turn On keypad is laid out
// again when the window turns.

#include "PasscodeKeypadFixture.h"
#include "Eventually.h"
#include "FakeSmtpServer.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Strings.h"
#include "platform/mail/SmtpClient.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/secrets/SecretStore.h"
#include "platform/secrets/ServiceConfig.h"
#include "platform/ui/InterfaceWindow.h"
#include "platform/ui/ViewAnimation.h"
#include "settings/folders/DecoratedTable.h"
#include "settings/folders/FolderSettingDlg.h"
#include "settings/folders/FolderSettingModel.h"
#include "settings/folders/FolderSettingsView_Basic.h"
#include "settings/hub/SetupDlg.h"
#include "settings/mailserver/MailServerDlg.h"
#include "settings/passcode/PasscodeSetupDlg.h"
#include "settings/passcode/PasscodeSubView.h"
#include "settings/passcode/PasscodeView.h"
#include "settings/passcode/RecoveryAddress.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

QString L(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

class PasscodeMail : public PasscodeKeypadFixture {
protected:
    void SetUp() override
    {
        PasscodeKeypadFixture::SetUp();
        NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
        SecretStore::shared()->remove(kSmtpKeychainItemName);
    }
    void TearDown() override
    {
        NetworkReachable::setProbeForTesting({});
        SecretStore::shared()->remove(kSmtpKeychainItemName);
        gSettings.OPT_PASSCODELOCK.clear();
        PasscodeKeypadFixture::TearDown();
    }
    // A row pressed, the table first turned by the wheel until the row shows.
    void pressRow(GroupedTable* table, TableIndex index)
    {
        for (int i = 0; i < 10 && table->rowRect(index).bottom() > table->viewport()->height(); ++i)
            wheel(table->viewport(), table->viewport()->rect().center(), QPoint(0, -120));
        press(table->viewport(), table->rowRect(index).center());
    }
    void typeDigits(const QString& digits)
    {
        for (QChar c : digits)
            QTest::keyClick(top()->windowHandle(), Qt::Key(Qt::Key_0 + c.digitValue()));
        QCoreApplication::processEvents();
    }
    // Settings › Passcode, with no passcode set: the address question answered "Cancel".
    PasscodeSetupDlg* openPasscodeSettings()
    {
        NavController* nav = pressHubRow(HubRows::Action::Passcode);
        if (!nav)
            return nullptr;
        if (alerts.count() == 1 && alerts.last().title == L("109_15"))
            alerts.answer(0);
        if (!QTest::qWaitFor([&] { return nav->depth() == 2 && !nav->isAnimating(); }, kEventuallyMs))
            return nullptr;
        return qobject_cast<PasscodeSetupDlg*>(nav->top());
    }
    // Types a value into a Mail Server row's question and saves it.
    void setValue(MailServerDlg* page, MailServer::Field field, const QString& value, bool taken = true)
    {
        QSignalSpy saved(page, &MailServerDlg::settingSaved);
        pressRow(page->table(), MailServerDlg::rowOf(field));
        ASSERT_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.last().title, MailServer::title(field));
        EXPECT_EQ(alerts.last().secureText, field == MailServer::Field::Password);
        alerts.answer(L("mail_save"), {value});
        ASSERT_EVENTUALLY(saved.count() == 1);
        EXPECT_EQ(saved.first().first().toBool(), taken) << value.toStdString();
        if (!taken) {
            ASSERT_EQ(alerts.count(), 1);
            EXPECT_EQ(alerts.last().message, MailServer::refusal(field, value));
            alerts.answer(0);
        }
    }
    // The test mail row pressed, sent to `to`; its alert answered.
    bool sendTest(MailServerDlg* page, const QString& to, QString* title, QString* message)
    {
        QSignalSpy ended(page, &MailServerDlg::testFinished);
        pressRow(page->table(), MailServerDlg::testRow());
        if (alerts.count() != 1 || alerts.last().title != L("mail_test_to"))
            return false;
        alerts.answer(L("mail_send"), {to});
        if (!QTest::qWaitFor([&] { return ended.count() == 1; }, 60000) || alerts.count() != 1)
            return false;
        *title = alerts.last().title;
        *message = alerts.last().message;
        alerts.answer(0);
        return ended.first().first().toBool();
    }
};

using PasscodeMailTurned = InBothOrientations<PasscodeMail>;

} // namespace

// Edit Folders › a folder's options › Lock, with no passcode yet: the code
// typed twice on the keyboard, a recovery address registered, and the new
// passcode is kept with the folder locked (the keypad answers "address
// registered" before "created"; the first must not close it).
TEST_F(PasscodeMail, APasscodeMadeFromAFoldersOptionsIsKeptWithItsAddress)
{
    FolderLock folder;
    ASSERT_NO_FATAL_FAILURE(pressFolderLock(QStringLiteral("My Notes"), folder));
    const auto [nav, dlg, folderIdx, basic, table] = folder;
    shot(QStringLiteral("folder-lock-keypad"));

    typeDigits(QStringLiteral("2468"));
    typeDigits(QStringLiteral("2468"));
    // The address step: it says mail is not set up yet, and where to set it.
    ASSERT_EVENTUALLY(alerts.count() == 1);
    EXPECT_EQ(alerts.last().title, L("109_03"));
    EXPECT_EQ(alerts.last().message, MailServer::notSetUpText());
    shot(QStringLiteral("folder-lock-address"));
    alerts.answer(1, {QStringLiteral("owner@example.com")});
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(0);   // "Register owner@example.com?": OK
    EXPECT_EQ(RecoveryAddress::registered(), QStringLiteral("owner@example.com"));

    ASSERT_EVENTUALLY(gSettings.OPT_PASSCODELOCK == QStringLiteral("2468"));
    ASSERT_EVENTUALLY(basic->findChild<PasscodeView*>() == nullptr);
    // The folder locks once its passcode is in the settings file.
    ASSERT_EVENTUALLY(table->row(basic->indexOf(FolderSettings::BasicRow::Lock)).switchOn);
    shot(QStringLiteral("folder-lock-on"));
    // Done keeps the folder locked.
    QAbstractButton* done = nav->rightButton();
    ASSERT_TRUE(done && done->isVisible());
    press(done, done->rect().center());
    ASSERT_EVENTUALLY(gDBAccess->getFolderFromDic(folderIdx) && gDBAccess->getFolderFromDic(folderIdx)->lock());
}

// Settings › Passcode says mail is not set up and leads to the Mail Server
// page; each value typed there is kept (the password in the keychain, not
// in the settings file), a value that cannot be one is refused in words,
// and the test mail reaches a server on this computer, or says why not.
TEST_P(PasscodeMailTurned, TheMailServerPageKeepsItsAccountAndSendsATestMail)
{
    FakeSmtpServer server(FakeSmtpServer::Mode::StartTls);
    ASSERT_TRUE(server.start());
    PasscodeSetupDlg* settings = openPasscodeSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_EVENTUALLY(settings->mailKnown());
    GroupedTable* table = settings->table();
    EXPECT_EQ(table->row(PasscodeSetupDlg::mailRow()).detail, L("mail_setup_not_set_up"));
    EXPECT_EQ(table->sections().at(PasscodeSetupDlg::mailRow().section).footer, MailServer::notSetUpText());
    shot(QStringLiteral("passcode-mail-not-set-up"));

    pressRow(table, PasscodeSetupDlg::mailRow());
    NavController* nav = sheetStack();
    ASSERT_EVENTUALLY(nav->depth() == 3 && !nav->isAnimating());
    auto* page = qobject_cast<MailServerDlg*>(nav->top());
    ASSERT_NE(page, nullptr);
    ASSERT_EVENTUALLY(page->isRead());
    EXPECT_FALSE(page->table()->row(MailServerDlg::testRow()).selectable) << "nothing to send with yet";
    shot(QStringLiteral("mail-server-empty"));

    using F = MailServer::Field;
    struct Entry {
        F field;
        QString value;
        bool taken;
    };
    const Entry entries[] = {
        {F::Host, QStringLiteral("mail server"), false},
        {F::Host, QStringLiteral("127.0.0.1"), true},
        {F::Ports, QStringLiteral("seventy"), false},
        {F::Ports, QStringLiteral("70000"), false},
        {F::Ports, QString::number(server.port()), true},
        {F::User, server.user, true},
        {F::Password, server.password, true},
        {F::Sender, QStringLiteral("not an address"), false},
        {F::Sender, QStringLiteral("mailer@example.org"), true},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.value.toStdString());
        ASSERT_NO_FATAL_FAILURE(setValue(page, e.field, e.value, e.taken));
    }
    // Security: the sheet's STARTTLS.
    QSignalSpy saved(page, &MailServerDlg::settingSaved);
    pressRow(page->table(), MailServerDlg::rowOf(F::Security));
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(MailServer::securityName(MailServer::Security::StartTls));
    ASSERT_EVENTUALLY(saved.count() == 1);

    // The settings file holds the values, never the password; the keychain holds that.
    EXPECT_EQ(ServiceConfig::smtpHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ServiceConfig::smtpPorts(), QList<int>{server.port()});
    EXPECT_EQ(ServiceConfig::smtpSecurity(), QStringLiteral("starttls"));
    EXPECT_EQ(ServiceConfig::smtpUser(), server.user);
    EXPECT_EQ(ServiceConfig::smtpSender(), QStringLiteral("mailer@example.org"));
    EXPECT_TRUE(ServiceConfig::smtpPassword().isEmpty());
    QFile ini(ServiceConfig::configFilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains(server.password.toUtf8()));
    QByteArray kept;
    ASSERT_TRUE(SecretStore::shared()->read(kSmtpKeychainItemName, &kept));
    EXPECT_EQ(kept, server.password.toUtf8());
    EXPECT_EQ(page->table()->row(MailServerDlg::rowOf(F::Password)).detail, L("mail_password_set"));
    EXPECT_TRUE(page->table()->row(MailServerDlg::testRow()).selectable);
    shot(QStringLiteral("mail-server-set"));

    // The test mail, with the server's certificate trusted (a file setting only).
    ASSERT_TRUE(ServiceConfig::setValue(QStringLiteral("smtp/ca_file"), server.caFile()));
    QString title, message;
    ASSERT_TRUE(sendTest(page, QStringLiteral("owner@example.com"), &title, &message)) << message.toStdString();
    EXPECT_EQ(title, L("mail_test_sent_title"));
    ASSERT_EQ(server.received.size(), 1);
    EXPECT_EQ(server.received.first().to, QStringList{QStringLiteral("<owner@example.com>")});
    EXPECT_TRUE(server.sawStartTls);
    EXPECT_TRUE(server.received.first().data.contains(L("mail_test_subject").toUtf8()));

    // A wrong password: the test says it was not sent, and why.
    ASSERT_NO_FATAL_FAILURE(setValue(page, F::Password, QStringLiteral("wrong-one")));
    EXPECT_FALSE(sendTest(page, QStringLiteral("owner@example.com"), &title, &message));
    EXPECT_EQ(title, L("mail_test_failed"));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(server.received.size(), 1);
    shot(QStringLiteral("mail-server-test-failed"));

    // Back on the passcode settings, the mail row names the server.
    press(nav->leftButton(), nav->leftButton()->rect().center());
    ASSERT_EVENTUALLY(nav->depth() == 2 && !nav->isAnimating());
    ASSERT_EVENTUALLY(table->row(PasscodeSetupDlg::mailRow()).detail == QStringLiteral("127.0.0.1"));
    EXPECT_EQ(table->sections().at(PasscodeSetupDlg::mailRow().section).footer, L("11_01"));
    shot(QStringLiteral("passcode-mail-set-up"));
}

// Settings › Passcode › Turn On, the keypad shown whole, then the window
// turned (Ctrl+R): the keypad is drawn at its new place, whole and centred in
// the screen, its backdrop no larger than the screen, and the passcode is
// pressed on its keys at their new places.
TEST_P(PasscodeMailTurned, TheTurnOnKeypadIsLaidOutAgainWhenTheWindowTurns)
{
    PasscodeSetupDlg* settings = openPasscodeSettings();
    ASSERT_NE(settings, nullptr);
    ViewAnimation::setEnabled(true);   // the keypad's fade is part of what is tried
    press(settings->mainButton(), settings->mainButton()->rect().center());
    PasscodeView* pad = nullptr;
    ASSERT_EVENTUALLY((pad = settings->passcodeView()) != nullptr && pad->isVisible());
    ASSERT_EVENTUALLY(ViewAnimation::alpha(pad) >= 1.0);   // its fade-in over
    auto inWindow = [this](QWidget* w) { return QRect(w->mapTo(top(), QPoint()), w->size()); };
    auto pressKey = [&](int digit) {
        QPushButton* key = pad->key(digit == 0 ? 10 : digit - 1);
        press(key, key->rect().center());
    };
    ASSERT_TRUE(pressRotate());
    // What the window shows is what the keypad draws where it now is: the
    // window's picture stays the same when the keypad is drawn afresh.
    shot(QStringLiteral("passcode-turn-on-turned"));
    EXPECT_TRUE(showsAsDrawnAfresh(pad)) << "the keypad is drawn where it was before the turn";
    const QRect screen = inWindow(settings);
    EXPECT_EQ(inWindow(pad), screen) << "the backdrop covers the screen, no more";
    const QRect padRect(pad->mapTo(top(), pad->padOrigin()), PasscodeView::kPadSize);
    EXPECT_TRUE(screen.contains(padRect));
    EXPECT_LE((padRect.center() - screen.center()).manhattanLength(), 2) << "centred";
    for (int i = 0; i < 12; ++i) {
        const QRect key = inWindow(pad->key(i));
        EXPECT_TRUE(screen.contains(key) && padRect.contains(key)) << "key " << i;
    }
    // The digits' dots show in the display, below the title.
    EXPECT_TRUE(padRect.contains(inWindow(pad->displayView())));
    EXPECT_GE(inWindow(pad->displayView()).top(), inWindow(pad->titleLabel()).bottom());

    // Typed on the keys where they now are: 1230 twice, no address.
    for (int digit : {1, 2, 3, 0, 1, 2, 3, 0})
        pressKey(digit);
    ASSERT_EVENTUALLY(alerts.count() == 1);
    EXPECT_EQ(alerts.last().title, L("109_03"));
    alerts.answer(0);   // no address: the warning
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, L("109_02"));
    alerts.answer(0);   // "109_13": go on without one
    ASSERT_EVENTUALLY(gSettings.OPT_PASSCODELOCK == QStringLiteral("1230"));
    ASSERT_EVENTUALLY(settings->passcodeView() == nullptr);
    EXPECT_TRUE(settings->passcodeStatus());
}

VQ_IN_BOTH_ORIENTATIONS(PasscodeMailTurned);
