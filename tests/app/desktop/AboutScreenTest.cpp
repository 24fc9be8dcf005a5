// The about screen's outside links and the recommendation mail: an address
// the project has not set is shown as such and opens nothing; an address the
// desktop cannot open is answered with an alert.

#include "AppFixture.h"
#include "Eventually.h"

#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "settings/hub/HubRows.h"
#include "settings/hub/SetupDlg.h"
#include "settings/options/AboutDlg.h"
#include "settings/options/OptionHooks.h"
#include "shell/main/MainView.h"
#include "toolkit/controls/GroupedTable.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrlQuery>

namespace {

constexpr int kFollowUs = 1;
constexpr int kRecommend = 2;
constexpr int kWebSite = 3;
constexpr int kContact = 4;

class AboutScreen : public AppFixture {
protected:
    void TearDown() override
    {
        OptionHooks::current().openUrl = {};
        MainView::setUrlOpener({});
        for (const char* name : {"VQ_WEBSITE", "VQ_SOCIAL_PAGE", "VQ_SHARE_LINK"})
            qunsetenv(name);
        AppFixture::TearDown();
    }

    AboutDlg* openAbout()
    {
        main()->showSetup();
        NavController* nav = sheetStack();
        if (!nav)
            return nullptr;
        const auto [section, row] = hubRow(HubRows::Action::About);
        qobject_cast<SetupDlg*>(nav->root())->tapRow(section, row);
        (void)QTest::qWaitFor([nav] { return nav->depth() == 2 && !nav->isAnimating(); }, kEventuallyMs);
        return qobject_cast<AboutDlg*>(nav->top());
    }

    // A click on the middle of a row of the links section, as the mouse gives it.
    static void click(AboutDlg* about, int row)
    {
        GroupedTable* table = about->table();
        const QRect r = table->rowRect({1, row});
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(AboutScreen, LinksWithoutAnAddressSaySoAndOpenNothing)
{
    QList<QUrl> opened;
    OptionHooks::current().openUrl = [&](const QUrl& u) { opened << u; return true; };
    AboutDlg* about = openAbout();
    ASSERT_NE(about, nullptr);
    shot(QStringLiteral("about-links-unset"));
    for (int row : {kFollowUs, kWebSite}) {
        SCOPED_TRACE(row);
        const TableRow r = about->table()->row({1, row});
        EXPECT_EQ(r.detail, LocalizedString(QStringLiteral("about_link_unset")));
        EXPECT_FALSE(r.selectable);
        EXPECT_EQ(r.accessory, TableRow::Accessory::None);
        click(about, row);
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(alerts.isEmpty());
    // Nothing of the screen's values points at an address the project does not have.
    for (const QString& t : about->values().socialTemplates)
        EXPECT_FALSE(t.contains(QLatin1String("example.org"))) << t.toStdString();
}

TEST_F(AboutScreen, SetAddressesOpenAndOneNothingOpensIsAnsweredWithAnAlert)
{
    qputenv("VQ_WEBSITE", "https://quilo.test/");
    qputenv("VQ_SOCIAL_PAGE", "https://social.test/{handle}");
    QList<QUrl> opened;
    bool handled = true;
    OptionHooks::current().openUrl = [&](const QUrl& u) { opened << u; return handled; };
    AboutDlg* about = openAbout();
    ASSERT_NE(about, nullptr);
    for (int row : {kFollowUs, kWebSite}) {
        EXPECT_TRUE(about->table()->row({1, row}).detail.isEmpty());
        click(about, row);
    }
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://social.test/") + about->values().handle));
    EXPECT_EQ(opened[1].host(), QStringLiteral("quilo.test"));
    EXPECT_TRUE(alerts.isEmpty());

    handled = false;
    click(about, kWebSite);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_TRUE(alerts.last().message.contains(QLatin1String("quilo.test"))) << alerts.last().message.toStdString();
}

TEST_F(AboutScreen, TheRecommendationMailCarriesOnlyALinkThatIsSet)
{
    QList<QUrl> mails;
    bool handled = true;
    MainView::setUrlOpener([&](const QUrl& u) { mails << u; return handled; });
    AboutDlg* about = openAbout();
    ASSERT_NE(about, nullptr);
    click(about, kRecommend);
    qputenv("VQ_SHARE_LINK", "https://quilo.test/get");
    click(about, kRecommend);
    ASSERT_EQ(mails.size(), 2);
    const QString bare = QUrlQuery(mails[0]).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_EQ(bare, LocalizedString(QStringLiteral("09_02")));
    const QString linked = QUrlQuery(mails[1]).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(linked.contains(QLatin1String("https://quilo.test/get"))) << linked.toStdString();
    EXPECT_TRUE(alerts.isEmpty());

    // No mail program: the user is told, and the mail waits in Documents.
    handled = false;
    click(about, kRecommend);
    ASSERT_EQ(alerts.count(), 1);
    const QStringList saved = QDir(DataHome::documents()).entryList({QStringLiteral("*.eml")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(alerts.last().message.contains(QDir(DataHome::documents()).filePath(saved.first())))
        << alerts.last().message.toStdString();
}

// Contact Support without a mail program: the settings stay open under the
// message, and the mail, recipient included, is saved in Documents as a
// message file for the mail program.
TEST_F(AboutScreen, ContactSupportWithoutAMailProgramKeepsTheSettingsAndSavesTheMail)
{
    qputenv("VQ_SUPPORT_ADDRESS", "help@quilo.test");
    MainView::setUrlOpener([](const QUrl&) { return false; });
    AboutDlg* about = openAbout();
    ASSERT_NE(about, nullptr);
    click(about, kContact);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_NE(sheetStack(), nullptr) << "the settings stay open";
    const QDir documents(DataHome::documents());
    const QStringList saved = documents.entryList({QStringLiteral("*.eml")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(alerts.last().message.contains(documents.filePath(saved.first())));
    shot(QStringLiteral("contact-support-saved"));
    QFile eml(documents.filePath(saved.first()));
    ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
    const QByteArray message = eml.readAll();
    EXPECT_TRUE(message.contains("To: help@quilo.test\r\n"));
    EXPECT_TRUE(message.contains("\r\nSubject: "));
    alerts.answer(0);
    qunsetenv("VQ_SUPPORT_ADDRESS");

    // With a mail program the mail goes to it and the settings close.
    QList<QUrl> mails;
    MainView::setUrlOpener([&](const QUrl& u) { mails << u; return true; });
    click(about, kContact);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.first().scheme(), QStringLiteral("mailto"));
    ASSERT_EVENTUALLY(sheetStack() == nullptr);
    EXPECT_TRUE(alerts.isEmpty());
}
