// A copy of the app without the services' registration says so in plain
// words: no settings names, no file paths in what the user reads.

#include "AppFixture.h"

#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/secrets/SecretStore.h"
#include "platform/ui/Alerts.h"
#include "settings/hub/HubRows.h"
#include "settings/hub/SetupDlg.h"
#include "toolkit/controls/GroupedTable.h"
#include "shell/main/MainView.h"
#include "app/syncapp/SyncApp.h"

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
        backend.signIn(site, 0, window(), [&outcomes](SignInBackend::Outcome o) {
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
