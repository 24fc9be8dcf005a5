// The about screen's outside links and the recommendation mail: an address
// the project has not set is shown as such and opens nothing; an address the
// desktop cannot open is answered with an alert; a mail whose program fails,
// at once or later, is kept and told.

#include "AppFixture.h"
#include "Eventually.h"
#include "FakeMailPrograms.h"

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
    MainView::setUrlOpener([&](const QUrl& u, std::function<void()>) { mails << u; return handled; });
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
    MainView::setUrlOpener([](const QUrl&, std::function<void()>) { return false; });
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
    MainView::setUrlOpener([&](const QUrl& u, std::function<void()>) { mails << u; return true; });
    click(about, kContact);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.first().scheme(), QStringLiteral("mailto"));
    ASSERT_EVENTUALLY(sheetStack() == nullptr);
    EXPECT_TRUE(alerts.isEmpty());
}

// The recommendation and the support mail handed to the desktop's mail
// program (a program registered for mail links): when the program it starts
// ends in a failure after the hand-over, the mail is still saved in Documents
// and the user told where; when it ends well, nothing is said or kept.
TEST_F(AboutScreen, AMailWhoseProgramFailsAfterTheHandOverIsSavedAndTold)
{
    struct Row {
        const char* name;
        int row;
        int linkExit;   // the exit of the desktop's opener for the mail link
    };
    const Row rows[] = {
        {"the recommendation, the program fails", kRecommend, 4},
        {"the recommendation, the program takes it", kRecommend, 0},
        {"contact support, the program fails", kContact, 3},
        {"contact support, the program takes it", kContact, 0},
    };
    // A mail program the desktop names for mail links, in folders of the
    // test's own, given back at its end.
    struct KeptVariable {
        const char* name;
        bool was = qEnvironmentVariableIsSet(name);
        QByteArray value = qgetenv(name);
        ~KeptVariable() { was ? qputenv(name, value) : qunsetenv(name); }
    };
    const KeptVariable keptConfig{"XDG_CONFIG_HOME"};
    const KeptVariable keptData{"XDG_DATA_HOME"};
    const QDir xdg(home->file(QStringLiteral("xdg")));
    ASSERT_TRUE(xdg.mkpath(QStringLiteral("config")) && xdg.mkpath(QStringLiteral("data/applications")));
    QFile list(xdg.filePath(QStringLiteral("config/mimeapps.list")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\nx-scheme-handler/mailto=mail-reader.desktop\n");
    list.close();
    QFile entry(xdg.filePath(QStringLiteral("data/applications/mail-reader.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Mail Reader\nExec=mail-reader %u\n"
                "MimeType=x-scheme-handler/mailto;\n");
    entry.close();
    qputenv("XDG_CONFIG_HOME", xdg.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", xdg.filePath(QStringLiteral("data")).toLocal8Bit());
    const QDir documents(DataHome::documents());

    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FakeMailPrograms fakes(FakeMailPrograms::MailTool::Absent, 0, r.linkExit);
        const QStringList before = documents.entryList({QStringLiteral("*.eml")}, QDir::Files);
        AboutDlg* about = openAbout();
        ASSERT_NE(about, nullptr);
        click(about, r.row);
        ASSERT_EVENTUALLY(fakes.runs().size() == 1 && fakes.allEnded());
        EXPECT_TRUE(fakes.runs().first().startsWith(QLatin1String("xdg-open [mailto:"))) << fakes.runs().first().toStdString();
        if (r.row == kContact) {
            // The hub goes once the mail is handed over.
            ASSERT_EVENTUALLY(sheetStack() == nullptr);
        }
        QStringList saved = documents.entryList({QStringLiteral("*.eml")}, QDir::Files);
        for (const QString& name : before)
            saved.removeOne(name);
        if (r.linkExit == 0) {
            // Its end is in: a failure would have been told at once.
            EXPECT_TRUE(alerts.isEmpty()) << alerts.last().message.toStdString();
            EXPECT_TRUE(saved.isEmpty());
        } else {
            ASSERT_EVENTUALLY(alerts.count() == 1);
            saved = documents.entryList({QStringLiteral("*.eml")}, QDir::Files);
            for (const QString& name : before)
                saved.removeOne(name);
            ASSERT_EQ(saved.size(), 1) << "the mail is kept";
            EXPECT_EQ(alerts.last().message.toStdString(),
                      LocalizedString(QStringLiteral("sh_mail_03"))
                          .replace(QStringLiteral("%@"), documents.filePath(saved.first()))
                          .toStdString());
            alerts.answer(0);
        }
        // The settings closed as a user does, by Escape, page by page.
        for (int i = 0; i < 3 && sheetStack(); ++i) {
            pressEscape();
            (void)QTest::qWaitFor([this] { return !sheetStack() || !sheetStack()->isAnimating(); }, kEventuallyMs);
        }
        ASSERT_EVENTUALLY(sheetStack() == nullptr);
    }
}
