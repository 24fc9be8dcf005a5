// A copy of the app without the services' registration says so in plain
// words: no settings names, no file paths in what the user reads. A
// note-service sign-in that cannot begin (no answer, or its request refused)
// says which.

#include "AppFixture.h"
#include "Eventually.h"
#include "FakeNoteService.h"

#include "platform/core/Strings.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/popover/NavController.h"
#include "platform/secrets/SecretStore.h"
#include "platform/ui/Alerts.h"
#include "settings/hub/HubRows.h"
#include "settings/hub/SetupDlg.h"
#include "toolkit/controls/GroupedTable.h"
#include "shell/main/MainView.h"
#include "app/syncapp/SyncApp.h"
#include "sync/screens/EvernoteRegDlg.h"
#include "shell/panel/FolderView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QTcpServer>
#include <QTest>
#include <QWindow>

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

class SignInMessage : public AppFixture {
protected:
    void SetUp() override
    {
        for (const char* name : {"VQ_GOOGLE_CLIENT_ID", "VQ_GOOGLE_CLIENT_SECRET", "VQ_EVERNOTE_CONSUMER_KEY",
                                 "VQ_EVERNOTE_CONSUMER_SECRET"})
            qunsetenv(name);
        AppFixture::SetUp();
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        for (const char* name : {"VQ_EVERNOTE_HOST", "VQ_EVERNOTE_CONSUMER_KEY", "VQ_EVERNOTE_CONSUMER_SECRET"})
            qunsetenv(name);
        EvernoteSession::resetShared();
        SecretStore::setShared(nullptr);
    }
    static void expectPlainWords(const QString& message)
    {
        SCOPED_TRACE(message.toStdString());
        EXPECT_FALSE(message.isEmpty());
        EXPECT_FALSE(message.contains(QStringLiteral("services.ini")));
        EXPECT_FALSE(message.contains(QLatin1Char('/'))) << "a path or a settings name";
        EXPECT_FALSE(message.contains(QRegularExpression(QStringLiteral("[a-z_]+/[a-z_]+"))));
        EXPECT_FALSE(message.contains(QStringLiteral("client_id")));
        EXPECT_FALSE(message.contains(QStringLiteral("consumer_key")));
    }
};

} // namespace

TEST_F(SignInMessage, TheSyncRowsSayInPlainWordsThatSignInIsNotSetUp)
{
    main()->showSetup();
    NavController* nav = sheetStack();
    ASSERT_NE(nav, nullptr);
    auto* hub = qobject_cast<SetupDlg*>(nav->root());
    ASSERT_NE(hub, nullptr);
    struct Case {
        HubRows::Action row;
        const char* service;
    };
    for (const Case& c : {Case{HubRows::Action::NoteSync, "07_10_e"}, Case{HubRows::Action::DriveSync, "07_10"}}) {
        SCOPED_TRACE(c.service);
        const auto [section, r] = hubRow(c.row);
        // The row itself says it, before any tap.
        EXPECT_EQ(hub->table()->row({section, r}).detail, LocalizedString(QStringLiteral("hub_signin_not_set_up")));
        const int before = alerts.count();
        hub->tapRow(section, r);
        QCoreApplication::processEvents();
        ASSERT_EQ(alerts.count(), before + 1);
        const QString message = alerts.last().message;
        expectPlainWords(message);
        EXPECT_TRUE(message.contains(LocalizedString(QString::fromLatin1(c.service)))) << "names the service";
        EXPECT_TRUE(message.contains(QStringLiteral("README")));
        alerts.answer(0);
        EXPECT_EQ(nav->depth(), 1);
    }
}

TEST_F(SignInMessage, TheSignInOfBothServicesSaysItInPlainWordsToo)
{
    const SignInBackend backend = SyncApp::signInBackend();
    for (int site : {1, 2}) {
        SCOPED_TRACE(site);
        const int before = alerts.count();
        int outcomes = 0;
        backend.signIn(site, 0, window(), {}, [&outcomes](SignInBackend::Outcome o) {
            EXPECT_EQ(o, SignInBackend::Outcome::Cancelled);
            ++outcomes;
        });
        QCoreApplication::processEvents();
        ASSERT_EQ(alerts.count(), before + 1);
        expectPlainWords(alerts.last().message);
        alerts.answer(0);
        EXPECT_EQ(outcomes, 1);
    }
}

// The note-service sign-in opened from the settings and its sign-in control
// pressed with the mouse where they show: against a port nobody listens on,
// then, on the same screen, against the fake service refusing the request's
// signature (it knows another consumer secret): the app's key is not set up
// right, which no later try mends. Each time an alert says which, and the
// screen stays, signed out.
TEST_F(SignInMessage, ANoteServiceSignInThatCannotBeginSaysWhy)
{
    qputenv("VQ_EVERNOTE_CONSUMER_KEY", "quiloapp");
    qputenv("VQ_EVERNOTE_CONSUMER_SECRET", "0123456789abcdef");
    FakeNoteService service;
    QString error;
    ASSERT_TRUE(service.start(&error)) << error.toStdString();
    service.oauth().setConsumer(QStringLiteral("quiloapp"), QStringLiteral("another-secret"));
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    QWidget* top = window()->window();
    auto press = [top](QWidget* control, QPoint at) {
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control->mapTo(top, at));
        QCoreApplication::processEvents();
    };
    FolderView* panel = folders();
    ASSERT_NE(panel, nullptr);
    press(panel->setupButton(), panel->setupButton()->rect().center());
    ASSERT_EVENTUALLY(sheetStack() != nullptr);
    auto* hub = qobject_cast<SetupDlg*>(sheetStack()->root());
    ASSERT_NE(hub, nullptr);
    const auto [section, row] = hubRow(HubRows::Action::NoteSync);
    GroupedTable* table = hub->table();
    for (int i = 0; i < 10 && table->rowRect({section, row}).bottom() > table->viewport()->height(); ++i)
        wheel(table->viewport(), table->viewport()->rect().center(), QPoint(0, -120));
    press(table->viewport(), table->rowRect({section, row}).center());
    EvernoteRegDlg* dlg = nullptr;
    ASSERT_EVENTUALLY((dlg = top->findChild<EvernoteRegDlg*>()) != nullptr && dlg->isVisible());
    QWidget* signIn = dlg->viewWithTag(1);
    ASSERT_NE(signIn, nullptr);

    struct Case {
        QString host;
        const char* message;
    };
    const QString serviceName = LocalizedString(QStringLiteral("07_10_e"));
    for (const Case& c : {Case{QStringLiteral("127.0.0.1:%1").arg(closedPort), "signin_unreachable"},
                          Case{service.host(), "signin_key_refused"}}) {
        SCOPED_TRACE(c.message);
        qputenv("VQ_EVERNOTE_HOST", c.host.toUtf8());
        ASSERT_EVENTUALLY(signIn->isEnabled());
        const int before = alerts.count();
        press(signIn, signIn->rect().center());
        ASSERT_EVENTUALLY(alerts.count() == before + 1);
        const QString message = alerts.last().message;
        EXPECT_EQ(message, LocalizedString(QString::fromLatin1(c.message)).arg(serviceName));
        expectPlainWords(message);
        if (c.host == service.host()) {
            // A key the service refuses stays refused: the message says where it is set, not to wait.
            EXPECT_TRUE(message.contains(QStringLiteral("README")));
            EXPECT_FALSE(message.contains(QStringLiteral("later")));
        }
        shot(QStringLiteral("note-sign-in-%1").arg(QString::fromLatin1(c.message)));
        alerts.answer(0);
        EXPECT_TRUE(signIn->isEnabled()) << "ready for another try";
        EXPECT_EQ(top->findChild<EvernoteRegDlg*>(), dlg);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(EvernoteSession::sharedSession()->isAuthenticated());
    }
    EXPECT_EQ(service.oauth().tokensIssued(), 0);
    // Escape leaves the sign-in.
    pressEscape();
    ASSERT_EVENTUALLY(top->findChild<EvernoteRegDlg*>() == nullptr);
}
